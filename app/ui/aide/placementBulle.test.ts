import { describe, expect, it } from 'vitest';

import { placerBulle, type Rectangle } from './placementBulle';

const fenetre = { width: 1280, height: 800 };
const cible = (left: number, top: number, width = 100, height = 40): Rectangle => ({ left, top, width, height });

describe('placerBulle', () => {
  it.each<[string, Rectangle | null, { width: number; height: number }, ReturnType<typeof placerBulle>]>([
    // 800 − 140 = 660 below: under the target, 12 pixels apart, centred on it.
    ['room below', cible(600, 100), fenetre, { left: 480, width: 340, top: 152 }],
    // Exactly 190 left below is not more than 190: above, its top 190 over the target's.
    ['190 below is not enough', cible(600, 570), fenetre, { left: 480, width: 340, top: 380 }],
    ['no room below, high target', cible(600, 700, 100, 60), fenetre, { left: 480, width: 340, top: 510 }],
    // A target filling the window: above it, held 12 pixels from the top.
    ['no room either way', cible(0, 60, 1280, 740), fenetre, { left: 470, width: 340, top: 12 }],
    ['near the left edge', cible(0, 100, 40, 40), fenetre, { left: 12, width: 340, top: 152 }],
    ['near the right edge', cible(1250, 100, 30, 40), fenetre, { left: 928, width: 340, top: 152 }],
    ['narrow window', cible(100, 100), { width: 300, height: 800 }, { left: 12, width: 276, top: 152 }],
    ['no target', null, fenetre, { left: 470, width: 340, bottom: 24 }],
    ['no target, narrow window', null, { width: 300, height: 600 }, { left: 12, width: 276, bottom: 24 }],
  ])('%s', (_cas, rect, taille, attendu) => {
    expect(placerBulle(rect, taille)).toEqual(attendu);
  });
});
