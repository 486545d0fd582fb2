// The genogram as a PNG picture: the SVG document of what the canvas shows,
// with its legend (and the anonymity notice under a mode), drawn at twice its
// size over white and handed to the user as a file.
import { composerSvg, type DocumentSvg, type VueLien, type VueNoeud } from '../../../engine';
import { saveFile } from '../../../platform/download';
import { traduire } from '../../messages';
import { jourUtc } from '../views/memo';
import { encodageDirect, encodageEnTache, type EncodagePng } from './encodagePng';
import type { OrdreCanaux } from './png';

export interface DemandeImage {
  /** The displayed lists (household frames are left to the composer to redraw). */
  nodes: readonly VueNoeud[];
  edges: readonly VueLien[];
  anonymise: boolean;
  evenements: boolean;
}

/** What the picture is drawn from; null when no person is shown. `today` is the local day, "YYYY-MM-DD". */
export function documentImage(demande: DemandeImage, today: string): DocumentSvg | null {
  const nodes = demande.nodes.filter((noeud) => noeud.type !== 'household');
  if (!nodes.some((noeud) => noeud.type === 'genogram')) return null;
  return composerSvg(
    { nodes, edges: demande.edges },
    {
      legende: true,
      evenements: demande.evenements,
      ...(demande.anonymise ? { mention: traduire('notation.mentionAnonyme') } : {}),
    },
    today,
  );
}

// Taken out of a name used in a file name: control and format characters
// (a right-to-left override would show the name backwards) and what file
// systems refuse.
const HORS_NOM_FICHIER = /[\p{Cc}\p{Cf}\p{Cs}\uFFFE\uFFFF/\\:*?"<>|]/gu;

/**
 * `genogramme-` + the name part + `-` + the UTC date + `.png`. The name part
 * is `anonyme` under an anonymity mode, otherwise first name, hyphen, last
 * name (a hyphen left at either end removed), or `sans-nom`.
 */
export function nomImage(anonymise: boolean, prenom: string, nom: string, maintenant: Date): string {
  const propre = (texte: string) => texte.replace(HORS_NOM_FICHIER, '').trim();
  const partie = anonymise ? 'anonyme' : `${propre(prenom)}-${propre(nom)}`.replace(/^-|-$/g, '') || 'sans-nom';
  return `genogramme-${partie}-${jourUtc(maintenant)}.png`;
}

// The largest bitmap the web views draw into: an area of 16384² pixels
// (beyond it a canvas stays blank and gives no PNG), and a side of 32767
// pixels, the most a Cairo image surface holds in the desktop shell.
const COTE_MAX = 32767;
const AIRE_MAX = 16384 * 16384;

/**
 * The bitmap's size: twice the document's, or, for a genogram too large for
 * that, the largest size of the same proportions a canvas can hold.
 */
export function tailleBitmap(largeur: number, hauteur: number): { largeur: number; hauteur: number } {
  const echelle = Math.min(2, COTE_MAX / largeur, COTE_MAX / hauteur, Math.sqrt(AIRE_MAX / (largeur * hauteur)));
  // Reduced, the size is rounded down: rounding up could pass the limit again.
  const arrondi = echelle < 2 ? Math.floor : Math.round;
  return { largeur: arrondi(largeur * echelle), hauteur: arrondi(hauteur * echelle) };
}

// Rows drawn at a time: the picture is drawn band after band into one small
// canvas, and written as it goes; a canvas of the whole picture (a hundred
// million pixels for a large family) costs more to set up than to draw.
const HAUTEUR_BANDE = 64;

function chargerImage(markup: string): Promise<HTMLImageElement> {
  const source = URL.createObjectURL(new Blob([markup], { type: 'image/svg+xml' }));
  return new Promise<HTMLImageElement>((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      URL.revokeObjectURL(source);
      resolve(image);
    };
    image.onerror = () => {
      URL.revokeObjectURL(source);
      reject(new Error('the SVG document could not be loaded as an image'));
    };
    image.src = source;
  });
}

// Whether a video frame can copy a band's pixels into memory of ours; a
// canvas read otherwise takes fresh memory for every band.
let copieParImage = typeof VideoFrame === 'function';

// The canvas's own pixel layouts: copied as they are, a plain copy, where a
// conversion to RGBA would go over every byte of the band once more.
const ORDRES_NATIFS: Readonly<Record<string, OrdreCanaux>> = { RGBA: 'rgb', RGBX: 'rgb', BGRA: 'bgr', BGRX: 'bgr' };

interface Bande {
  pixels: ArrayBuffer;
  ordre: OrdreCanaux;
}

async function lireBande(
  toile: HTMLCanvasElement,
  contexte: CanvasRenderingContext2D,
  lignes: number,
  tampon: ArrayBuffer,
): Promise<Bande> {
  if (copieParImage) {
    try {
      const image = new VideoFrame(toile, { timestamp: 0 });
      try {
        const rect = { x: 0, y: 0, width: toile.width, height: lignes };
        const ordre = image.format === null ? undefined : ORDRES_NATIFS[image.format];
        if (ordre) await image.copyTo(tampon, { rect });
        else await image.copyTo(tampon, { rect, format: 'RGBA', colorSpace: 'srgb' });
        return { pixels: tampon, ordre: ordre ?? 'rgb' };
      } finally {
        image.close();
      }
    } catch {
      copieParImage = false;
    }
  }
  return { pixels: contexte.getImageData(0, 0, toile.width, lignes).data.buffer as ArrayBuffer, ordre: 'rgb' };
}

async function dessinerEnBandes(image: HTMLImageElement, largeur: number, hauteur: number, encodage: EncodagePng) {
  const bande = Math.min(HAUTEUR_BANDE, hauteur);
  const toile = document.createElement('canvas');
  toile.width = largeur;
  toile.height = bande;
  try {
    const contexte = toile.getContext('2d', { alpha: false, willReadFrequently: true });
    if (!contexte) throw new Error(`no drawing context for ${largeur} × ${bande}`);
    // Two bands' memory: one is drawn while the other is written.
    const libres = [new ArrayBuffer(largeur * bande * 4), new ArrayBuffer(largeur * bande * 4)];
    const enCours: Promise<ArrayBuffer>[] = [];
    for (let y = 0; y < hauteur; y += bande) {
      const lignes = Math.min(bande, hauteur - y);
      contexte.setTransform(1, 0, 0, 1, 0, 0);
      contexte.fillStyle = '#ffffff';
      contexte.fillRect(0, 0, largeur, bande);
      contexte.setTransform(1, 0, 0, 1, 0, -y);
      contexte.drawImage(image, 0, 0, largeur, hauteur);
      if (libres.length === 0) libres.push(await enCours.shift()!);
      const { pixels, ordre } = await lireBande(toile, contexte, lignes, libres.pop()!);
      const ecriture = encodage.ajouter(pixels, lignes, ordre);
      // Awaited below; a failure meanwhile is not left unheard.
      ecriture.catch(() => {});
      enCours.push(ecriture);
    }
    await Promise.all(enCours);
    return await encodage.terminer();
  } finally {
    encodage.fermer();
    toile.width = 0;
  }
}

/** The document drawn at twice its size (less when too large) over white, as PNG bytes; rejects when it cannot be drawn. */
export async function dessinerPng(svg: DocumentSvg): Promise<Blob> {
  const { largeur, hauteur } = tailleBitmap(svg.width, svg.height);
  // The worker starts (its script loaded and compiled) while the document is read as an image.
  let encodage: EncodagePng | null;
  try {
    encodage = encodageEnTache(largeur, hauteur);
  } catch {
    encodage = null;
  }
  let image: HTMLImageElement;
  try {
    image = await chargerImage(svg.markup);
  } catch (erreur) {
    encodage?.fermer();
    throw erreur;
  }
  if (!encodage) return dessinerEnBandes(image, largeur, hauteur, encodageDirect(largeur, hauteur));
  try {
    return await dessinerEnBandes(image, largeur, hauteur, encodage);
  } catch {
    // A worker that could not start (or failed): the same work on this thread.
    return dessinerEnBandes(image, largeur, hauteur, encodageDirect(largeur, hauteur));
  }
}

export interface ServicesImage {
  informer(texte: string): Promise<void>;
  journaliser(message: string, detail: unknown): void;
}

/**
 * Draws `svg` and saves it as `nom` (the native save dialog in the desktop
 * shell, a download in a browser). A picture that cannot be drawn, or a file
 * that cannot be written, is told in a message; a cancelled dialog says nothing.
 */
export async function exporterPng(svg: DocumentSvg, nom: string, services: ServicesImage): Promise<void> {
  let png: Blob;
  try {
    png = await dessinerPng(svg);
  } catch (erreur) {
    services.journaliser('Image du génogramme impossible :', erreur);
    await services.informer(traduire('canevas.err.image'));
    return;
  }
  try {
    await saveFile({
      name: nom,
      content: png,
      mimeType: 'image/png',
      filterName: traduire('natif.filtreImage'),
    });
  } catch (erreur) {
    services.journaliser('Enregistrement natif impossible :', erreur);
    await services.informer(traduire('canevas.err.enregistrement'));
  }
}
