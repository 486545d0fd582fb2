// The events recap: every dated fact of the record in one list that the
// clinician filters, sorts and ticks, then exports as a small JSON file for
// timeline software. The list is gathered once, when the dialog opens, from
// what the editor displays (anonymised names when the mode is on). The file
// leaves in clear: the software that receives it must read it.
import { useCallback, useId, useMemo, useRef, useState } from 'react';

import {
  CATEGORIES_RECAP,
  ORDRES_RECAP,
  recap,
  type CategorieRecap,
  type FiltresRecap,
  type OrdreRecap,
  type RecapEvent,
  type VueLien,
  type VueNoeud,
} from '../../../engine';
import { saveFile } from '../../../platform/download';
import { messageDialog } from '../../../platform/shell';
import { compareText, traduire } from '../../messages';
import { renderEmphasis } from '../../renderEmphasis';
import { useTrapFocus } from '../../trapFocus';
import { useLanguage } from '../../useLanguage';
import { jourUtc } from '../views/memo';

export interface EventsRecapProps {
  /** Persons and union points as displayed, with no branch folded away. */
  nodes: readonly VueNoeud[];
  edges: readonly VueLien[];
  /** The record title, anonymised when the mode is on. */
  titre: string;
  anonymise: boolean;
  onClose: () => void;
}

/** A year field's value, or null when blank or not a number. */
function annee(texte: string): number | null {
  if (texte.trim() === '') return null;
  const n = Number(texte);
  return Number.isFinite(n) ? n : null;
}

const noms = (event: RecapEvent) => event.personnes.map((p) => p.nom).join(traduire('recap.page.separateurNoms'));

/** A typed timeline event shows its own category (letter and label); the others their recap category. */
function nature(event: RecapEvent): string {
  if (event.type !== '')
    return `${traduire(`notation.evt.${event.type}.lettre`)} — ${traduire(`notation.evt.${event.type}`)}`;
  return traduire(`recap.categorie.${event.categorie}`);
}

/** A year bound of the filter, with its label. */
function ChampAnnee({ libelle, valeur, onChange }: { libelle: string; valeur: string; onChange: (v: string) => void }) {
  const id = useId();
  return (
    <>
      <label htmlFor={id}>{libelle}</label>
      <input
        id={id}
        className="champ recap-annee"
        type="number"
        inputMode="numeric"
        placeholder={traduire('recap.page.annee')}
        value={valeur}
        onChange={(event) => onChange(event.target.value)}
      />
    </>
  );
}

export function EventsRecap({ nodes, edges, titre, anonymise, onClose }: EventsRecapProps) {
  useLanguage();
  const dialogue = useRef<HTMLDivElement>(null);
  const titreId = useId();
  const personneId = useId();
  const classerId = useId();
  const fermer = useCallback(() => onClose(), [onClose]);
  useTrapFocus(dialogue, fermer);

  // Gathered once: the dialog is modal, nothing changes the record meanwhile.
  const [evenements] = useState<readonly RecapEvent[]>(() =>
    recap.collectRecordEvents(
      nodes.filter((n) => n.type !== 'household'),
      edges,
    ),
  );
  const [coches, setCoches] = useState<ReadonlySet<string>>(
    () => new Set(evenements.filter((e) => e.tri !== null).map((e) => e.cle)),
  );
  const [categories, setCategories] = useState<ReadonlySet<CategorieRecap>>(new Set());
  const [personne, setPersonne] = useState('');
  const [de, setDe] = useState('');
  const [a, setA] = useState('');
  const [ordre, setOrdre] = useState<OrdreRecap>('date');

  const filtres: FiltresRecap = useMemo(
    () => ({
      categories: CATEGORIES_RECAP.filter((c) => categories.has(c)),
      personneId: personne === '' ? null : personne,
      deAnnee: annee(de),
      aAnnee: annee(a),
    }),
    [categories, personne, de, a],
  );
  const filtre =
    filtres.categories.length > 0 || filtres.personneId !== null || filtres.deAnnee !== null || filtres.aAnnee !== null;
  const affiches = useMemo(
    () => recap.sortRecapEvents(filtre ? recap.filterRecapEvents(evenements, filtres) : evenements, ordre),
    [evenements, filtres, filtre, ordre],
  );
  const personnes = useMemo(() => {
    const parId = new Map<string, string>();
    for (const event of evenements) for (const p of event.personnes) if (!parId.has(p.id)) parId.set(p.id, p.nom);
    return [...parId].map(([id, nom]) => ({ id, nom })).sort((x, y) => compareText(x.nom, y.nom));
  }, [evenements]);

  const aExporter = affiches.filter((e) => coches.has(e.cle)).length;
  const dates = evenements.filter((e) => e.tri !== null).length;

  const basculerCategorie = (categorie: CategorieRecap) =>
    setCategories((avant) => {
      const apres = new Set(avant);
      if (!apres.delete(categorie)) apres.add(categorie);
      return apres;
    });
  const cocher = (cles: readonly string[], oui: boolean) =>
    setCoches((avant) => {
      const apres = new Set(avant);
      for (const cle of cles) {
        if (oui) apres.add(cle);
        else apres.delete(cle);
      }
      return apres;
    });

  const exporter = async () => {
    const jour = jourUtc(new Date());
    const texte = recap.buildEventsFile(affiches, coches, jour, titre, anonymise);
    try {
      await saveFile({
        name: `evenements-${jour}.json`,
        content: texte,
        mimeType: 'application/json',
        filterName: traduire('recap.export.filtre'),
      });
    } catch (erreur) {
      console.error('Enregistrement natif impossible :', erreur);
      await messageDialog(traduire('canevas.err.enregistrement'));
    }
  };

  return (
    <div className="voile voile-recap">
      <div
        className="dialogue recap"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titreId}
        ref={dialogue}
        data-ecran="recap-evenements"
        // Escape closes the dialog (the focus trap sees it on the document) and
        // nothing else: the editor behind leaves a key already used alone.
        onKeyDown={(event) => {
          if (event.key === 'Escape') event.preventDefault();
        }}
      >
        <div className="recap-barre">
          <span className="recap-barre-titre">{traduire('recap.page.titreBarre')}</span>
          <button
            type="button"
            className="bouton bouton-primaire"
            data-action="recap-exporter"
            disabled={aExporter === 0}
            onClick={() => void exporter()}
          >
            {traduire('recap.page.exporter', { n: aExporter })}
          </button>
          <button type="button" className="bouton" data-focus-initial onClick={fermer}>
            {traduire('recap.page.fermer')}
          </button>
        </div>

        <div className="recap-corps">
          <h2 id={titreId}>{traduire('recap.page.titre', { titre })}</h2>
          <p className="recap-intro">
            {traduire('recap.page.compte', { n: evenements.length })},{' '}
            {traduire('recap.page.comptesDates', { n: dates })}
          </p>
          <p className="recap-intro">
            {renderEmphasis(traduire('recap.page.enClair'))}{' '}
            {traduire(anonymise ? 'recap.page.nomsRemplaces' : 'recap.page.nomsTelsQuels')}
          </p>

          {evenements.length === 0 ? (
            <p className="recap-vide">{traduire('recap.page.aucun')}</p>
          ) : (
            <>
              <div className="recap-filtres">
                <div className="recap-categories" role="group" aria-label={traduire('recap.page.categories')}>
                  {CATEGORIES_RECAP.map((categorie) => (
                    <button
                      key={categorie}
                      type="button"
                      className="recap-categorie"
                      data-categorie={categorie}
                      aria-pressed={categories.has(categorie)}
                      onClick={() => basculerCategorie(categorie)}
                    >
                      {traduire(`recap.categorie.${categorie}`)}
                    </button>
                  ))}
                </div>
                <div className="recap-reglages">
                  <label htmlFor={personneId}>{traduire('recap.page.personne')}</label>
                  <select
                    id={personneId}
                    className="champ"
                    value={personne}
                    onChange={(event) => setPersonne(event.target.value)}
                  >
                    <option value="">{traduire('recap.page.toutes')}</option>
                    {personnes.map((p) => (
                      <option key={p.id} value={p.id}>
                        {p.nom}
                      </option>
                    ))}
                  </select>
                  <ChampAnnee libelle={traduire('recap.page.de')} valeur={de} onChange={setDe} />
                  <ChampAnnee libelle={traduire('recap.page.a')} valeur={a} onChange={setA} />
                  <label htmlFor={classerId}>{traduire('recap.page.classer')}</label>
                  <select
                    id={classerId}
                    className="champ"
                    value={ordre}
                    onChange={(event) => setOrdre(event.target.value as OrdreRecap)}
                  >
                    {ORDRES_RECAP.map((o) => (
                      <option key={o} value={o}>
                        {traduire(`recap.classement.${o}`)}
                      </option>
                    ))}
                  </select>
                </div>
                <div className="recap-reglages">
                  <button
                    type="button"
                    className="bouton"
                    onClick={() =>
                      cocher(
                        affiches.map((e) => e.cle),
                        true,
                      )
                    }
                  >
                    {traduire('recap.page.toutCocher')}
                  </button>
                  <button
                    type="button"
                    className="bouton"
                    onClick={() =>
                      cocher(
                        affiches.map((e) => e.cle),
                        false,
                      )
                    }
                  >
                    {traduire('recap.page.toutDecocher')}
                  </button>
                  {filtre && (
                    <span className="recap-masques" role="status">
                      {traduire('recap.page.masques', { n: evenements.length - affiches.length })}
                    </span>
                  )}
                </div>
              </div>

              {affiches.length === 0 ? (
                <p className="recap-vide">{traduire('recap.page.aucunFiltre')}</p>
              ) : (
                <ul className="recap-liste" aria-label={traduire('recap.page.liste')}>
                  {affiches.map((event) => {
                    const date = event.date.trim() === '' ? traduire('recap.page.sansDate') : event.date;
                    const parle = `${date} — ${event.personnes.map((p) => p.nom).join(', ')} — ${traduire(
                      `recap.categorie.${event.categorie}`,
                    )}`;
                    return (
                      <li key={event.cle} className="recap-ligne" data-cle={event.cle}>
                        <input
                          type="checkbox"
                          aria-label={parle}
                          checked={coches.has(event.cle)}
                          onChange={(e) => cocher([event.cle], e.target.checked)}
                        />
                        <span className={`recap-date${event.tri === null ? ' recap-date-inconnue' : ''}`}>{date}</span>
                        <strong className="recap-noms">{noms(event)}</strong>
                        <span className="recap-nature">{nature(event)}</span>
                        {event.libelle !== '' && <span className="recap-libelle">{event.libelle}</span>}
                      </li>
                    );
                  })}
                </ul>
              )}
            </>
          )}
        </div>
        <p className="recap-pied">{traduire('recap.page.pied')}</p>
      </div>
    </div>
  );
}
