// Keeps keyboard focus inside a modal view while it is shown.
import { useEffect, type RefObject } from 'react';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => !el.hidden && !el.closest('[hidden], [aria-hidden="true"]'),
  );
}

/** Installs the trap on `container`; returns the removal step. */
export function trapFocus(container: HTMLElement, onEscape?: () => void): () => void {
  const previous = document.activeElement as HTMLElement | null;
  if (!container.contains(document.activeElement)) {
    if (!container.hasAttribute('tabindex')) container.setAttribute('tabindex', '-1');
    container.focus();
  }
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      if (onEscape) onEscape();
      return;
    }
    if (event.key !== 'Tab') return;
    event.preventDefault();
    const list = focusables(container);
    if (list.length === 0) {
      container.focus();
      return;
    }
    const index = list.indexOf(document.activeElement as HTMLElement);
    const step = event.shiftKey ? -1 : 1;
    const next = index < 0 ? (event.shiftKey ? list.length - 1 : 0) : (index + step + list.length) % list.length;
    list[next]!.focus();
  };
  window.addEventListener('keydown', onKey);
  return () => {
    window.removeEventListener('keydown', onKey);
    if (previous && previous.isConnected) previous.focus();
  };
}

export function useTrapFocus(ref: RefObject<HTMLElement | null>, onEscape?: () => void): void {
  useEffect(() => {
    if (!ref.current) return undefined;
    return trapFocus(ref.current, onEscape);
  }, [ref, onEscape]);
}
