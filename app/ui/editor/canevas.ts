// The editor's lists as the canvas takes them. The engine's view carries
// what the document stores; the canvas also wants the sizes it measured under
// `measured` (a `width` on a person would fix its box, and a longer name
// would no longer widen it), the selection of the editor rather than its own
// last click (the toolbar and a new person are selected by the editor), and
// the operations of the household frames and of the first-name field.
//
// Each element is adapted once per object: the editor's lists share every
// unchanged element between views, so an unchanged element gives the same
// canvas object again and its view is not drawn again.
import type { VueLien, VueNoeud } from '../../engine';
import type { CanvasEdge, CanvasNode } from '../canvas';

export interface RappelsCanevas {
  choisirFoyer(label: string): void;
  validerPrenom(texte: string): void;
  annulerPrenom(): void;
  /** The stored first name of a person (the canvas may draw a code or initials instead). */
  prenomEnregistre(personId: string): string;
}

// The frame lets the pointer through to what lies under it; its name button takes its own.
const STYLE_CADRE = Object.freeze({ pointerEvents: 'none' as const });

interface Adapte<T> {
  selectionne: boolean;
  sortie: T;
}

function mesure(noeud: VueNoeud): { width: number; height: number } | undefined {
  const { width, height } = noeud;
  return typeof width === 'number' && typeof height === 'number' ? { width, height } : undefined;
}

export class AdaptationCanevas {
  private readonly noeuds = new WeakMap<object, Adapte<CanvasNode>>();
  private readonly liens = new WeakMap<object, Adapte<CanvasEdge>>();
  private derniersNoeuds: { entree: readonly VueNoeud[]; personne: string | null; sortie: CanvasNode[] } | null = null;
  private derniersLiens: { entree: readonly VueLien[]; lien: string | null; sortie: CanvasEdge[] } | null = null;

  constructor(private readonly rappels: RappelsCanevas) {}

  /** The nodes, the selected person marked as selected. */
  listeNoeuds(entree: readonly VueNoeud[], personne: string | null): CanvasNode[] {
    const dernier = this.derniersNoeuds;
    if (dernier && dernier.entree === entree && dernier.personne === personne) return dernier.sortie;
    const sortie = entree.map((noeud) => {
      const selectionne = noeud.id === personne;
      const connu = this.noeuds.get(noeud);
      if (connu && connu.selectionne === selectionne) return connu.sortie;
      const adapte = this.noeud(noeud, selectionne);
      this.noeuds.set(noeud, { selectionne, sortie: adapte });
      return adapte;
    });
    this.derniersNoeuds = { entree, personne, sortie };
    return sortie;
  }

  /** The lines, the selected one marked as selected. */
  listeLiens(entree: readonly VueLien[], lien: string | null): CanvasEdge[] {
    const dernier = this.derniersLiens;
    if (dernier && dernier.entree === entree && dernier.lien === lien) return dernier.sortie;
    const sortie = entree.map((element) => {
      const selectionne = element.id === lien;
      const connu = this.liens.get(element);
      if (connu && connu.selectionne === selectionne) return connu.sortie;
      const adapte: CanvasEdge = { ...element, selected: selectionne };
      this.liens.set(element, { selectionne, sortie: adapte });
      return adapte;
    });
    this.derniersLiens = { entree, lien, sortie };
    return sortie;
  }

  private noeud(noeud: VueNoeud, selected: boolean): CanvasNode {
    if (noeud.type === 'household') {
      return { ...noeud, style: STYLE_CADRE, data: { ...noeud.data, onSelect: this.rappels.choisirFoyer } };
    }
    const { width: _largeur, height: _hauteur, ...reste } = noeud;
    const measured = mesure(noeud);
    const adapte: CanvasNode = { ...reste, selected: noeud.type === 'genogram' && selected };
    if (measured) adapte.measured = measured;
    if (noeud.type === 'genogram' && noeud.data.editing) {
      adapte.data = {
        ...noeud.data,
        prenomSaisi: this.rappels.prenomEnregistre(noeud.id),
        onCommitName: this.rappels.validerPrenom,
        onCancelName: this.rappels.annulerPrenom,
      };
    }
    return adapte;
  }
}
