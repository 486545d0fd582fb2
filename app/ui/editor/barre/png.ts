// A PNG writer for the genogram picture, fed band by band. The picture is
// mostly white and holds long runs of equal pixels, so it is written for that:
// RGB (the picture is drawn over white, its alpha is always full), each row
// filtered "Up" when it repeats the row above and "Sub" otherwise, which turns
// both kinds of repetition into runs of zero bytes, and the zlib stream made
// of fixed-code deflate in which a run of zeros is a chain of back-references.
// A run costs a few operations whatever its length, so the time goes with the
// drawing, not with the picture's area; a general-purpose compressor reads
// every one of the hundred million bytes (seconds for a large family).

/** Where red is in each pixel's four bytes: first, or third after blue and green. */
export type OrdreCanaux = 'rgb' | 'bgr';

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const ADLER_MOD = 65521;
const ADLER_REDUIRE = 2 ** 50;
const FILTRE_SUB = 1;
const FILTRE_UP = 2;
// RGBA 0, 0, 0, 255 read as one signed little-endian number.
const NOIR_OPAQUE = -16777216;

const TABLE_CRC = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n += 1) {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(octets: Uint8Array, crc: number): number {
  let c = crc;
  for (let i = 0; i < octets.length; i += 1) c = TABLE_CRC[(c ^ octets[i]!) & 0xff]! ^ (c >>> 8);
  return c;
}

/** A chunk: length, type, data and the CRC of type and data. */
function bloc(type: string, donnees: Uint8Array): Uint8Array {
  const sortie = new Uint8Array(donnees.length + 12);
  const vue = new DataView(sortie.buffer);
  vue.setUint32(0, donnees.length);
  for (let i = 0; i < 4; i += 1) sortie[4 + i] = type.charCodeAt(i);
  sortie.set(donnees, 8);
  vue.setUint32(donnees.length + 8, (crc32(sortie.subarray(4, donnees.length + 8), 0xffffffff) ^ 0xffffffff) >>> 0);
  return sortie;
}

const inverser = (code: number, longueur: number) => {
  let r = 0;
  for (let i = 0; i < longueur; i += 1) r |= ((code >> i) & 1) << (longueur - 1 - i);
  return r;
};

// The fixed deflate codes, bit-reversed as the stream writes them (first bit lowest).
const CODE_LITTERAL = new Uint16Array(256);
const LONGUEUR_LITTERAL = new Uint8Array(256);
for (let v = 0; v < 256; v += 1) {
  const [code, longueur] = v < 144 ? [0x30 + v, 8] : [0x190 + v - 144, 9];
  CODE_LITTERAL[v] = inverser(code, longueur);
  LONGUEUR_LITTERAL[v] = longueur;
}
const codeLongueur = (symbole: number) =>
  symbole < 280 ? { code: inverser(symbole - 256, 7), bits: 7 } : { code: inverser(0xc0 + symbole - 280, 8), bits: 8 };
const BASES = [
  3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258,
];
const EXTRAS = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
// A back-reference of `n` bytes (3 to 258) at distance 1 (distance code 0: five zero bits), as one write.
const CODE_REPRISE = new Uint32Array(259);
const BITS_REPRISE = new Uint8Array(259);
for (let n = 3; n <= 258; n += 1) {
  let i = BASES.length - 1;
  while (BASES[i]! > n) i -= 1;
  const { code, bits } = codeLongueur(257 + i);
  CODE_REPRISE[n] = code | ((n - BASES[i]!) << bits);
  BITS_REPRISE[n] = bits + EXTRAS[i]! + 5;
}
const REPRISE_MAX = 258;

/**
 * Writes a `largeur` × `hauteur` picture from RGBA rows given top to bottom
 * (`ajouter`), as the PNG file's successive parts; `terminer` gives the last
 * ones once every row has been given.
 */
export class EncodeurPng {
  private readonly precedente: Int32Array;
  private lignesRecues = 0;
  // Pending bits, lowest first, and the bytes completed since the last part.
  private bits = 0;
  private nbBits = 0;
  private sortie: Uint8Array;
  private taille = 0;
  // Zero bytes read but not written yet; whether the last byte written is zero.
  private zeros = 0;
  private dernierNul = false;
  private s1 = 1;
  private s2 = 0;

  constructor(
    readonly largeur: number,
    readonly hauteur: number,
  ) {
    if (!Number.isInteger(largeur) || !Number.isInteger(hauteur) || largeur < 1 || hauteur < 1) {
      throw new RangeError(`no PNG of ${largeur} × ${hauteur}`);
    }
    this.precedente = new Int32Array(largeur);
    this.sortie = new Uint8Array(1 << 16);
  }

  /** The signature and the header chunk, then the zlib stream's start. */
  debut(): Uint8Array[] {
    const entete = new Uint8Array(13);
    const vue = new DataView(entete.buffer);
    vue.setUint32(0, this.largeur);
    vue.setUint32(4, this.hauteur);
    entete.set([8, 2, 0, 0, 0], 8); // 8 bits per sample, RGB, deflate, standard filters, not interlaced
    // zlib header (deflate, 32 KiB window, no dictionary), then a fixed-code block that stays open.
    this.octet(0x78);
    this.octet(0x01);
    this.ecrire(0b010, 3);
    return [Uint8Array.from(SIGNATURE), bloc('IHDR', entete)];
  }

  /**
   * The next `lignes` rows, from `pixels` (4 bytes a pixel, rows `largeur`
   * pixels apart, red first, or blue first when `ordre` is `bgr`: the order a
   * canvas keeps them in, copied without conversion); the data chunk they
   * complete. The fourth byte is never read as a colour.
   */
  ajouter(rgba: Uint8Array, lignes: number, ordre: OrdreCanaux = 'rgb'): Uint8Array[] {
    if (lignes < 0 || this.lignesRecues + lignes > this.hauteur || rgba.length < lignes * this.largeur * 4) {
      throw new RangeError('rows beyond the picture or the buffer');
    }
    // Signed, the pixels stay small integers for the engine running this (no boxed numbers).
    const pixels = new Int32Array(rgba.buffer, rgba.byteOffset, lignes * this.largeur);
    const largeur = this.largeur;
    const rouge = ordre === 'bgr' ? 16 : 0;
    const bleu = 16 - rouge;
    for (let y = 0; y < lignes; y += 1) {
      const debut = y * largeur;
      const ligne = pixels.subarray(debut, debut + largeur);
      const dessus = y > 0 ? pixels.subarray(debut - largeur, debut) : this.precedente;
      if (this.lignesRecues + y > 0 && memesCouleurs(ligne, dessus)) {
        this.litteral(FILTRE_UP);
        this.zeros += largeur * 3;
        continue;
      }
      this.litteral(FILTRE_SUB);
      // Left of the first pixel the filter counts zeros: opaque black. Pixels
      // are compared whole; two that differ only in alpha (never, drawn over
      // white) give zero differences, which is still right.
      let avant = NOIR_OPAQUE;
      let x = 0;
      while (x < largeur) {
        const debutSuite = x;
        while (x < largeur && ligne[x] === avant) x += 1;
        this.zeros += (x - debutSuite) * 3;
        if (x === largeur) break;
        const p = ligne[x]!;
        this.difference(((p >>> rouge) & 0xff) - ((avant >>> rouge) & 0xff));
        this.difference(((p >>> 8) & 0xff) - ((avant >>> 8) & 0xff));
        this.difference(((p >>> bleu) & 0xff) - ((avant >>> bleu) & 0xff));
        avant = p;
        x += 1;
      }
    }
    if (lignes > 0) this.precedente.set(pixels.subarray((lignes - 1) * largeur, lignes * largeur));
    this.lignesRecues += lignes;
    return this.partie();
  }

  /** The stream's end, its checksum and the end chunk. */
  terminer(): Uint8Array[] {
    if (this.lignesRecues !== this.hauteur) throw new RangeError(`${this.lignesRecues} rows of ${this.hauteur} given`);
    this.viderZeros();
    // End of the open block, then an empty last block.
    this.ecrire(0, 7);
    this.ecrire(0b011, 3);
    this.ecrire(0, 7);
    if (this.nbBits > 0) this.ecrire(0, 8 - this.nbBits);
    this.reduireAdler();
    const adler = ((this.s2 << 16) | this.s1) >>> 0;
    for (const decalage of [24, 16, 8, 0]) this.octet((adler >>> decalage) & 0xff);
    return [...this.partie(), bloc('IEND', new Uint8Array(0))];
  }

  private partie(): Uint8Array[] {
    if (this.taille === 0) return [];
    const donnees = this.sortie.slice(0, this.taille);
    this.taille = 0;
    return [bloc('IDAT', donnees)];
  }

  private difference(d: number): void {
    if (d === 0) this.zeros += 1;
    else this.litteral(d & 0xff);
  }

  private litteral(octet: number): void {
    this.viderZeros();
    this.ecrire(CODE_LITTERAL[octet]!, LONGUEUR_LITTERAL[octet]!);
    // The sums stay exact far beyond a modulus a byte (reduced before they could lose a unit).
    this.s1 += octet;
    this.s2 += this.s1;
    if (this.s2 > ADLER_REDUIRE) this.reduireAdler();
    this.dernierNul = octet === 0;
  }

  private viderZeros(): void {
    let n = this.zeros;
    if (n === 0) return;
    this.zeros = 0;
    // Each zero adds nothing to the first sum and the first sum to the second.
    this.reduireAdler();
    this.s2 = (this.s2 + (n % ADLER_MOD) * this.s1) % ADLER_MOD;
    // A back-reference repeats the byte before: one zero is written first.
    if (!this.dernierNul) {
      this.ecrire(CODE_LITTERAL[0]!, LONGUEUR_LITTERAL[0]!);
      this.dernierNul = true;
      n -= 1;
    }
    while (n >= REPRISE_MAX + 3) {
      this.ecrire(CODE_REPRISE[REPRISE_MAX]!, BITS_REPRISE[REPRISE_MAX]!);
      n -= REPRISE_MAX;
    }
    // What is left (up to 260) as one or two references, or literals under 3.
    if (n > REPRISE_MAX) {
      this.ecrire(CODE_REPRISE[n - 3]!, BITS_REPRISE[n - 3]!);
      n = 3;
    }
    if (n >= 3) this.ecrire(CODE_REPRISE[n]!, BITS_REPRISE[n]!);
    else for (; n > 0; n -= 1) this.ecrire(CODE_LITTERAL[0]!, LONGUEUR_LITTERAL[0]!);
  }

  private reduireAdler(): void {
    this.s1 %= ADLER_MOD;
    this.s2 %= ADLER_MOD;
  }

  private ecrire(valeur: number, nombre: number): void {
    this.bits |= valeur << this.nbBits;
    this.nbBits += nombre;
    while (this.nbBits >= 8) {
      this.octet(this.bits & 0xff);
      this.bits >>>= 8;
      this.nbBits -= 8;
    }
  }

  private octet(valeur: number): void {
    if (this.taille === this.sortie.length) {
      const plus = new Uint8Array(this.sortie.length * 2);
      plus.set(this.sortie);
      this.sortie = plus;
    }
    this.sortie[this.taille] = valeur;
    this.taille += 1;
  }
}

function memesCouleurs(a: Int32Array, b: Int32Array): boolean {
  for (let x = 0; x < a.length; x += 1) if (a[x] !== b[x]) return false;
  return true;
}
