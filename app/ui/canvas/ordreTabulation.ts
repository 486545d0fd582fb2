// The canvas draws its edges beneath its nodes, so the page holds every edge
// before any node and Tab would walk the lines first. A reader meets the
// persons first: Tab and Shift+Tab go through the focusable nodes, then the
// focusable edges, and leave the canvas from either end as the page would.

import { useEffect, type RefObject } from 'react';

const FOCUSABLE_NODES = '.react-flow__node[tabindex="0"]';
const FOCUSABLE_EDGES = '.react-flow__edge[tabindex="0"]';

/** The canvas's focus stops in the order Tab visits them. */
export function ordreTabulation(root: ParentNode): HTMLElement[] {
  return [
    ...root.querySelectorAll<HTMLElement>(FOCUSABLE_NODES),
    ...root.querySelectorAll<Element>(FOCUSABLE_EDGES),
  ] as HTMLElement[];
}

function premierEtDernierDansLaPage(stops: readonly HTMLElement[]): [HTMLElement, HTMLElement] {
  let premier = stops[0]!;
  let dernier = stops[0]!;
  for (const stop of stops) {
    if (premier.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_PRECEDING) premier = stop;
    if (dernier.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING) dernier = stop;
  }
  return [premier, dernier];
}

/** Applies that order inside the element `ref` holds (the canvas). */
export function useOrdreTabulation(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const root = ref.current;
    if (!root) return;
    // Set by a Tab press, read by the focus move it causes.
    let sens: 'avant' | 'arriere' | null = null;

    const surTouche = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || event.ctrlKey || event.metaKey || event.altKey) return;
      sens = event.shiftKey ? 'arriere' : 'avant';
      if (event.defaultPrevented) return;
      const stops = ordreTabulation(root);
      const ici = stops.indexOf(event.target as HTMLElement);
      if (ici < 0) return;
      const suivant = ici + (sens === 'avant' ? 1 : -1);
      if (suivant >= 0 && suivant < stops.length) {
        event.preventDefault();
        stops[suivant]!.focus();
        return;
      }
      // Leaving: the browser's own move starts from the stop that ends the
      // canvas on that side of the page.
      const [premier, dernier] = premierEtDernierDansLaPage(stops);
      const depart = sens === 'avant' ? dernier : premier;
      if (depart !== event.target) depart.focus({ preventScroll: true });
    };
    const finTouche = () => {
      sens = null;
    };
    const surFocus = (event: FocusEvent) => {
      const venu = sens;
      sens = null;
      if (venu === null) return;
      const stops = ordreTabulation(root);
      const arrivee = event.target as HTMLElement;
      if (!stops.includes(arrivee) || stops.includes(event.relatedTarget as HTMLElement)) return;
      // Entering from outside: the browser picked the first (last) stop in
      // page order; the order above starts (ends) elsewhere.
      const [premier, dernier] = premierEtDernierDansLaPage(stops);
      if (venu === 'avant' && arrivee === premier && arrivee !== stops[0]) stops[0]!.focus();
      if (venu === 'arriere' && arrivee === dernier && arrivee !== stops.at(-1)) stops.at(-1)!.focus();
    };
    window.addEventListener('keydown', surTouche, true);
    window.addEventListener('keyup', finTouche, true);
    root.addEventListener('focusin', surFocus);
    return () => {
      window.removeEventListener('keydown', surTouche, true);
      window.removeEventListener('keyup', finTouche, true);
      root.removeEventListener('focusin', surFocus);
    };
  }, [ref]);
}
