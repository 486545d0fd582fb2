// Where the focus goes when what held it leaves the page with an edit (a
// deleted person or line, a closed panel): onto the canvas, never the page.

/** The canvas's first person or line that takes the focus, else the canvas area itself. */
export function premierArretCanevas(): HTMLElement | null {
  const zone = document.querySelector<HTMLElement>('.editeur-canevas');
  return (
    zone?.querySelector<HTMLElement>('.react-flow__node[tabindex="0"], .react-flow__edge[tabindex="0"]') ?? zone ?? null
  );
}

/** Whether the focus fell to the page: on its body, or on an element no longer in it. */
export const focusPerdu = () => {
  const ici = document.activeElement;
  return ici === null || ici === document.body || !ici.isConnected;
};

/** Once the change is drawn, gives the focus to `cible` (or the canvas) if it fell to the page. */
export function rattraperFocus(cible: () => HTMLElement | null | undefined = premierArretCanevas): void {
  requestAnimationFrame(() => {
    if (focusPerdu()) (cible() ?? premierArretCanevas())?.focus({ preventScroll: true });
  });
}
