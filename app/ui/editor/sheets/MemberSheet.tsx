// The side panel of one person: every field calls an editor operation and
// shows the stored value it is given, so an undo or an edit made elsewhere
// shows at once.
import { useEffect, useId, useRef } from 'react';

import { lectures } from '../../../engine';
import { findNodeElement } from '../../canvas';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import { jourLocal } from '../views/memo';
import { AddRelativeForm } from './AddRelativeForm';
import { ApproxDateInput } from './ApproxDateInput';
import { LabeledField } from './LabeledField';
import { LONGUEUR, PERTES_PERINATALES, estPersonne, metadonnees, vocabulaireNotation } from './lecture';
import { LinkExistingForm } from './LinkExistingForm';
import { SheetSection } from './SheetSection';
import { useFocusVolet } from './focusVolet';
import { TimelineCards } from './TimelineCards';
import type { MemberSheetProps } from './types';

const GENRES = [
  ['', 'fiche.membre.genre.inconnu'],
  ['homme', 'fiche.membre.genre.homme'],
  ['femme', 'fiche.membre.genre.femme'],
  ['non-binaire', 'fiche.membre.genre.nonBinaire'],
] as const;

const HISTORIQUES_GENRE = [
  ['', 'fiche.membre.genreHistorique.aucun'],
  ['assignee-femme', 'fiche.membre.genreHistorique.femme'],
  ['assigne-homme', 'fiche.membre.genreHistorique.homme'],
] as const;

// Shown at 55 % like on the symbol, except the recovery mark, drawn solid.
const OPACITE_CONDITION = (cle: string) => (cle === 'recovery' ? 1 : 0.55);

function texte(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function connue(value: string, liste: readonly (readonly [string, string])[]): string {
  return liste.some(([v]) => v === value) ? value : '';
}

/** Escape closes the sheet unless an earlier listener used the key or a modal dialog is showing. */
function useEchapFerme(onClose: () => void): void {
  const fermer = useRef(onClose);
  fermer.current = onClose;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      if (document.querySelector('[aria-modal="true"]')) return;
      // Used here: the editor must not also release the person.
      event.preventDefault();
      fermer.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

export function MemberSheet(props: MemberSheetProps) {
  const { node, nodes, edges, householdLabels, onUpdateMetadata } = props;
  useLanguage();
  useEchapFerme(props.onClose);
  const volet = useRef<HTMLElement>(null);
  useFocusVolet(volet, () => findNodeElement(node.id));
  const ids = {
    prenom: useId(),
    nom: useId(),
    genre: useId(),
    historique: useId(),
    symbole: useId(),
    naissance: useId(),
    deces: useId(),
    age: useId(),
    calcule: useId(),
    foyer: useId(),
    foyers: useId(),
    foyerAide: useId(),
  };

  const metadata = metadonnees(node);
  const identity = metadata.identity ?? {};
  const symbole = texte(identity.lifeSymbol);
  const avecSymbole = symbole !== '';
  const perte = PERTES_PERINATALES.includes(symbole);
  const decede = identity.isDeceased === true;
  const genre = connue(texte(identity.gender), GENRES);
  const historique = connue(texte(identity.genderHistory), HISTORIQUES_GENRE);
  const vocabulaire = vocabulaireNotation();
  const clinical = Array.isArray(identity.clinical) ? identity.clinical : [];
  const autres = nodes.some((other) => estPersonne(other) && other.id !== node.id);

  const identite = (field: string, value: string | boolean | string[]) => onUpdateMetadata('identity', field, value);
  const basculerCondition = (cle: string, coche: boolean) => {
    const choisies = new Set(clinical.filter((c) => c !== cle));
    if (coche) choisies.add(cle);
    identite(
      'clinical',
      vocabulaire.conditions.map((c) => c.cle).filter((c) => choisies.has(c)),
    );
  };

  let ageCalcule: string | null = null;
  if (!avecSymbole) {
    try {
      ageCalcule = lectures.ageText(
        texte(identity.birthDate),
        texte(identity.deathDate),
        texte(identity.manualAge),
        jourLocal(new Date()),
        identity.isDeceased === true,
      );
    } catch (error) {
      console.error("Calcul de l'âge impossible :", error);
    }
  }

  return (
    <aside
      ref={volet}
      className="fiche"
      role="complementary"
      aria-label={traduire('fiche.membre.aria')}
      data-visite="fiche-membre"
    >
      <header className="fiche-entete">
        <h2>{traduire('fiche.membre.titre')}</h2>
        <button type="button" className="bouton fiche-supprimer" onClick={() => props.onDelete()}>
          {traduire('fiche.membre.supprimer')}
        </button>
        <button
          type="button"
          className="fiche-fermer"
          aria-label={traduire('fiche.membre.fermerAria')}
          title={traduire('fiche.membre.fermerTitre')}
          onClick={() => props.onClose()}
        >
          ×
        </button>
      </header>

      <label className={metadata.isPatient === true ? 'fiche-patient coche' : 'fiche-patient'}>
        <input
          type="checkbox"
          checked={metadata.isPatient === true}
          onChange={(event) => props.onSetAsPatient(event.target.checked)}
        />
        {traduire('fiche.membre.patient')}
      </label>

      <SheetSection titre={traduire('fiche.membre.ajouter')}>
        <AddRelativeForm
          key={`ajout-${node.id}`}
          node={node}
          nodes={nodes}
          edges={edges}
          onAddRelation={props.onAddRelation}
        />
        {autres && (
          <LinkExistingForm
            key={`lien-${node.id}`}
            node={node}
            nodes={nodes}
            edges={edges}
            onAddTransversalRelation={props.onAddTransversalRelation}
            onAddFiliation={props.onAddFiliation}
            onLinkAsCouple={props.onLinkAsCouple}
          />
        )}
      </SheetSection>

      <div className="fiche-corps">
        <LabeledField
          id={ids.prenom}
          label={traduire('fiche.membre.prenom')}
          value={texte(identity.firstName)}
          onChange={(value) => identite('firstName', value)}
        />
        <LabeledField
          id={ids.nom}
          label={traduire('fiche.membre.nom')}
          value={texte(identity.lastName)}
          onChange={(value) => identite('lastName', value)}
        />
        <LabeledField
          id={ids.genre}
          label={traduire('fiche.membre.genre')}
          value={genre}
          options={GENRES.map(([valeur, cle]) => ({ value: valeur, label: traduire(cle) }))}
          onChange={(value) => identite('gender', value)}
        />
        <LabeledField
          id={ids.historique}
          label={traduire('fiche.membre.genreHistorique')}
          value={historique}
          options={HISTORIQUES_GENRE.map(([valeur, cle]) => ({ value: valeur, label: traduire(cle) }))}
          onChange={(value) => identite('genderHistory', value)}
        >
          {historique !== '' && <p className="fiche-aide">{traduire('fiche.membre.genreHistorique.aide')}</p>}
        </LabeledField>
        <LabeledField
          id={ids.symbole}
          label={traduire('fiche.membre.symbole')}
          value={symbole}
          options={vocabulaire.symbolesVie.map((s) => ({ value: s.valeur, label: traduire(s.libelle) }))}
          onChange={(value) => identite('lifeSymbol', value)}
        >
          {symbole === 'grossesse' && <p className="fiche-aide">{traduire('fiche.membre.grossesseAide')}</p>}
        </LabeledField>
        <ApproxDateInput
          id={ids.naissance}
          label={traduire(avecSymbole ? 'fiche.membre.naissancePerinatale' : 'fiche.membre.naissance')}
          value={texte(identity.birthDate)}
          onChange={(value) => identite('birthDate', value)}
        />
        {!avecSymbole && (
          <label className="fiche-case">
            <input
              type="checkbox"
              checked={decede}
              onChange={(event) => identite('isDeceased', event.target.checked)}
            />
            {traduire('fiche.membre.decede')}
          </label>
        )}
        {!avecSymbole && decede && (
          <ApproxDateInput
            id={ids.deces}
            label={traduire('fiche.membre.deces')}
            exemple="dates.exemple.deces"
            value={texte(identity.deathDate)}
            onChange={(value) => identite('deathDate', value)}
          />
        )}
        {!perte && (
          <LabeledField
            id={ids.age}
            label={traduire(symbole === 'grossesse' ? 'fiche.membre.terme' : 'fiche.membre.ageManuel')}
            value={texte(identity.manualAge)}
            onChange={(value) => identite('manualAge', value)}
          />
        )}
        {!avecSymbole && (
          <LabeledField
            id={ids.calcule}
            label={traduire('fiche.membre.ageCalcule')}
            readOnly
            value={ageCalcule ?? traduire('fiche.membre.ageNA')}
            onChange={() => {}}
          />
        )}
      </div>

      {!avecSymbole && (
        <SheetSection
          key={`conditions-${node.id}`}
          titre={traduire('fiche.membre.conditions')}
          ouverte={clinical.length > 0}
        >
          <div role="group" aria-label={traduire('fiche.membre.conditions')} className="fiche-conditions">
            {vocabulaire.conditions.map((condition) => (
              <label key={condition.cle} className="fiche-case">
                <input
                  type="checkbox"
                  checked={clinical.includes(condition.cle)}
                  onChange={(event) => basculerCondition(condition.cle, event.target.checked)}
                />
                <span
                  className="fiche-condition-carre"
                  aria-hidden="true"
                  style={{ background: condition.couleur, opacity: OPACITE_CONDITION(condition.cle) }}
                />
                {traduire(condition.libelle)}
              </label>
            ))}
          </div>
        </SheetSection>
      )}

      <SheetSection titre={traduire('fiche.membre.foyer')}>
        <div className="fiche-champ">
          <input
            id={ids.foyer}
            className="champ"
            autoComplete="off"
            maxLength={LONGUEUR.court}
            list={ids.foyers}
            aria-label={traduire('fiche.membre.foyer')}
            aria-describedby={ids.foyerAide}
            placeholder={traduire('fiche.membre.foyerExemple')}
            value={texte(metadata.household)}
            onChange={(event) => onUpdateMetadata('household', 'household', event.target.value)}
          />
          <datalist id={ids.foyers}>
            {householdLabels.map((label) => (
              <option key={label} value={label} />
            ))}
          </datalist>
          <p id={ids.foyerAide} className="fiche-aide">
            {traduire('fiche.membre.foyerAide')}
          </p>
        </div>
      </SheetSection>

      <SheetSection titre={traduire('fiche.notes')}>
        <textarea
          className="champ fiche-notes"
          aria-label={traduire('fiche.notes')}
          maxLength={LONGUEUR.note}
          value={texte(metadata.clinicalNotes)}
          onChange={(event) => onUpdateMetadata('clinicalNotes', 'clinicalNotes', event.target.value)}
        />
      </SheetSection>

      <SheetSection titre={traduire('fiche.chronologie')} visite="fiche-chronologie">
        <TimelineCards
          events={Array.isArray(metadata.timeline) ? metadata.timeline : []}
          avecType
          onUpdate={props.onUpdateTimelineEvent}
          onDelete={props.onDeleteTimelineEvent}
          onAdd={props.onAddTimelineEvent}
        />
      </SheetSection>
    </aside>
  );
}
