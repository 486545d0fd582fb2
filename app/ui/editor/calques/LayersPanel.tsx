// The layers panel: every branch that holds to the genogram through one
// person, in tree order, each a toggle that folds it away from the canvas and
// from print. The panel only shows the folded set; the editor owns it.
import type { Branche } from '../../../engine';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';

/** Indentation of a nested branch under the one that contains it. */
const RETRAIT_PAR_NIVEAU = 14;

export interface LayersPanelProps {
  /** The branch tree (top-level branches). */
  branches: readonly Branche[];
  /** The folded set: `attacheId` values. */
  replies: ReadonlySet<string>;
  onToggle: (attacheId: string) => void;
  onExpandAll: () => void;
  onClose: () => void;
}

interface Ligne {
  branche: Branche;
  niveau: number;
  /** A branch that contains this one is folded: it is already hidden with it. */
  dansRepliee: boolean;
}

function lignes(branches: readonly Branche[], replies: ReadonlySet<string>): Ligne[] {
  const out: Ligne[] = [];
  const parcourir = (niveau: readonly Branche[], profondeur: number, dansRepliee: boolean) => {
    for (const branche of niveau) {
      out.push({ branche, niveau: profondeur, dansRepliee });
      parcourir(branche.enfants, profondeur + 1, dansRepliee || replies.has(branche.attacheId));
    }
  };
  parcourir(branches, 0, false);
  return out;
}

export function LayersPanel({ branches, replies, onToggle, onExpandAll, onClose }: LayersPanelProps) {
  useLanguage();
  const liste = lignes(branches, replies);
  // Folded ids that no longer head a branch (after an edit) do not count.
  const unePliee = liste.some(({ branche }) => replies.has(branche.attacheId));

  return (
    <aside
      className="volet-calques"
      role="complementary"
      aria-label={traduire('calques.titre')}
      data-visite="volet-calques"
    >
      <header className="volet-calques-entete">
        <h2>{traduire('calques.titre')}</h2>
        <button
          type="button"
          className="volet-calques-fermer"
          aria-label={traduire('calques.fermer')}
          title={traduire('calques.fermer')}
          onClick={() => onClose()}
        >
          ×
        </button>
      </header>
      <p className="volet-calques-description">{traduire('calques.description')}</p>
      <h3 className="volet-calques-rubrique">{traduire('calques.branches')}</h3>
      {liste.length === 0 ? (
        <p className="volet-calques-aucune">{traduire('calques.aucune')}</p>
      ) : (
        <ul className="volet-calques-liste">
          {liste.map(({ branche, niveau, dansRepliee }) => {
            const repliee = replies.has(branche.attacheId);
            const titre = dansRepliee
              ? traduire('calques.dejaRepliee')
              : traduire(repliee ? 'calques.deplier' : 'calques.replier', { nom: branche.nom });
            return (
              <li key={branche.attacheId} style={{ marginLeft: niveau * RETRAIT_PAR_NIVEAU }}>
                <button
                  type="button"
                  className="volet-calques-branche"
                  data-attache={branche.attacheId}
                  aria-pressed={repliee}
                  disabled={dansRepliee}
                  title={titre}
                  onClick={() => onToggle(branche.attacheId)}
                >
                  <span className="volet-calques-marque" aria-hidden="true">
                    {repliee ? '▸' : '▾'}
                  </span>
                  <span className="volet-calques-nom">{branche.nom}</span>
                  <span className="volet-calques-compte">
                    {traduire('calques.personnes', { n: branche.nbPersonnes })}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {unePliee && (
        <button type="button" className="bouton volet-calques-tout" onClick={() => onExpandAll()}>
          {traduire('calques.toutDeplier')}
        </button>
      )}
    </aside>
  );
}
