import { describe, expect, it } from 'vitest';

import { placerHalo, rectPartie, type PartieAPlacer, type Rect } from './placement';

// A person's box of 80 × 95 in a canvas of 1000 × 700, its parts at the
// sizes the editor draws them.
const CADRE: Rect = Object.freeze({ x: 0, y: 60, width: 1000, height: 700 });
const pilule = { width: 110, height: 25 };
const PARTIES: readonly PartieAPlacer[] = Object.freeze([
  { cle: 'enfant', taille: pilule, cote: 'bottom', ecart: 14, replis: ['top'] },
  { cle: 'conjoint', taille: pilule, cote: 'left', ecart: 14, replis: ['right', 'bottom', 'top'] },
  { cle: 'lien', taille: { width: 70, height: 25 }, cote: 'right', ecart: 14, replis: ['left', 'bottom', 'top'] },
  { cle: 'haut', taille: { width: 150, height: 25 }, cote: 'top', ecart: 14, replis: ['bottom'] },
  { cle: 'actions', taille: { width: 200, height: 36 }, cote: 'top', ecart: 52, replis: ['bottom'] },
]);
const personneA = (x: number, y: number): Rect => ({ x, y, width: 80, height: 95 });

function boites(personne: Rect, obstacles: Rect[] = []) {
  const places = placerHalo({ personne, cadre: CADRE, obstacles, parties: PARTIES });
  return { places, boites: PARTIES.map((p) => ({ cle: p.cle, r: rectPartie(personne, p.taille, places[p.cle]!) })) };
}

const croise = (a: Rect, b: Rect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const dedans = (a: Rect) =>
  a.x >= CADRE.x &&
  a.y >= CADRE.y &&
  a.x + a.width <= CADRE.x + CADRE.width &&
  a.y + a.height <= CADRE.y + CADRE.height;

describe('where the quick-add toolbar stands', () => {
  it('keeps every part on its own side when nothing is in the way', () => {
    const { places } = boites(personneA(460, 330));
    expect(places).toEqual({
      enfant: { side: 'bottom', offset: 14, align: 'center' },
      conjoint: { side: 'left', offset: 14, align: 'center' },
      lien: { side: 'right', offset: 14, align: 'center' },
      haut: { side: 'top', offset: 14, align: 'center' },
      actions: { side: 'top', offset: 52, align: 'center' },
    });
  });

  it.each([
    ['the top row, under the top bar', personneA(460, 70)],
    ['the bottom row', personneA(460, 640)],
    ['the left edge', personneA(5, 330)],
    ['the right edge', personneA(915, 330)],
    ['a corner', personneA(5, 70)],
  ])('keeps every part inside the canvas and apart from the others for a person at %s', (_, personne) => {
    const { boites: parts } = boites(personne);
    for (const { cle, r } of parts) {
      expect(dedans(r), cle).toBe(true);
      expect(croise(r, personne), cle).toBe(false);
    }
    for (const a of parts)
      for (const b of parts) if (a !== b) expect(croise(a.r, b.r), `${a.cle} / ${b.cle}`).toBe(false);
  });

  it('moves the parts above a person of the top row below it, past the child pill', () => {
    const personne = personneA(460, 70);
    const { places } = boites(personne);
    expect(places.enfant).toMatchObject({ side: 'bottom', offset: 14 });
    expect(places.haut).toMatchObject({ side: 'bottom', offset: 14 + 25 + 8 });
    expect(places.actions).toMatchObject({ side: 'bottom', offset: 14 + 25 + 8 + 25 + 8 });
  });

  it("never covers a union point or another person's symbol", () => {
    const personne = personneA(460, 330);
    // The couple's union point on the left, at the height of the partner pill,
    // and the partner's symbol beyond it; a brother's symbol on the right.
    const pointUnion = { x: 400, y: 362, width: 18, height: 18 };
    const partenaire = { x: 300, y: 330, width: 60, height: 60 };
    const frere = { x: 570, y: 330, width: 60, height: 60 };
    const obstacles = [pointUnion, partenaire, frere];
    const { boites: parts } = boites(personne, obstacles);
    for (const { cle, r } of parts) {
      for (const obstacle of obstacles) expect(croise(r, obstacle), cle).toBe(false);
      expect(dedans(r), cle).toBe(true);
    }
  });
});
