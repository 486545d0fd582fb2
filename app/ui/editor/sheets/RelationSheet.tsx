// The side panel of one line of the genogram. Each field calls an editor
// operation (which writes the union-level fields on both halves of a couple
// line) and shows the stored value of the selected half.
import { useMemo, useRef } from 'react';

import { lectures, type DocumentLu } from '../../../engine';
import { traduire } from '../../messages';
import { renderEmphasis } from '../../renderEmphasis';
import { useLanguage } from '../../useLanguage';
import {
  LONGUEUR,
  MALTRAITANCES,
  QUALITES,
  deuxPartenaires,
  documentLu,
  estDemiCouple,
  estMaltraitance,
  estPersonne,
  libelleQualite,
  nomAffiche,
  trouver,
} from './lecture';
import { premierArretCanevas } from '../focusCanevas';
import { useFocusVolet } from './focusVolet';
import { LabeledField } from './LabeledField';
import { TimelineCards } from './TimelineCards';
import type { ChampDateCouple, LienFiche, RelationSheetProps } from './types';

const STRUCTURES = [
  'mariage',
  'union-libre',
  'fiancailles',
  'separation',
  'divorce',
  'filiation',
  'germain',
  'jumeaux',
  'jumeaux-mono',
  'normal',
] as const;
const RUPTURES: readonly string[] = ['separation', 'divorce'];
// A line keeps its kind: a couple half stays a couple, a children line stays
// one, a direct bond stays a bond (the editor refuses any other structure).
const STRUCTURES_COUPLE: readonly string[] = ['mariage', 'union-libre', 'fiancailles', 'separation', 'divorce'];
const STRUCTURES_FILIATION: readonly string[] = ['filiation'];
const STRUCTURES_LIEN_DIRECT: readonly string[] = ['germain', 'jumeaux', 'jumeaux-mono', 'normal'];
const FILIATIONS = ['biologique', 'adoption', 'placement'] as const;
const CONSANGUINITES = ['auto', 'force', 'off'] as const;
const SENS: readonly string[] = ['aToB', 'bToA', 'mutuelle'];

function texte(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function parmi<T extends string>(value: unknown, liste: readonly T[], defaut: T): T {
  return liste.includes(value as T) ? (value as T) : defaut;
}

interface Lectures {
  entete: string;
  /** Couple lines: the kinship text under the consanguinity setting. */
  parente: string | null;
  /** The incest reading of the line, with its degree, or none. */
  inceste: string | null;
}

function lire(edge: Pick<LienFiche, 'id' | 'target'>, document: DocumentLu, couple: boolean): Lectures {
  const out: Lectures = { entete: '', parente: null, inceste: null };
  try {
    out.entete = lectures.describeEdge(document, edge.id).entete;
    if (couple) {
      const parente = lectures.unionKinship(document, edge.target);
      out.parente = parente.related
        ? traduire('fiche.lien.parenteReperee', { degre: parente.degree ?? '' })
        : traduire('fiche.lien.parenteAucune');
    } else {
      const marque = lectures.incestMark(document, edge.id);
      if (marque.incest) out.inceste = traduire('fiche.lien.inceste', { degre: marque.degree ?? '' });
    }
  } catch (error) {
    // A line missing from the lists it came with: the sheet still edits its fields.
    console.error('Lecture de la relation impossible :', error);
  }
  return out;
}

export function RelationSheet(props: RelationSheetProps) {
  const langue = useLanguage();
  const { edge, nodes, edges } = props;
  const volet = useRef<HTMLElement>(null);
  useFocusVolet(volet, premierArretCanevas);
  const data = edge.data ?? {};

  const couple = estDemiCouple(edge);
  const seul = couple && !deuxPartenaires(edge.target, edges);
  const source = trouver(nodes, edge.source);
  const cible = trouver(nodes, edge.target);
  const entrePersonnes = estPersonne(source) && estPersonne(cible);
  const structure = parmi(data.structuralType, STRUCTURES, 'normal');
  const filiation = structure === 'filiation';
  const structuresDuTrait = couple ? STRUCTURES_COUPLE : filiation ? STRUCTURES_FILIATION : STRUCTURES_LIEN_DIRECT;
  // A stored kind foreign to the line stays shown as it is, not offered.
  const structuresOffertes = STRUCTURES.filter((valeur) => structuresDuTrait.includes(valeur) || valeur === structure);
  const jumeaux = structure === 'jumeaux' || structure === 'jumeaux-mono';
  const qualitesOffertes: readonly string[] = entrePersonnes ? [...QUALITES, ...MALTRAITANCES] : QUALITES;
  const qualite = parmi(data.emotionalType, qualitesOffertes, 'normale');
  const sens = parmi(data.direction, SENS, '');
  const sensVisible = entrePersonnes && estMaltraitance(qualite);

  const document = documentLu(nodes, edges);
  // The texts are sentences of the interface language. Of the relation, only
  // its id and target matter to the reading, not the object's identity.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- langue is read through traduire
  const lu = useMemo(() => lire(edge, document, couple), [edge.id, edge.target, document, couple, langue]);
  let libelleTrait = '';
  if (couple) {
    try {
      libelleTrait = lectures.libelleUnion(data);
    } catch (error) {
      console.error('Libellé du trait indisponible :', error);
    }
  }

  const libelleDebut =
    structure === 'union-libre'
      ? 'fiche.lien.date.debut'
      : structure === 'fiancailles'
        ? 'fiche.lien.date.fiancailles'
        : 'fiche.lien.date.mariage';
  const dates: readonly (readonly [ChampDateCouple, string])[] = [
    ['dateUnion', traduire(libelleDebut)],
    ['dateSeparation', traduire('fiche.lien.date.separation')],
    ['dateDivorce', traduire('fiche.lien.date.divorce')],
  ];
  const libreAncien = texte(data.eventLabel);
  const timeline = Array.isArray(data.timeline) ? data.timeline : [];

  return (
    <aside ref={volet} className="fiche" role="complementary" aria-label={traduire('fiche.lien.aria')}>
      <header className="fiche-entete">
        <h2>{traduire('fiche.lien.titre')}</h2>
        <button type="button" className="bouton fiche-supprimer" onClick={() => props.onDelete()}>
          {traduire('fiche.lien.supprimer')}
        </button>
      </header>
      {lu.entete !== '' && <p className="fiche-sous-titre">{lu.entete}</p>}

      <div className="fiche-corps">
        <LabeledField
          id="ei-structural"
          label={traduire('fiche.lien.structurel')}
          value={structure}
          options={structuresOffertes.map((valeur) => ({
            value: valeur,
            label: traduire(`lien.structurel.${valeur}`),
            disabled: (seul && RUPTURES.includes(valeur)) || !structuresDuTrait.includes(valeur),
          }))}
          onChange={props.onUpdateStructuralType}
        >
          {seul && <p className="fiche-aide">{renderEmphasis(traduire('fiche.lien.ruptureDeux'))}</p>}
          {seul && RUPTURES.includes(structure) && (
            <p className="fiche-alerte">{renderEmphasis(traduire('fiche.lien.ruptureNonDessinee'))}</p>
          )}
        </LabeledField>

        {filiation && (
          <LabeledField
            id="ei-filiation"
            label={traduire('fiche.lien.filiation')}
            value={parmi(data.filiationKind, FILIATIONS, 'biologique')}
            options={FILIATIONS.map((valeur) => ({ value: valeur, label: traduire(`lien.filiation.${valeur}`) }))}
            onChange={props.onUpdateFiliationKind}
          >
            <p className="fiche-aide">{traduire('fiche.lien.filiationAide')}</p>
          </LabeledField>
        )}

        {couple && (
          <LabeledField
            id="ei-consang"
            label={traduire('fiche.lien.consanguinite')}
            value={parmi(data.consanguinity, CONSANGUINITES, 'auto')}
            options={CONSANGUINITES.map((valeur) => ({
              value: valeur,
              label: traduire(`lien.consanguinite.${valeur}`),
            }))}
            onChange={props.onUpdateConsanguinity}
          >
            {lu.parente !== null && <p className="fiche-aide">{lu.parente}</p>}
          </LabeledField>
        )}

        {!jumeaux && (
          <LabeledField
            id="ei-emotional"
            label={traduire('fiche.lien.qualite')}
            value={qualite}
            options={[
              ...QUALITES.map((valeur) => ({ value: valeur, label: libelleQualite(valeur) })),
              ...(entrePersonnes
                ? [
                    {
                      groupe: traduire('lien.maltraitance.groupe'),
                      options: MALTRAITANCES.map((valeur) => ({ value: valeur, label: libelleQualite(valeur) })),
                    },
                  ]
                : []),
            ]}
            onChange={props.onUpdateEmotionalType}
          />
        )}
        {!jumeaux && sensVisible && (
          <LabeledField
            id="ei-direction"
            label={traduire('fiche.lien.sens')}
            value={sens}
            options={[
              { value: '', label: traduire('fiche.lien.sensNonPrecise') },
              { value: 'aToB', label: `${nomAffiche(source)} → ${nomAffiche(cible)}` },
              { value: 'bToA', label: `${nomAffiche(cible)} → ${nomAffiche(source)}` },
              { value: 'mutuelle', label: traduire('lien.sens.reciproque') },
            ]}
            onChange={props.onUpdateDirection}
          >
            <p className="fiche-aide">{traduire('fiche.lien.sensAide')}</p>
          </LabeledField>
        )}
        {!jumeaux && lu.inceste !== null && <p className="fiche-inceste">{renderEmphasis(lu.inceste)}</p>}

        {couple ? (
          <section className="fiche-bloc" aria-labelledby="ei-dates-titre">
            <h3 id="ei-dates-titre">{traduire('fiche.lien.dates')}</h3>
            <div className="fiche-dates">
              {dates.map(([champ, libelle]) => (
                <LabeledField
                  key={champ}
                  id={`ei-${champ}`}
                  label={libelle}
                  inputMode="numeric"
                  placeholder="1985"
                  maxLength={LONGUEUR.date}
                  value={texte(data[champ])}
                  onChange={(value) => props.onUpdateDateCouple(champ, value)}
                />
              ))}
            </div>
            <p className="fiche-aide">
              {libelleTrait !== ''
                ? traduire('fiche.lien.surLeTrait', { libelle: libelleTrait })
                : traduire('fiche.lien.anneeSuffit')}
            </p>
            {libreAncien !== '' && (
              <LabeledField
                id="ei-eventlabel"
                label={traduire('fiche.lien.libelleLibre')}
                value={libreAncien}
                onChange={props.onUpdateEventLabel}
              >
                <p className="fiche-aide">{traduire('fiche.lien.libelleRemplace')}</p>
              </LabeledField>
            )}
          </section>
        ) : (
          <LabeledField
            id="ei-eventlabel"
            label={traduire('fiche.lien.libelleTrait')}
            placeholder={traduire('fiche.lien.libelleExemple')}
            value={libreAncien}
            onChange={props.onUpdateEventLabel}
          />
        )}

        <section className="fiche-bloc">
          <h3>
            <label htmlFor="ei-notes">{traduire('fiche.notes')}</label>
          </h3>
          <textarea
            id="ei-notes"
            className="champ fiche-notes"
            maxLength={LONGUEUR.note}
            value={texte(data.clinicalNotes)}
            onChange={(event) => props.onUpdateClinicalNotes(event.target.value)}
          />
        </section>

        <section className="fiche-bloc" aria-labelledby="ei-chrono-titre">
          <h3 id="ei-chrono-titre">{traduire('fiche.chronologie')}</h3>
          <TimelineCards
            events={timeline}
            avecType={false}
            onUpdate={(index, field, value) => {
              if (field !== 'type') props.onUpdateTimelineEvent(index, field, value);
            }}
            onDelete={props.onDeleteTimelineEvent}
            onAdd={props.onAddTimelineEvent}
          />
        </section>
      </div>
    </aside>
  );
}
