// The user guide's chapters and sections, and the tour of each section: the
// screen it plays on and its steps, each pointing at a `data-visite` target.
// Texts are read from the catalogue by key: `guide.<section>.titre|texte|astuce`
// and `visite.<section>.<step>`.

/** Where a tour plays: the home screen, or a record (the example one). */
export type EcranVisite = 'accueil' | 'dossier';

/** An `action` step waits for the user's click on its target; a `repere` step for "Suivant". */
export type TypeEtape = 'action' | 'repere';

export interface EtapeVisite {
  cle: string;
  cible: string;
  type: TypeEtape;
}

export interface SectionGuide {
  /** Chapter and section joined by a dot: `base.dossier`. */
  cle: string;
  chapitre: string;
  ecran: EcranVisite;
  /** `base.restaurer` has no tip. */
  astuce: boolean;
  etapes: readonly EtapeVisite[];
}

/** A running tour: the section and the step shown. */
export interface PositionVisite {
  section: string;
  index: number;
}

const action = (cle: string, cible: string): EtapeVisite => ({ cle, cible, type: 'action' });
const repere = (cle: string, cible: string): EtapeVisite => ({ cle, cible, type: 'repere' });

function section(cle: string, ecran: EcranVisite, etapes: EtapeVisite[], astuce = true): SectionGuide {
  return { cle, chapitre: cle.slice(0, cle.indexOf('.')), ecran, astuce, etapes };
}

export const CHAPITRES: readonly string[] = ['base', 'avance'];

/** Every section, in reading order (chapter by chapter). */
export const SECTIONS: readonly SectionGuide[] = [
  section('base.dossier', 'accueil', [
    action('ouvrir', 'accueil-nouveau-dossier'),
    repere('remplir', 'accueil-formulaire'),
  ]),
  section('base.proches', 'dossier', [
    action('choisir', 'canevas-patient'),
    action('conjoint', 'halo-conjoint'),
    repere('nommer', 'saisie-prenom'),
  ]),
  section('base.fiche', 'dossier', [
    action('choisir', 'canevas-patient'),
    action('ouvrir', 'halo-fiche'),
    repere('lire', 'fiche-membre'),
  ]),
  section('base.liens', 'dossier', [
    action('choisir', 'canevas-patient'),
    action('ouvrir', 'halo-lien'),
    repere('qualite', 'menu-lien'),
  ]),
  section('base.rendre', 'dossier', [
    action('menu', 'menu-actions'),
    action('imprimer', 'menu-imprimer'),
    repere('feuille', 'apercu-impression'),
  ]),
  section('base.restaurer', 'accueil', [repere('bouton', 'accueil-restaurer')], false),
  section('avance.anonymiser', 'dossier', [
    action('menu', 'menu-actions'),
    action('initiales', 'menu-anonymat-initiales'),
    repere('regarder', 'canevas'),
  ]),
  section('avance.evenements', 'dossier', [
    action('choisir', 'canevas-patient'),
    action('fiche', 'halo-fiche'),
    repere('chronologie', 'fiche-chronologie'),
  ]),
  section('avance.calques', 'dossier', [action('ouvrir', 'bouton-calques'), repere('replier', 'volet-calques')]),
  section('avance.analyse', 'dossier', [action('ouvrir', 'bouton-analyse'), repere('compter', 'volet-analyse')]),
  section('avance.clavier', 'dossier', [action('choisir', 'canevas-patient'), repere('toucher', 'canevas')]),
  section('avance.proteger', 'accueil', [
    action('reglages', 'accueil-reglages'),
    repere('verrouiller', 'reglages-verrouillage'),
  ]),
];

export function sectionGuide(cle: string): SectionGuide | undefined {
  return SECTIONS.find((s) => s.cle === cle);
}

export function sectionsDuChapitre(chapitre: string): SectionGuide[] {
  return SECTIONS.filter((s) => s.chapitre === chapitre);
}
