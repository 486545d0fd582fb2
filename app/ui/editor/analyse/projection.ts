// The analysis as the canvas shows it while its panel is open: each person
// carries its dots and, while an item is active, everything outside that
// item is dimmed. Only the canvas's lists get it: the picture, the print
// preview and the events list are built from the editor's own lists, which
// never hold any of it.
import type { CanvasEdge, CanvasNode } from '../../canvas';
import type { PastilleAnalyse } from '../views';

/** What the editor derives from the analysis for the canvas. */
export interface ProjectionAnalyse {
  /** Person id → its dots, in counter order. */
  pastilles: Readonly<Record<string, readonly PastilleAnalyse[]>>;
  /** The nodes of the active item, which stay bright; null while no item is active. */
  eclaires: ReadonlySet<string> | null;
}

// Union points and household frames outside the active item; persons have their own dimming.
const OPACITE_AUTRES = 0.15;
const AUCUNE: readonly PastilleAnalyse[] = Object.freeze([]);

interface NoeudProjete {
  pastilles: readonly PastilleAnalyse[];
  estompe: boolean;
  sortie: CanvasNode;
}

/**
 * Adds the analysis to the canvas lists. An element whose dots and dimming
 * are unchanged gives the same object again, so that its view is not drawn
 * again when another item becomes active.
 */
export class ProjectionCanevas {
  private readonly noeuds = new WeakMap<object, NoeudProjete>();
  private readonly liens = new WeakMap<object, { estompe: boolean; sortie: CanvasEdge }>();
  private derniersNoeuds: {
    entree: readonly CanvasNode[];
    projection: ProjectionAnalyse;
    sortie: CanvasNode[];
  } | null = null;
  private derniersLiens: { entree: readonly CanvasEdge[]; projection: ProjectionAnalyse; sortie: CanvasEdge[] } | null =
    null;

  listeNoeuds(entree: CanvasNode[], projection: ProjectionAnalyse | null): CanvasNode[] {
    if (!projection) return entree;
    const dernier = this.derniersNoeuds;
    if (dernier && dernier.entree === entree && dernier.projection === projection) return dernier.sortie;
    const { eclaires } = projection;
    const sortie = entree.map((noeud) => {
      const estompe = eclaires !== null && !eclaires.has(noeud.id);
      const pastilles = noeud.type === 'genogram' ? (projection.pastilles[noeud.id] ?? AUCUNE) : AUCUNE;
      const connu = this.noeuds.get(noeud);
      if (connu && connu.estompe === estompe && connu.pastilles === pastilles) return connu.sortie;
      const projete = this.projeter(noeud, pastilles, estompe);
      this.noeuds.set(noeud, { pastilles, estompe, sortie: projete });
      return projete;
    });
    this.derniersNoeuds = { entree, projection, sortie };
    return sortie;
  }

  /** The lines whose two ends are not both bright are dimmed. */
  listeLiens(entree: CanvasEdge[], projection: ProjectionAnalyse | null): CanvasEdge[] {
    if (!projection?.eclaires) return entree;
    const dernier = this.derniersLiens;
    if (dernier && dernier.entree === entree && dernier.projection === projection) return dernier.sortie;
    const { eclaires } = projection;
    const sortie = entree.map((lien) => {
      const estompe = !(eclaires.has(lien.source) && eclaires.has(lien.target));
      if (!estompe) return lien;
      const connu = this.liens.get(lien);
      if (connu) return connu.sortie;
      const projete: CanvasEdge = { ...lien, data: { ...lien.data, analyseEstompe: true } };
      this.liens.set(lien, { estompe, sortie: projete });
      return projete;
    });
    this.derniersLiens = { entree, projection, sortie };
    return sortie;
  }

  private projeter(noeud: CanvasNode, pastilles: readonly PastilleAnalyse[], estompe: boolean): CanvasNode {
    // Without dots nor dimming a person is drawn as it is: left alone, it is not drawn again.
    if (!estompe && pastilles.length === 0) return noeud;
    if (noeud.type === 'genogram') return { ...noeud, data: { ...noeud.data, analyse: { pastilles, estompe } } };
    return {
      ...noeud,
      style: { ...noeud.style, opacity: OPACITE_AUTRES, pointerEvents: 'none' },
      // A frame's name button takes the pointer on its own: the frame tells it not to.
      data: { ...noeud.data, analyseEstompe: true },
    };
  }
}
