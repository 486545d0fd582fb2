// Matching names as people type them: accents and case never count, so
// "elo" finds Éloïse. Labels are folded once per genogram change; a
// keystroke only folds the query.
import type { VueNoeud } from '../../../engine';
import { traduire } from '../../messages';

/** How many persons the list shows at most. */
export const RESULTATS_MAX = 8;

export interface EntreeRecherche {
  id: string;
  /** First and last name joined, or the unnamed text. */
  label: string;
  /** The label as matched. */
  plie: string;
}

const MARQUES = /[\u0300-\u036f]/g;

/** The text as compared: decomposed, without its combining accents, in lower case. */
export function plier(texte: string): string {
  return texte.normalize('NFD').replace(MARQUES, '').toLowerCase();
}

// A person's entry is built again only when the person or the language
// changed: the editor keeps an unchanged person's object between views.
const entreesConnues = new WeakMap<object, { sansNom: string; entree: EntreeRecherche }>();

/** The persons of the genogram, in node order, ready to be matched. */
export function entreesRecherche(nodes: readonly VueNoeud[]): EntreeRecherche[] {
  const sansNom = traduire('notation.sansNom');
  const out: EntreeRecherche[] = [];
  for (const noeud of nodes) {
    if (noeud.type !== 'genogram') continue;
    const connue = entreesConnues.get(noeud);
    if (connue?.sansNom === sansNom) {
      out.push(connue.entree);
      continue;
    }
    const { firstName = '', lastName = '' } = noeud.data.metadata.identity;
    const label = `${firstName} ${lastName}`.trim() || sansNom;
    const entree = { id: noeud.id, label, plie: plier(label) };
    entreesConnues.set(noeud, { sansNom, entree });
    out.push(entree);
  }
  return out;
}

/** The entries whose label holds the query, in node order, at most eight; none for a blank query. */
export function resultatsRecherche(entrees: readonly EntreeRecherche[], requete: string): EntreeRecherche[] {
  const cherche = plier(requete).trim();
  if (cherche === '') return [];
  const out: EntreeRecherche[] = [];
  for (const entree of entrees) {
    if (!entree.plie.includes(cherche)) continue;
    out.push(entree);
    if (out.length === RESULTATS_MAX) break;
  }
  return out;
}
