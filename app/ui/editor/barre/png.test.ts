import { crc32, inflateSync } from 'node:zlib';

import { describe, expect, it } from 'vitest';

import { EncodeurPng, type OrdreCanaux } from './png';

/** Reads a PNG back with Node's own zlib: chunk CRCs, header, and every pixel as RGB. */
function lirePng(octets: Uint8Array): { largeur: number; hauteur: number; rgb: Uint8Array; filtres: number[] } {
  const png = Buffer.from(octets);
  expect([...png.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const types: string[] = [];
  const donnees: Buffer[] = [];
  let entete: Buffer | null = null;
  for (let i = 8; i < png.length;) {
    const longueur = png.readUInt32BE(i);
    const type = png.toString('latin1', i + 4, i + 8);
    expect(png.readUInt32BE(i + 8 + longueur), `CRC of ${type}`).toBe(crc32(png.subarray(i + 4, i + 8 + longueur)));
    types.push(type);
    if (type === 'IHDR') entete = png.subarray(i + 8, i + 8 + longueur);
    if (type === 'IDAT') donnees.push(png.subarray(i + 8, i + 8 + longueur));
    i += 12 + longueur;
  }
  expect(types[0]).toBe('IHDR');
  expect(types.at(-1)).toBe('IEND');
  const largeur = entete!.readUInt32BE(0);
  const hauteur = entete!.readUInt32BE(4);
  expect([...entete!.subarray(8)]).toEqual([8, 2, 0, 0, 0]);
  // inflateSync checks the stream's Adler-32 too.
  const brut = inflateSync(Buffer.concat(donnees));
  const ligne = largeur * 3;
  expect(brut.length).toBe(hauteur * (ligne + 1));
  const rgb = new Uint8Array(hauteur * ligne);
  const filtres: number[] = [];
  for (let y = 0; y < hauteur; y += 1) {
    const filtre = brut[y * (ligne + 1)]!;
    filtres.push(filtre);
    for (let x = 0; x < ligne; x += 1) {
      const octet = brut[y * (ligne + 1) + 1 + x]!;
      const gauche = x >= 3 ? rgb[y * ligne + x - 3]! : 0;
      const dessus = y > 0 ? rgb[(y - 1) * ligne + x]! : 0;
      rgb[y * ligne + x] = (octet + (filtre === 1 ? gauche : filtre === 2 ? dessus : 0)) & 0xff;
    }
  }
  return { largeur, hauteur, rgb, filtres };
}

/** Encodes `rgba` given in bands of `bande` rows. */
function encoder(
  largeur: number,
  hauteur: number,
  rgba: Uint8Array,
  bande: number,
  ordre: OrdreCanaux = 'rgb',
): Uint8Array {
  const encodeur = new EncodeurPng(largeur, hauteur);
  const parties = encodeur.debut();
  for (let y = 0; y < hauteur; y += bande) {
    const lignes = Math.min(bande, hauteur - y);
    // A band of its own, as a worker receives it.
    parties.push(...encodeur.ajouter(rgba.slice(y * largeur * 4, (y + lignes) * largeur * 4), lignes, ordre));
  }
  parties.push(...encodeur.terminer());
  return Buffer.concat(parties);
}

const sansAlpha = (rgba: Uint8Array) => rgba.filter((_, i) => i % 4 !== 3);

/** A white picture with what the genogram's drawings hold: lines, grey edges, colours, black. */
function dessin(largeur: number, hauteur: number, graine: number): Uint8Array {
  const rgba = new Uint8Array(largeur * hauteur * 4).fill(255);
  let etat = graine;
  const hasard = () => {
    etat = (etat * 1103515245 + 12345) % 2147483648;
    return etat / 2147483648;
  };
  const poser = (x: number, y: number, r: number, g: number, b: number) => {
    if (x < largeur) rgba.set([r, g, b, 255], (y * largeur + x) * 4);
  };
  // A horizontal line over a whole row, a vertical one across every row, black in the first column.
  for (let x = 0; x < largeur; x += 1) poser(x, 2, 51, 65, 79);
  for (let y = 0; y < hauteur; y += 1) poser(7, y, 0, 0, 0);
  poser(0, 5, 0, 0, 0);
  // Scattered anti-aliased dots and runs of one colour of every length.
  for (let i = 0; i < largeur * hauteur * 0.05; i += 1) {
    const v = Math.floor(hasard() * 256);
    poser(Math.floor(hasard() * largeur), Math.floor(hasard() * hauteur), v, 255 - v, (v * 7) & 0xff);
  }
  for (let n = 1; n < 300 && n < largeur; n += 37) {
    const y = 9 + (n % (hauteur - 9));
    for (let x = 0; x < n; x += 1) poser(x, y, 196, 107, 107);
  }
  return rgba;
}

describe('EncodeurPng', () => {
  it.each([
    ['white with a few drawings, in bands', 300, 40, 7, 11],
    ['a single band', 300, 40, 7, 40],
    ['one row at a time', 300, 40, 3, 1],
    ['one pixel wide', 1, 30, 5, 4],
    ['wider than a back-reference run (258 bytes)', 1000, 12, 9, 5],
  ])('%s: the pixels read back as given', (_cas, largeur, hauteur, graine, bande) => {
    const rgba = dessin(largeur, hauteur, graine);
    const lu = lirePng(encoder(largeur, hauteur, rgba, bande));
    expect([lu.largeur, lu.hauteur]).toEqual([largeur, hauteur]);
    expect(Buffer.from(lu.rgb).equals(Buffer.from(sansAlpha(rgba)))).toBe(true);
  });

  it('reads pixels kept blue first, whatever their fourth byte, as the same colours', () => {
    const [largeur, hauteur] = [300, 40];
    const rgba = dessin(largeur, hauteur, 13);
    const bgrx = rgba.map((octet, i) =>
      i % 4 === 0 ? rgba[i + 2]! : i % 4 === 2 ? rgba[i - 2]! : i % 4 === 3 ? i % 7 : octet,
    );
    const lu = lirePng(encoder(largeur, hauteur, bgrx, 11, 'bgr'));
    expect(Buffer.from(lu.rgb).equals(Buffer.from(sansAlpha(rgba)))).toBe(true);
  });

  it('writes a repeated row as a reference to the one above, across bands too', () => {
    const largeur = 64;
    const rgba = new Uint8Array(largeur * 6 * 4).fill(255);
    rgba.set([10, 20, 30, 255], (3 * largeur + 5) * 4);
    const { filtres } = lirePng(encoder(largeur, 6, rgba, 2));
    // Rows 1, 2 (first of the second band) and 5 repeat the row above; 3 and 4 differ.
    expect(filtres).toEqual([1, 2, 2, 1, 1, 2]);
  });

  it('runs of zeros of every length near the back-reference limits read back', () => {
    // A white row is 3 × width zero bytes after its first pixel: widths around 258 / 3 and 516 / 3.
    for (const largeur of [85, 86, 87, 88, 171, 172, 173, 174]) {
      const rgba = new Uint8Array(largeur * 3 * 4).fill(255);
      rgba.set([1, 2, 3, 255], (largeur + largeur - 1) * 4);
      expect(Buffer.from(lirePng(encoder(largeur, 3, rgba, 3)).rgb).equals(Buffer.from(sansAlpha(rgba)))).toBe(true);
    }
  });

  it('refuses rows beyond the picture and an end before every row', () => {
    const encodeur = new EncodeurPng(4, 2);
    encodeur.debut();
    expect(() => encodeur.ajouter(new Uint8Array(4 * 3 * 4), 3)).toThrow(RangeError);
    encodeur.ajouter(new Uint8Array(4 * 4), 1);
    expect(() => encodeur.terminer()).toThrow(RangeError);
  });
});
