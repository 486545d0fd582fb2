// Adds a new relative to the person of the sheet: the kind first (each one
// asked of the guard), then the guard's question if it has one, then the
// new person's fields.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';

import { type ChampsNouvellePersonne, type ChoixParent, type TypeParent } from '../../../engine';
import { traduire } from '../../messages';
import { ApproxDateInput } from './ApproxDateInput';
import { LabeledField } from './LabeledField';
import { metadonnees, useGardesParente, vocabulaireNotation } from './lecture';
import type { LienFiche, MemberSheetProps, NoeudFiche, PersonneFiche } from './types';

const TYPES: readonly TypeParent[] = [
  'pere',
  'mere',
  'frere',
  'soeur',
  'demi-frere',
  'demi-soeur',
  'conjoint',
  'enfant',
];

const GENRE_DU_TYPE: Partial<Record<TypeParent, string>> = {
  pere: 'homme',
  frere: 'homme',
  'demi-frere': 'homme',
  mere: 'femme',
  soeur: 'femme',
  'demi-soeur': 'femme',
};
const AVEC_GENRE: readonly TypeParent[] = ['conjoint', 'enfant'];
const AVEC_SYMBOLE: readonly TypeParent[] = ['frere', 'soeur', 'demi-frere', 'demi-soeur', 'enfant'];

const GENRES = [
  ['', 'menuRelation.genre.indetermine'],
  ['homme', 'menuRelation.genre.homme'],
  ['femme', 'menuRelation.genre.femme'],
] as const;

interface Props {
  node: PersonneFiche;
  nodes: readonly NoeudFiche[];
  edges: readonly LienFiche[];
  onAddRelation: MemberSheetProps['onAddRelation'];
}

type Etape =
  | { quoi: 'repos' }
  | { quoi: 'question'; type: TypeParent; choix: ChoixParent }
  | { quoi: 'saisie'; type: TypeParent; reponse?: { key: ChoixParent['key']; id: string } };

interface Saisie {
  firstName: string;
  lastName: string;
  gender: string;
  birthDate: string;
  lifeSymbol: string;
}

export function AddRelativeForm({ node, nodes, edges, onAddRelation }: Props) {
  const [etape, setEtape] = useState<Etape>({ quoi: 'repos' });
  const [saisie, setSaisie] = useState<Saisie>({
    firstName: '',
    lastName: '',
    gender: '',
    birthDate: '',
    lifeSymbol: '',
  });
  const prenomRef = useRef<HTMLInputElement>(null);
  const typesRef = useRef<HTMLDivElement>(null);
  // Back at rest, the keyboard focus returns to the kind it left from.
  const [dernierType, setDernierType] = useState<TypeParent | null>(null);
  const ids = { prenom: useId(), nom: useId(), genre: useId(), symbole: useId(), naissance: useId(), titre: useId() };
  const reponses = useGardesParente(node.id, nodes, edges, TYPES);

  const preparer = (type: TypeParent, reponse?: { key: ChoixParent['key']; id: string }) => {
    setSaisie({
      firstName: '',
      lastName: type === 'conjoint' ? '' : (metadonnees(node).identity?.lastName ?? ''),
      gender: GENRE_DU_TYPE[type] ?? '',
      birthDate: '',
      lifeSymbol: '',
    });
    setEtape({ quoi: 'saisie', type, reponse });
  };

  const choisir = (type: TypeParent) => {
    const reponse = reponses.get(type);
    if (reponse?.blocked) return;
    setDernierType(type);
    if (reponse?.choices) setEtape({ quoi: 'question', type, choix: reponse.choices });
    else preparer(type);
  };

  const creer = (event: FormEvent) => {
    event.preventDefault();
    if (etape.quoi !== 'saisie') return;
    // A first name of spaces is no name: only a life symbol makes it optional.
    if (saisie.firstName.trim() === '' && saisie.lifeSymbol === '') {
      prenomRef.current?.focus();
      return;
    }
    const fields: ChampsNouvellePersonne = { ...saisie };
    if (etape.reponse) fields[etape.reponse.key] = etape.reponse.id;
    onAddRelation(etape.type, fields);
    setEtape({ quoi: 'repos' });
  };

  useEffect(() => {
    if (etape.quoi === 'repos' && dernierType) {
      typesRef.current?.querySelector<HTMLElement>(`[data-type="${dernierType}"]`)?.focus();
    }
  }, [etape, dernierType]);

  const retour = () => setEtape({ quoi: 'repos' });
  const modifier = (champ: keyof Saisie, valeur: string) => setSaisie((s) => ({ ...s, [champ]: valeur }));

  return (
    <div className="fiche-formulaire" role="group" aria-labelledby={ids.titre}>
      <h4 id={ids.titre}>{traduire('menuRelation.titre')}</h4>
      {etape.quoi === 'repos' && (
        <div className="fiche-types" ref={typesRef}>
          {TYPES.map((type) => {
            const reponse = reponses.get(type);
            const bloque = reponse?.blocked === true;
            return (
              <button
                key={type}
                type="button"
                className="bouton fiche-type"
                data-type={type}
                aria-disabled={bloque || undefined}
                title={bloque ? (reponse?.reason ?? undefined) : undefined}
                onClick={() => choisir(type)}
              >
                {traduire(`lien.type.${type}`)}
              </button>
            );
          })}
        </div>
      )}

      {etape.quoi === 'question' && (
        <div className="fiche-question" role="group" aria-label={etape.choix.prompt}>
          <p>{etape.choix.prompt}</p>
          {etape.choix.options.map((option, index) => (
            <button
              key={option.id}
              autoFocus={index === 0}
              type="button"
              className="bouton"
              onClick={() => preparer(etape.type, { key: etape.choix.key, id: option.id })}
            >
              {option.label}
            </button>
          ))}
          <button type="button" className="fiche-lien-bouton" onClick={retour}>
            {traduire('menuRelation.annuler')}
          </button>
        </div>
      )}

      {etape.quoi === 'saisie' && (
        <form className="fiche-saisie" onSubmit={creer}>
          <p className="fiche-saisie-titre">
            {traduire('menuRelation.nouveauMembre', { type: traduire(`lien.type.${etape.type}`) })}
          </p>
          <LabeledField
            inputRef={prenomRef}
            id={ids.prenom}
            label={traduire('menuRelation.prenom')}
            ariaLabel={traduire('menuRelation.prenomAria')}
            autoFocus
            required={saisie.lifeSymbol === ''}
            value={saisie.firstName}
            onChange={(value) => modifier('firstName', value)}
          />
          <LabeledField
            id={ids.nom}
            label={traduire('menuRelation.nom')}
            ariaLabel={traduire('menuRelation.nomAria')}
            value={saisie.lastName}
            onChange={(value) => modifier('lastName', value)}
          />
          {AVEC_GENRE.includes(etape.type) && (
            <LabeledField
              id={ids.genre}
              label={traduire('menuRelation.genre')}
              ariaLabel={traduire('menuRelation.genreAria')}
              value={saisie.gender}
              options={GENRES.map(([valeur, cle]) => ({ value: valeur, label: traduire(cle) }))}
              onChange={(value) => modifier('gender', value)}
            />
          )}
          {AVEC_SYMBOLE.includes(etape.type) && (
            <LabeledField
              id={ids.symbole}
              label={traduire('menuRelation.symbole')}
              ariaLabel={traduire('menuRelation.symboleAria')}
              value={saisie.lifeSymbol}
              options={vocabulaireNotation().symbolesVie.map((s) => ({ value: s.valeur, label: traduire(s.libelle) }))}
              onChange={(value) => modifier('lifeSymbol', value)}
            />
          )}
          <ApproxDateInput
            id={ids.naissance}
            label={traduire('menuRelation.naissance')}
            ariaLabel={traduire('menuRelation.naissanceAria')}
            value={saisie.birthDate}
            onChange={(value) => modifier('birthDate', value)}
          />
          <div className="fiche-boutons">
            <button type="submit" className="bouton bouton-primaire">
              {traduire('menuRelation.creer')}
            </button>
            <button type="button" className="bouton" onClick={retour}>
              {traduire('menuRelation.annuler')}
            </button>
          </div>
        </form>
      )}
    </div>
  );
}
