import { describe, expect, it } from 'vitest';

import { nomImage, tailleBitmap } from './image';

describe('nomImage', () => {
  const jour = new Date('2026-12-15T10:00:00Z');

  it.each([
    ['first and last name', false, 'Léa', 'Roux', 'genogramme-Léa-Roux-2026-12-15.png'],
    ['last name alone: no leading hyphen', false, '', 'Roux', 'genogramme-Roux-2026-12-15.png'],
    ['first name alone: no trailing hyphen', false, 'Léa', '', 'genogramme-Léa-2026-12-15.png'],
    ['no name', false, '', '', 'genogramme-sans-nom-2026-12-15.png'],
    ['names of spaces only', false, '  ', ' ', 'genogramme-sans-nom-2026-12-15.png'],
    ['an anonymity mode hides the names', true, 'Léa', 'Roux', 'genogramme-anonyme-2026-12-15.png'],
    ['path separators and reserved signs are left out', false, 'Lé/a', 'R:o*u?x', 'genogramme-Léa-Roux-2026-12-15.png'],
    ['a right-to-left override is left out', false, '\u202Egnp', 'Roux', 'genogramme-gnp-Roux-2026-12-15.png'],
    ['emoji and other scripts stay', false, 'Zoé 🌿', 'حداد', 'genogramme-Zoé 🌿-حداد-2026-12-15.png'],
  ])('%s', (_cas, anonymise, prenom, nom, attendu) => {
    expect(nomImage(anonymise, prenom, nom, jour)).toBe(attendu);
  });

  it('takes the UTC date, not the local one', () => {
    // 00:30 on 2 January in a time zone one hour east of UTC.
    expect(nomImage(false, 'Léa', 'Roux', new Date('2027-01-02T00:30:00+01:00'))).toBe(
      'genogramme-Léa-Roux-2027-01-01.png',
    );
  });
});

describe('tailleBitmap', () => {
  it.each([
    ['twice the document', [108, 144], { largeur: 216, hauteur: 288 }],
    ['twice, rounded', [100.4, 50.3], { largeur: 201, hauteur: 101 }],
    ['a side past the limit is brought to it', [20000, 1000], { largeur: 32767, hauteur: 1638 }],
    ['an area past the limit keeps its proportions', [15000, 15000], { largeur: 16384, hauteur: 16384 }],
    ['a reduced size is rounded down, within the area', [8608, 8800], { largeur: 16204, hauteur: 16565 }],
  ])('%s', (_cas, [largeur, hauteur], attendu) => {
    const taille = tailleBitmap(largeur!, hauteur!);
    expect(taille).toEqual(attendu);
    expect(taille.largeur * taille.hauteur).toBeLessThanOrEqual(16384 * 16384);
  });
});
