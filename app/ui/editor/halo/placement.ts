// Where each part of the quick-add toolbar stands around the selected person.
// Each part has its own side (parents and siblings above, the actions bar
// above them, partner on the left, link on the right, child below). A part
// that would leave the canvas (a person in the top row once the view is
// fitted: the parts above would sit under the editor's top bar), or cover
// another person's symbol, a union point or a panel floating over the
// canvas, is slid along its side or moved to another one, past the parts
// already there. A pill over a couple's union point would take the click
// meant for it.
//
// Everything is in screen pixels, as the canvas's node toolbars place their
// content: offset from the person's box, and alignment along the side.

export type CoteHalo = 'top' | 'bottom' | 'left' | 'right';
export type AlignementHalo = 'start' | 'center' | 'end';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface PlacementPartie {
  side: CoteHalo;
  offset: number;
  align: AlignementHalo;
}

export interface PartieAPlacer {
  cle: string;
  /** The part's own size on screen. */
  taille: { width: number; height: number };
  /** Its side and its distance from the person's box when nothing is in the way. */
  cote: CoteHalo;
  ecart: number;
  /** The other sides it may move to, in order of preference. */
  replis: readonly CoteHalo[];
}

export interface EntreePlacement {
  /** The person's box. */
  personne: Rect;
  /** The visible canvas. */
  cadre: Rect;
  /** What a part must not cover: other symbols, union points, panels over the canvas. */
  obstacles: readonly Rect[];
  /** In the order they are placed: earlier parts keep the better places. */
  parties: readonly PartieAPlacer[];
  /** Extra distance above the person (a date label on two lines stands there). */
  hausse?: number;
}

// Between two parts stacked on one side, and the distance of a part moved to
// a side it does not own.
const ESPACE = 8;
const ECART_REPLI = 14;
const ALIGNEMENTS: readonly AlignementHalo[] = ['center', 'start', 'end'];
const FACTEUR: Readonly<Record<AlignementHalo, number>> = { start: 0, center: 0.5, end: 1 };

/** The part's box for a placement, as the canvas's node toolbar draws it. */
export function rectPartie(personne: Rect, taille: { width: number; height: number }, p: PlacementPartie): Rect {
  const a = FACTEUR[p.align];
  const { width, height } = taille;
  switch (p.side) {
    case 'top':
      return { x: personne.x + personne.width * a - width * a, y: personne.y - p.offset - height, width, height };
    case 'bottom':
      return {
        x: personne.x + personne.width * a - width * a,
        y: personne.y + personne.height + p.offset,
        width,
        height,
      };
    case 'left':
      return { x: personne.x - p.offset - width, y: personne.y + personne.height * a - height * a, width, height };
    case 'right':
      return {
        x: personne.x + personne.width + p.offset,
        y: personne.y + personne.height * a - height * a,
        width,
        height,
      };
  }
}

function croise(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

function dedans(a: Rect, cadre: Rect): boolean {
  return (
    a.x >= cadre.x &&
    a.y >= cadre.y &&
    a.x + a.width <= cadre.x + cadre.width &&
    a.y + a.height <= cadre.y + cadre.height
  );
}

const profondeur = (side: CoteHalo, taille: { width: number; height: number }) =>
  side === 'top' || side === 'bottom' ? taille.height : taille.width;

/** The placement of every part, by key. */
export function placerHalo(entree: EntreePlacement): Record<string, PlacementPartie> {
  const { personne, cadre, obstacles } = entree;
  const hausse = entree.hausse ?? 0;
  const places: Record<string, PlacementPartie> = {};
  const occupes: Rect[] = [];
  // How far from the person the next part on each side may stand.
  const libre: Record<CoteHalo, number> = { top: 0, bottom: 0, left: 0, right: 0 };

  for (const partie of entree.parties) {
    const candidats: PlacementPartie[] = [];
    for (const side of [partie.cote, ...partie.replis]) {
      const propre = side === partie.cote ? partie.ecart : ECART_REPLI + (side === 'top' ? hausse : 0);
      const offset = Math.max(propre, libre[side]);
      for (const align of ALIGNEMENTS) candidats.push({ side, offset, align });
    }
    const boite = (p: PlacementPartie) => rectPartie(personne, partie.taille, p);
    const libreDesParties = (p: PlacementPartie) => !occupes.some((r) => croise(r, boite(p)));
    const choisi =
      candidats.find(
        (p) => dedans(boite(p), cadre) && libreDesParties(p) && !obstacles.some((r) => croise(r, boite(p))),
      ) ??
      candidats.find((p) => dedans(boite(p), cadre) && libreDesParties(p)) ??
      candidats[0]!;
    places[partie.cle] = choisi;
    occupes.push(boite(choisi));
    libre[choisi.side] = Math.max(libre[choisi.side], choisi.offset + profondeur(choisi.side, partie.taille) + ESPACE);
  }
  return places;
}

/** Two placements alike: the view need not be drawn again. */
export function memesPlacements(
  a: Readonly<Record<string, PlacementPartie>> | null,
  b: Readonly<Record<string, PlacementPartie>>,
): boolean {
  if (a === null) return false;
  const cles = Object.keys(b);
  if (Object.keys(a).length !== cles.length) return false;
  return cles.every((cle) => {
    const x = a[cle];
    const y = b[cle]!;
    return x !== undefined && x.side === y.side && x.align === y.align && Math.abs(x.offset - y.offset) < 0.5;
  });
}
