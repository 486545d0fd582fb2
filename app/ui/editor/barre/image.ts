// The genogram as a PNG picture: the SVG document of what the canvas shows,
// with its legend (and the anonymity notice under a mode), drawn at twice its
// size over white and handed to the user as a file.
import { composerSvg, type DocumentSvg, type VueLien, type VueNoeud } from '../../../engine';
import { saveFile } from '../../../platform/download';
import { traduire } from '../../messages';
import { jourUtc } from '../views/memo';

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

/** The document drawn at twice its size (less when too large) over white, as PNG bytes; rejects when it cannot be drawn. */
export function dessinerPng(svg: DocumentSvg): Promise<Blob> {
  const source = URL.createObjectURL(new Blob([svg.markup], { type: 'image/svg+xml' }));
  return new Promise<Blob>((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      URL.revokeObjectURL(source);
      const { largeur, hauteur } = tailleBitmap(svg.width, svg.height);
      const toile = document.createElement('canvas');
      toile.width = largeur;
      toile.height = hauteur;
      const contexte = toile.getContext('2d');
      if (!contexte) {
        reject(new Error(`no drawing context for ${largeur} × ${hauteur}`));
        return;
      }
      contexte.fillStyle = '#ffffff';
      contexte.fillRect(0, 0, largeur, hauteur);
      contexte.drawImage(image, 0, 0, largeur, hauteur);
      toile.toBlob((png) => {
        if (png) resolve(png);
        else reject(new Error(`PNG encoding refused for ${largeur} × ${hauteur}`));
      }, 'image/png');
    };
    image.onerror = () => {
      URL.revokeObjectURL(source);
      reject(new Error('the SVG document could not be loaded as an image'));
    };
    image.src = source;
  });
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
      content: new Uint8Array(await png.arrayBuffer()),
      mimeType: 'image/png',
      filterName: traduire('natif.filtreImage'),
    });
  } catch (erreur) {
    services.journaliser('Enregistrement natif impossible :', erreur);
    await services.informer(traduire('canevas.err.enregistrement'));
  }
}
