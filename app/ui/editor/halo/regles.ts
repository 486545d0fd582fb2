// What the quick-add toolbar decides without drawing anything: the fields of
// a new relative, the next gender of the cycle, and which of its parts show.
import type { ChampsNouvellePersonne, ChoixParent, TypeParent } from '../../../engine';

export const PARENTS: readonly TypeParent[] = ['pere', 'mere'];
export const FRATRIE: readonly TypeParent[] = ['frere', 'soeur', 'demi-frere', 'demi-soeur'];
export const TYPES_HALO: readonly TypeParent[] = [...PARENTS, ...FRATRIE, 'conjoint', 'enfant'];

const GENRE_DU_TYPE: Readonly<Record<TypeParent, string>> = {
  pere: 'homme',
  mere: 'femme',
  frere: 'homme',
  soeur: 'femme',
  'demi-frere': 'homme',
  'demi-soeur': 'femme',
  conjoint: '',
  enfant: '',
};

/**
 * The new relative: no first name yet (the editor opens the first-name field
 * on it), the kind's gender, and the stored last name of the person it is
 * added to, except for a partner. The answer to the guard's question, if it
 * asked one, goes under its key.
 */
export function champsNouvellePersonne(
  kind: TypeParent,
  nomDeFamille: string,
  reponse?: { key: ChoixParent['key']; id: string },
): ChampsNouvellePersonne {
  const champs: ChampsNouvellePersonne = {
    firstName: '',
    lastName: kind === 'conjoint' ? '' : nomDeFamille,
    gender: GENRE_DU_TYPE[kind],
    birthDate: '',
    lifeSymbol: '',
  };
  if (reponse) champs[reponse.key] = reponse.id;
  return champs;
}

/** homme → femme → unknown → homme; any other stored value starts the cycle again. */
export function genreSuivant(genre: string): string {
  if (genre === 'homme') return 'femme';
  if (genre === 'femme') return '';
  return 'homme';
}

export type MenuHalo = 'top' | 'lien' | null;

export interface EtatHalo {
  menu: MenuHalo;
  /** A relative waiting for the answer to the guard's question. */
  choix: { kind: TypeParent; choix: ChoixParent } | null;
  /** An abuse quality waiting for the selected person's role. */
  maltraitance: string | null;
}

export const ETAT_REPOS: EtatHalo = { menu: null, choix: null, maltraitance: null };

export interface PartiesVisibles {
  haut: boolean;
  conjoint: boolean;
  enfant: boolean;
  lien: boolean;
  actions: boolean;
}

/** The first situation that matches decides what shows. */
export function partiesVisibles(etat: EtatHalo, ficheOuverte: boolean, lienPossible: boolean): PartiesVisibles {
  const rien: PartiesVisibles = { haut: false, conjoint: false, enfant: false, lien: false, actions: false };
  if (etat.maltraitance !== null || etat.menu === 'lien') return { ...rien, lien: lienPossible };
  if (etat.menu === 'top') return { ...rien, haut: true };
  if (etat.choix?.kind === 'enfant') return { ...rien, enfant: true };
  if (etat.choix) return { ...rien, haut: true };
  return { haut: true, conjoint: true, enfant: true, lien: lienPossible, actions: !ficheOuverte };
}

/** Something of the toolbar is open, which Escape closes first. */
export function ouvert(etat: EtatHalo): boolean {
  return etat.menu !== null || etat.choix !== null || etat.maltraitance !== null;
}
