// Person drawings are computed by the engine once per metadata object: the
// editor keeps an unchanged person's metadata identical between renders, so a
// redraw (a move, a selection, another person's edit) costs a lookup.
import { dessin, type AnnotationsPersonne, type ElementSvg } from '../../../engine';
import type { MetadonneesPersonne } from './types';

function memoParObjet<O extends object, T>(calculer: (objet: O, cle: string) => T) {
  const caches = new WeakMap<O, Map<string, T>>();
  return (objet: O, cle: string): T => {
    let cache = caches.get(objet);
    if (!cache) {
      cache = new Map();
      caches.set(objet, cache);
    }
    if (!cache.has(cle)) cache.set(cle, calculer(objet, cle));
    return cache.get(cle)!;
  };
}

const symboles = memoParObjet((metadata: MetadonneesPersonne, id: string) =>
  dessin.symbolePersonne({ id, type: 'genogram', position: { x: 0, y: 0 }, data: { metadata } }),
);

/** The symbol of node `id` (its clinical clip is named after the id). */
export function symboleDe(id: string, metadata: MetadonneesPersonne): ElementSvg[] {
  return symboles(metadata, id);
}

const annotations = memoParObjet((metadata: MetadonneesPersonne, cle: string) =>
  dessin.annotationsPersonne(
    { id: '', type: 'genogram', position: { x: 0, y: 0 }, data: { metadata } },
    cle.slice(cle.indexOf('|') + 1),
  ),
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
