// The relations whose drawing inputs changed in one canvas update are drawn
// in one engine call rather than one call each: after a re-layout most lines
// move at once, and the cost of a call (writing, reading and decoding its
// texts) would then be paid hundreds of times.
//
// A relation view whose inputs changed asks for its drawing while it renders
// and shows its previous drawing (or nothing, the first time) for that
// render; once the canvas update is in place, before the browser paints it,
// the first relation's layout effect draws every line asked for in one call
// and each of those views renders again with its new drawing. The screen
// never shows the earlier drawing.
import { useLayoutEffect, useReducer, useRef } from 'react';

import { dessin, type DemandeDessinRelation, type DessinRelationCanevas } from '../../../engine';

interface Place {
  /** The inputs `vue` was drawn from; null before the first drawing. */
  entrees: readonly unknown[] | null;
  vue: DessinRelationCanevas | null;
  redessiner: () => void;
}

interface Demande {
  entrees: readonly unknown[];
  arguments: () => DemandeDessinRelation;
}

const enAttente = new Map<Place, Demande>();

const memesEntrees = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((valeur, i) => Object.is(valeur, b[i]));

/** Draws every relation asked for since the last time, in one engine call. */
function dessinerLeLot(): void {
  if (enAttente.size === 0) return;
  const lot = [...enAttente];
  enAttente.clear();
  const vues = dessin.dessinsRelationsCanevas(lot.map(([, demande]) => demande.arguments()));
  lot.forEach(([place, demande], i) => {
    place.entrees = demande.entrees;
    place.vue = vues[i] ?? null;
    place.redessiner();
  });
}

/**
 * The drawing of one relation, drawn again when `entrees` (compared one by
 * one, by identity) differ from those of its current drawing; `demande`
 * gives the engine's arguments then.
 */
export function useDessinRelation(
  entrees: readonly unknown[],
  demande: () => DemandeDessinRelation,
): DessinRelationCanevas | null {
  const [, redessiner] = useReducer((n: number) => n + 1, 0);
  const place = useRef<Place | null>(null);
  place.current ??= { entrees: null, vue: null, redessiner };
  const courante = place.current;
  const aJour = courante.entrees !== null && memesEntrees(courante.entrees, entrees);
  if (!aJour) enAttente.set(courante, { entrees, arguments: demande });
  useLayoutEffect(() => {
    if (!aJour) dessinerLeLot();
  });
  // A view that goes away before its drawing came takes its request back.
  useLayoutEffect(() => () => void enAttente.delete(courante), [courante]);
  return courante.vue;
}
