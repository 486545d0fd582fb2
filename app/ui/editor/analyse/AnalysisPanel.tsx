// The family analysis beside the canvas: repetitions to count, missing or
// contradictory entries, patterns across generations, notable bonds and the
// family chronology, all computed from the genogram as it is now. Each
// counted item can be made active, and the canvas then keeps only its
// persons bright. The panel changes nothing in the record.
import { useEffect, useRef } from 'react';

import type { AnalyseFamille, ElementAnalyse } from '../../../engine';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import './analyse.css';

// The dots of the items that are not counters.
const COULEUR_INCOHERENCE = 'var(--danger)';
const COULEUR_MANQUE = '#b45309';

export interface AnalysisPanelProps {
  analyse: AnalyseFamille;
  /** The active item's key, or null. */
  cle: string | null;
  /** Makes the item active, or clears it when it already is. */
  onChoisir: (cle: string) => void;
  /** Closes the panel (which clears the active item). */
  onFermer: () => void;
}

interface Item {
  cle: string;
  couleur: string;
  libelle: string;
  n: number;
  /** The tooltip; the active state's own text when absent. */
  aide?: string;
}

function BoutonItem({ item, actif, onChoisir }: { item: Item; actif: boolean; onChoisir: (cle: string) => void }) {
  const titre = item.aide ?? traduire(actif ? 'analyse.panneau.montrer' : 'analyse.panneau.isoler');
  return (
    <button
      type="button"
      className="volet-analyse-item"
      data-cle={item.cle}
      aria-pressed={actif}
      title={titre}
      onClick={() => onChoisir(item.cle)}
    >
      <span className="volet-analyse-point" style={{ background: item.couleur }} aria-hidden="true" />
      <span className="volet-analyse-libelle">{item.libelle}</span>
      <strong className="volet-analyse-n">{item.n}</strong>
    </button>
  );
}

/** Items with a help text, which is written under each as well. */
function ListeAidee({
  elements,
  couleur,
  cle,
  onChoisir,
}: {
  elements: readonly ElementAnalyse[];
  couleur: string;
  cle: string | null;
  onChoisir: (cle: string) => void;
}) {
  return (
    <ul className="volet-analyse-liste">
      {elements.map((e) => (
        <li key={e.cle}>
          <BoutonItem
            item={{ cle: e.cle, couleur, libelle: e.libelle, n: e.n, aide: e.aide }}
            actif={cle === e.cle}
            onChoisir={onChoisir}
          />
          <p className="volet-analyse-aide">{e.aide}</p>
        </li>
      ))}
    </ul>
  );
}

/** Escape clears the active item, else closes the panel, unless used before or a dialog is showing. */
function useEchap(cle: string | null, onChoisir: (cle: string) => void, onFermer: () => void): void {
  const courant = useRef({ cle, onChoisir, onFermer });
  useEffect(() => {
    courant.current = { cle, onChoisir, onFermer };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      if (document.querySelector('[aria-modal="true"]')) return;
      const { cle: active, onChoisir: choisir, onFermer: fermer } = courant.current;
      if (active !== null) choisir(active);
      else fermer();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

export function AnalysisPanel({ analyse, cle, onChoisir, onFermer }: AnalysisPanelProps) {
  useLanguage();
  useEchap(cle, onChoisir, onFermer);
  const { compteurs, incoherences, manques, schemas, liensMarquants, chronologie } = analyse;

  return (
    <aside
      className="volet-analyse"
      role="complementary"
      aria-label={traduire('analyse.panneau.aria')}
      data-visite="volet-analyse"
    >
      <header className="volet-analyse-entete">
        <h2>{traduire('analyse.panneau.titre')}</h2>
        <button
          type="button"
          className="volet-analyse-fermer"
          aria-label={traduire('analyse.panneau.fermer')}
          title={traduire('analyse.panneau.fermer')}
          onClick={() => onFermer()}
        >
          ×
        </button>
      </header>
      <p className="volet-analyse-description">{traduire('analyse.panneau.description')}</p>

      <section className="volet-analyse-rubrique" data-rubrique="repetitions">
        <h3>{traduire('analyse.panneau.repetitions')}</h3>
        {compteurs.length === 0 ? (
          <p className="volet-analyse-vide">{traduire('analyse.panneau.rien')}</p>
        ) : (
          <ul className="volet-analyse-liste">
            {compteurs.map((c) => (
              <li key={c.cle}>
                <BoutonItem item={c} actif={cle === c.cle} onChoisir={onChoisir} />
              </li>
            ))}
          </ul>
        )}
      </section>

      {incoherences.length > 0 && (
        <section className="volet-analyse-rubrique" data-rubrique="incoherences">
          <h3>{traduire('analyse.panneau.incoherences')}</h3>
          <ListeAidee elements={incoherences} couleur={COULEUR_INCOHERENCE} cle={cle} onChoisir={onChoisir} />
        </section>
      )}

      {manques.length > 0 && (
        <section className="volet-analyse-rubrique" data-rubrique="manques">
          <h3>{traduire('analyse.panneau.manques')}</h3>
          <ListeAidee elements={manques} couleur={COULEUR_MANQUE} cle={cle} onChoisir={onChoisir} />
        </section>
      )}

      <section className="volet-analyse-rubrique" data-rubrique="schemas">
        <h3>{traduire('analyse.panneau.schemas')}</h3>
        {schemas.length === 0 ? (
          <p className="volet-analyse-vide">{traduire('analyse.panneau.schemasAucun')}</p>
        ) : (
          <ul className="volet-analyse-textes">
            {schemas.map((s) => (
              <li key={s.cle}>
                <strong>{s.texte}</strong>
                <span className="volet-analyse-detail">{s.detail}</span>
              </li>
            ))}
          </ul>
        )}
      </section>

      {liensMarquants.length > 0 && (
        <section className="volet-analyse-rubrique" data-rubrique="liens">
          <h3>{traduire('analyse.panneau.liens')}</h3>
          <ul className="volet-analyse-textes">
            {liensMarquants.map((l, i) => (
              <li key={i}>{l.texte}</li>
            ))}
          </ul>
        </section>
      )}

      <section className="volet-analyse-rubrique" data-rubrique="chronologie">
        <h3>{traduire('analyse.panneau.chronologie')}</h3>
        {chronologie.length === 0 ? (
          <p className="volet-analyse-vide">{traduire('analyse.panneau.chronologieAucune')}</p>
        ) : (
          <ul className="volet-analyse-textes">
            {chronologie.map((e, i) => (
              <li key={i}>
                <strong>{e.affiche}</strong>
                {' — '}
                {e.texte}
              </li>
            ))}
          </ul>
        )}
      </section>
    </aside>
  );
}
