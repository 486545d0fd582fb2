// The node-graph canvas, as the rest of the front end sees it. Nothing else
// imports the canvas component library.
export { CanvasProvider, GenogramCanvas } from './GenogramCanvas';
export type { EdgeViewRegistry, GenogramCanvasProps, NodeViewRegistry } from './GenogramCanvas';
export { applyEdgeChanges, applyNodeChanges } from './changes';
export { ConnectionPoint } from './ConnectionPoint';
export type { ConnectionPointProps } from './ConnectionPoint';
export { EdgeLabelLayer, EdgePath } from './edgeViews';
export type { EdgePathProps } from './edgeViews';
export { orthogonalPath, straightPath } from './paths';
export type { CanvasPath, OrthogonalPathInput } from './paths';
export { useCanvasApi, useCanvasTransform, useCanvasZoom } from './useCanvasApi';
export type { CanvasApi } from './useCanvasApi';
export { NodeToolbarAnchor } from './NodeToolbarAnchor';
export type { NodeToolbarAnchorProps } from './NodeToolbarAnchor';
export {
  edgeIdOfElement,
  findNodeElement,
  isInsideCanvas,
  NO_DRAG_CLASS,
  nodeIdAround,
  nodeIdOfElement,
  toolbarButtons,
} from './dom';
export type {
  CanvasEdge,
  CanvasNode,
  CanvasPoint,
  CanvasSide,
  EdgeChange,
  EdgeViewProps,
  NodeChange,
  NodeViewProps,
} from './types';
