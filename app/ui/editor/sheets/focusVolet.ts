// A side panel opened from the keyboard takes the focus, and gives it back
// when it closes: otherwise the focus falls to the page as the control that
// opened it, or the panel itself, leaves the page.
import { useEffect, useRef, type RefObject } from 'react';

import { focusPerdu, rattraperFocus } from '../focusCanevas';

let auClavier = false;
let dernierFocus: HTMLElement | null = null;

// How the user last acted (keys or pointer), and what last held the focus,
// followed from the start: the key that opens a panel comes before it.
if (typeof window !== 'undefined') {
  window.addEventListener('keydown', () => (auClavier = true), true);
  window.addEventListener('pointerdown', () => (auClavier = false), true);
  window.addEventListener(
    'focusin',
    (event) => {
      if (event.target instanceof HTMLElement) dernierFocus = event.target;
    },
    true,
  );
}

// A field first: the header's first button may be the panel's delete button.
const CHAMPS = 'input:not([type="hidden"]):not([type="checkbox"]):not([type="radio"]), select, textarea';
const CONTROLES = 'input:not([type="hidden"]), select, textarea, button';

/**
 * While the panel in `ref` is shown: when it opens after a key press, its
 * first control takes the focus; when it goes with the focus inside it (or
 * lost to the page), the control that opened it takes the focus back or,
 * when that one is gone too, what `repli` gives.
 */
export function useFocusVolet(ref: RefObject<HTMLElement | null>, repli: () => HTMLElement | null | undefined): void {
  const repliRef = useRef(repli);
  useEffect(() => {
    repliRef.current = repli;
  });
  useEffect(() => {
    const volet = ref.current;
    if (!volet) return;
    const ouvreur = dernierFocus !== null && !volet.contains(dernierFocus) ? dernierFocus : null;
    if (auClavier && !volet.contains(document.activeElement)) {
      (volet.querySelector<HTMLElement>(CHAMPS) ?? volet.querySelector<HTMLElement>(CONTROLES))?.focus({
        preventScroll: true,
      });
    }
    return () => {
      if (!focusPerdu() && !volet.contains(document.activeElement)) return;
      // After the commit that removes the panel, so that what replaces it is drawn.
      rattraperFocus(() => (ouvreur?.isConnected ? ouvreur : repliRef.current()));
    };
  }, [ref]);
}
