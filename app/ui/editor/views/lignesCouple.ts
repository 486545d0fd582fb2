// The other half of a couple line, found without asking the canvas for its
// whole edge list: the canvas hands out a fresh copy of every edge on each
// such request, so that a re-layout, which redraws every couple line, would
// copy the list once per line. The editor gives its views the list it gives
// the canvas; the halves are indexed once per list.
import { createContext, useContext } from 'react';

import type { CanvasEdge } from '../../canvas';

const estMoitieCouple = (targetHandle: string | null | undefined) =>
  targetHandle === 'union-left' || targetHandle === 'union-right';

/** The lines the canvas draws now, set by the editor as it renders them. */
export class LignesCanevas {
  private liste: readonly CanvasEdge[] = [];
  private readonly index = new WeakMap<readonly CanvasEdge[], Map<string, CanvasEdge[]>>();

  montrer(liste: readonly CanvasEdge[]): void {
    this.liste = liste;
  }

  /** The first couple half of union `cible` other than line `id`, in list order. */
  autreMoitie(id: string, cible: string): CanvasEdge | undefined {
    let parUnion = this.index.get(this.liste);
    if (!parUnion) {
      parUnion = new Map();
      for (const ligne of this.liste) {
        if (!estMoitieCouple(ligne.targetHandle)) continue;
        const moities = parUnion.get(ligne.target);
        if (moities) moities.push(ligne);
        else parUnion.set(ligne.target, [ligne]);
      }
      this.index.set(this.liste, parUnion);
    }
    return parUnion.get(cible)?.find((ligne) => ligne.id !== id);
  }
}

// Its value never changes (the editor keeps one holder), so that providing
// it costs React no walk over the canvas for readers.
export const ContexteLignes = createContext<LignesCanevas | null>(null);

export const useLignesCanevas = () => useContext(ContexteLignes);
