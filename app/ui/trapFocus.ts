// Keeps keyboard focus inside a modal view while it is shown. Dialogs stack
// (a password prompt over another dialog): only the innermost one takes Tab
// and Escape, the ones beneath wait, paused, until it closes.
import { createFocusTrap } from 'focus-trap';
import { useEffect, type RefObject } from 'react';

/** Installs the trap on `container`; returns the removal step. */
export function trapFocus(container: HTMLElement, onEscape?: () => void): () => void {
  // Focusable by script only: it holds the focus when nothing inside can.
  if (!container.hasAttribute('tabindex')) container.setAttribute('tabindex', '-1');
  const trap = createFocusTrap(container, {
    // A control that took the focus as the view appeared keeps it. Over another
    // dialog, that one's trap has already pulled such a focus back to itself:
    // the control marked `data-focus-initial` then takes it.
    initialFocus: () =>
      document.activeElement instanceof HTMLElement && container.contains(document.activeElement)
        ? document.activeElement
        : (container.querySelector<HTMLElement>('[data-focus-initial]') ?? container),
    fallbackFocus: container,
    // The view closes itself on Escape; the trap goes when the view does.
    escapeDeactivates: () => {
      onEscape?.();
      return false;
    },
    // Clicks outside stay the page's own, as they always were.
    allowOutsideClick: true,
    delayInitialFocus: false,
    delayReturnFocus: false,
    returnFocusOnDeactivate: true,
  });
  trap.activate();
  return () => {
    trap.deactivate();
  };
}

/**
 * The trap on the view behind `ref` while `active`: a view that gives way to
 * another inside the same screen (the set-up card to its recovery-code
 * dialog) lets its trap go with it.
 */
export function useTrapFocus(ref: RefObject<HTMLElement | null>, onEscape?: () => void, active = true): void {
  useEffect(() => {
    if (!active || !ref.current) return undefined;
    return trapFocus(ref.current, onEscape);
  }, [ref, onEscape, active]);
}
