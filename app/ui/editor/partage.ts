// The engine hands the canvas a fresh view after every change, parsed from
// JSON text: every object in it is new. Handing the canvas those objects as
// they are would redraw every person on every keystroke. These functions give
// back, wherever a part of the new view equals its counterpart in the
// previous one, that earlier object itself, so that the canvas's per-node
// memos and the views' drawings (kept per metadata object) hold.

function estObjetSimple(valeur: unknown): valeur is Record<string, unknown> {
  if (typeof valeur !== 'object' || valeur === null) return false;
  const prototype = Object.getPrototypeOf(valeur);
  return prototype === Object.prototype || prototype === null;
}

/**
 * `suivant`, where every part equal to the same part of `precedent` is that
 * part of `precedent`; `precedent` itself when the two are equal throughout.
 * Neither argument is changed: a part that differs is a new object holding
 * the shared parts.
 */
export function partager<T>(precedent: unknown, suivant: T): T {
  if (Object.is(precedent, suivant)) return suivant;
  if (Array.isArray(precedent) && Array.isArray(suivant)) {
    let identique = precedent.length === suivant.length;
    const parts = suivant.map((element, i) => {
      const part = partager(precedent[i], element);
      if (part !== precedent[i]) identique = false;
      return part;
    });
    return (identique ? precedent : parts) as T;
  }
  if (estObjetSimple(precedent) && estObjetSimple(suivant)) {
    const cles = Object.keys(suivant);
    let identique = cles.length === Object.keys(precedent).length;
    const resultat: Record<string, unknown> = {};
    for (const cle of cles) {
      const avant = Object.prototype.hasOwnProperty.call(precedent, cle) ? precedent[cle] : undefined;
      const part = partager(avant, suivant[cle]);
      if (part !== avant || !(cle in precedent)) identique = false;
      resultat[cle] = part;
    }
    return (identique ? precedent : resultat) as T;
  }
  return suivant;
}

/**
 * A list of nodes or lines matched by id rather than by place, so that an
 * insertion or a removal leaves the other elements shared. The previous list
 * itself comes back when nothing changed.
 */
export function partagerListe<T extends { id: string }>(
  precedente: readonly T[],
  suivante: readonly T[],
): readonly T[] {
  const parId = new Map<string, T>();
  for (const element of precedente) parId.set(element.id, element);
  let identique = precedente.length === suivante.length;
  const resultat = suivante.map((element, i) => {
    const partage = partager(parId.get(element.id), element);
    if (partage !== precedente[i]) identique = false;
    return partage;
  });
  return identique ? precedente : resultat;
}

/**
 * The list `precedente` with the engine's changes put in place (see
 * `ChangementsListe`): each changed element shares what it has in common with
 * the element of the same id before; every other element is the earlier
 * object itself, without being compared. The previous list itself comes back
 * when nothing changed. Without `indices` the whole list is new and is
 * matched by id as by `partagerListe`.
 */
export function appliquerChangements<T extends { id: string }>(
  precedente: readonly T[],
  changements: { taille: number; indices?: readonly number[]; elements: readonly T[] },
): readonly T[] {
  const { taille, indices, elements } = changements;
  if (!indices) return partagerListe(precedente, elements);
  if (indices.length === 0 && taille === precedente.length) return precedente;
  const resultat = precedente.slice(0, taille);
  let parId: Map<string, T> | null = null;
  indices.forEach((i, k) => {
    const element = elements[k]!;
    let avant: T | undefined = precedente[i];
    if (avant?.id !== element.id) {
      parId ??= new Map(precedente.map((e) => [e.id, e]));
      avant = parId.get(element.id);
    }
    resultat[i] = partager(avant, element);
  });
  return resultat;
}
