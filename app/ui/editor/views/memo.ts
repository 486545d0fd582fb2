// Person drawings are computed by the engine once per metadata object: the
// editor keeps an unchanged person's metadata identical between renders, so a
// redraw (a move, a selection, another person's edit) costs a lookup. A new
// object with a content already drawn (every person when the anonymity mode
// changes, and back) is found again by its content: a symbol is drawn from
// the identity but for the names, and the patient mark, so that is its key
// (what a mode blanks, names, notes, event texts and household, is not in it).
import { dessin, type AnnotationsPersonne, type ElementSvg } from '../../../engine';
import type { MetadonneesPersonne } from './types';

// Contents kept beyond the objects alive: a few genograms' worth, the oldest used first out.
const CONTENUS_GARDES = 4096;

function memoParObjet<O extends object, T>(
  calculer: (objet: O, cle: string) => T,
  contenu: (objet: O, cle: string) => string,
) {
  const caches = new WeakMap<O, Map<string, T>>();
  const parContenu = new Map<string, T>();
  return (objet: O, cle: string): T => {
    let cache = caches.get(objet);
    if (!cache) {
      cache = new Map();
      caches.set(objet, cache);
    }
    if (cache.has(cle)) return cache.get(cle)!;
    const cleContenu = contenu(objet, cle);
    let valeur: T;
    if (parContenu.has(cleContenu)) {
      valeur = parContenu.get(cleContenu)!;
      // Used again: it moves to the newest end.
      parContenu.delete(cleContenu);
    } else {
      valeur = calculer(objet, cle);
      if (parContenu.size >= CONTENUS_GARDES) parContenu.delete(parContenu.keys().next().value!);
    }
    parContenu.set(cleContenu, valeur);
    cache.set(cle, valeur);
    return valeur;
  };
}

const dessineDuSymbole = (metadata: MetadonneesPersonne) =>
  JSON.stringify([{ ...metadata.identity, firstName: undefined, lastName: undefined }, metadata.isPatient === true]);

const symboles = memoParObjet(
  (metadata: MetadonneesPersonne, id: string) =>
    dessin.symbolePersonne({ id, type: 'genogram', position: { x: 0, y: 0 }, data: { metadata } }),
  (metadata, id) => `${id}\u0000${dessineDuSymbole(metadata)}`,
);

/** The symbol of node `id` (its clinical clip is named after the id). */
export function symboleDe(id: string, metadata: MetadonneesPersonne): ElementSvg[] {
  return symboles(metadata, id);
}

const annotations = memoParObjet(
  (metadata: MetadonneesPersonne, cle: string) =>
    dessin.annotationsPersonne(
      { id: '', type: 'genogram', position: { x: 0, y: 0 }, data: { metadata } },
      cle.slice(cle.indexOf('|') + 1),
    ),
  (metadata, cle) => `${cle}\u0000${JSON.stringify(metadata)}`,
);

/**
 * Years, age, name and badges; their texts follow the language, the age
 * follows the calendar day ("YYYY-MM-DD").
 */
export function annotationsDe(metadata: MetadonneesPersonne, langue: string, jour: string): AnnotationsPersonne {
  return annotations(metadata, `${langue}|${jour}`);
}

/** The UTC calendar day of `instant`, "YYYY-MM-DD": the date files are named and stamped with. */
export function jourUtc(instant: Date): string {
  return instant.toISOString().slice(0, 10);
}

/** The local calendar day of `date`, "YYYY-MM-DD". */
export function jourLocal(date: Date): string {
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${String(date.getFullYear()).padStart(4, '0')}-${deux(date.getMonth() + 1)}-${deux(date.getDate())}`;
}
