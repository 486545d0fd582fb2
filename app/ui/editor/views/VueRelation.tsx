// One relation on the canvas. The engine draws it from what the canvas knows
// now: where the canvas put the two connection points, the two nodes as the
// canvas holds them and, for a couple line, the partner on the union's other
// half; the lines that change together are drawn in one call (lotDessins.ts).
// Only the route of children lines is the canvas's own (its orthogonal route
// between the two end points the engine gives).
import type { NoeudDessin } from '../../../engine';
import {
  EdgeLabelLayer,
  EdgePath,
  orthogonalPath,
  useCanvasApi,
  type CanvasEdge,
  type CanvasNode,
  type EdgeViewProps,
} from '../../canvas';
import { useLanguage } from '../../useLanguage';
import { ElementsSvg } from './ElementsSvg';
import { useLignesCanevas } from './lignesCouple';
import { useDessinRelation } from './lotDessins';
import type { DonneesRelation } from './types';

const OPACITE_ESTOMPEE = 0.15;

export const estLigneCouple = (targetHandle: string | null | undefined) =>
  targetHandle === 'union-left' || targetHandle === 'union-right';

/** What the engine needs of a node: where it is and, for a person, the metadata its symbol is drawn from. */
export function noeudPourDessin(node: CanvasNode | undefined): NoeudDessin | null {
  if (!node) return null;
  const metadata = (node.data as { metadata?: unknown } | undefined)?.metadata;
  return {
    id: node.id,
    type: node.type,
    position: node.position,
    data: metadata === undefined ? {} : { metadata },
  };
}

/** What the drawing reads of a node, as memo inputs: always four entries. */
function lecturesNoeud(node: CanvasNode | undefined): unknown[] {
  if (!node) return [undefined, undefined, undefined, undefined];
  const metadata = (node.data as { metadata?: unknown } | undefined)?.metadata;
  return [node.type, node.position.x, node.position.y, metadata];
}

/** The id inside `url(#id)`. */
function marqueur(valeur: string | number | undefined): string | undefined {
  return typeof valeur === 'string' ? /^url\(#(.+)\)$/.exec(valeur)?.[1] : undefined;
}

export function VueRelation({
  id,
  source,
  target,
  sourceHandle,
  targetHandle,
  sourcePoint,
  targetPoint,
  sourceSide,
  targetSide,
  data,
}: EdgeViewProps<DonneesRelation>) {
  const canevas = useCanvasApi<CanvasNode, CanvasEdge>();
  const langue = useLanguage();

  const nodeSource = canevas.getNode(source);
  const nodeCible = canevas.getNode(target);
  const lignes = useLignesCanevas();
  let partenaire: CanvasNode | undefined;
  if (estLigneCouple(targetHandle)) {
    // Without the editor around the canvas (a view shown on its own) the canvas's list is read.
    const autre = lignes
      ? lignes.autreMoitie(id, target)
      : canevas.getEdges().find((e) => e.id !== id && e.target === target && estLigneCouple(e.targetHandle));
    partenaire = autre && canevas.getNode(autre.source);
  }

  // The engine is asked again only when something it reads has changed, not
  // on every redraw of the canvas. What it reads is compared by identity: the
  // editor keeps an unchanged relation's data and an unchanged person's
  // metadata identical between views, so comparing them costs nothing where
  // writing them out as text to compare would cost more than the drawing.
  const vue = useDessinRelation(
    [
      langue,
      id,
      source,
      target,
      sourceHandle,
      targetHandle,
      data,
      sourcePoint.x,
      sourcePoint.y,
      targetPoint.x,
      targetPoint.y,
      ...lecturesNoeud(nodeSource),
      ...lecturesNoeud(nodeCible),
      partenaire?.id,
      partenaire?.position.x,
      partenaire?.position.y,
    ],
    () => [
      { id, source, sourceHandle, target, targetHandle, data: data ?? {} },
      sourcePoint,
      targetPoint,
      noeudPourDessin(nodeSource),
      noeudPourDessin(nodeCible),
      partenaire ? { id: partenaire.id, position: partenaire.position } : null,
    ],
  );

  if (!vue) return null;
  const principal = vue.principal;
  if (!principal) return null;
  const chemin = vue.routeCanevas
    ? orthogonalPath({
        source: vue.source,
        target: vue.cible,
        sourceSide,
        targetSide,
        middleY: vue.hauteurPalier ?? undefined,
      }).path
    : String(principal.attrs.d);
  const estompe = data?.analyseEstompe === true;
  const libelle = vue.libelle;

  return (
    <>
      <g className="vue-relation" data-relation={id} opacity={estompe ? OPACITE_ESTOMPEE : undefined}>
        {vue.definitions.length > 0 && (
          <defs>
            <ElementsSvg elements={vue.definitions} />
          </defs>
        )}
        <EdgePath
          path={chemin}
          className="vue-relation-principal"
          // Inline, so that the canvas's own look of a selected or focused line never shows.
          style={{
            stroke: String(principal.attrs.stroke),
            strokeWidth: principal.attrs['stroke-width'],
            strokeDasharray: principal.attrs['stroke-dasharray'],
          }}
          startMarkerId={marqueur(principal.attrs['marker-start'])}
          endMarkerId={marqueur(principal.attrs['marker-end'])}
        />
        <ElementsSvg elements={vue.trace} />
        <ElementsSvg elements={vue.barres} />
        <ElementsSvg elements={vue.avant} />
      </g>
      {libelle && (
        <EdgeLabelLayer>
          <div
            className="vue-relation-libelle"
            data-relation={id}
            style={{
              transform: `translate(-50%, ${libelle.ancrage === 'bas' ? '-100%' : '-50%'}) translate(${libelle.point.x}px, ${libelle.point.y}px)`,
              opacity: estompe ? OPACITE_ESTOMPEE : undefined,
            }}
          >
            {libelle.lignes.map((ligne, i) => (
              <div key={i}>{ligne}</div>
            ))}
          </div>
        </EdgeLabelLayer>
      )}
    </>
  );
}
