// Browser journeys and the editor benchmark drive the editor through its
// operations, whose controls (toolbar, sheets) are not all in the page. The
// handle is set in the development server and the benchmark build only: in a
// production build the condition is false at compile time and the code goes.
import { dessin } from '../../engine';
import type { ControleurEditeur } from './controleur';

export interface CrochetEditeur {
  controleur: ControleurEditeur;
  /** The engine's drawing calls, which a benchmark may count. */
  dessin: typeof dessin;
}

declare global {
  interface Window {
    editeurEssai?: CrochetEditeur;
  }
}

/** Exposes the open editor to journeys; answers how to take it back. */
export function exposerPourEssais(controleur: ControleurEditeur): () => void {
  if (!(import.meta.env.DEV || import.meta.env.MODE === 'mesure')) return () => {};
  window.editeurEssai = { controleur, dessin };
  return () => {
    if (window.editeurEssai?.controleur === controleur) delete window.editeurEssai;
  };
}
