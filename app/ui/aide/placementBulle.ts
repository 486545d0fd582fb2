// Where the tour's bubble goes, from the highlighted target's rectangle and
// the window's size (CSS pixels, relative to the window).

/** The bubble's widest, its room kept for it below or above the target, and the margins. */
export const LARGEUR_BULLE = 340;
export const PLACE_BULLE = 190;
export const ECART_BULLE = 12;
export const MARGE_FENETRE = 12;
/** Without a target the bubble rests this far above the window's bottom. */
export const BAS_SANS_CIBLE = 24;

export interface Rectangle {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface PlacementBulle {
  left: number;
  width: number;
  /** Set when placed against a target. */
  top?: number;
  /** Set when there is no target: distance from the window's bottom. */
  bottom?: number;
}

export function placerBulle(cible: Rectangle | null, fenetre: { width: number; height: number }): PlacementBulle {
  const width = Math.min(LARGEUR_BULLE, fenetre.width - 2 * MARGE_FENETRE);
  if (cible === null) return { left: (fenetre.width - width) / 2, width, bottom: BAS_SANS_CIBLE };
  const basCible = cible.top + cible.height;
  const top =
    fenetre.height - basCible > PLACE_BULLE ? basCible + ECART_BULLE : Math.max(MARGE_FENETRE, cible.top - PLACE_BULLE);
  const centre = cible.left + cible.width / 2;
  const left = Math.min(Math.max(centre - width / 2, MARGE_FENETRE), fenetre.width - MARGE_FENETRE - width);
  return { left, width, top };
}
