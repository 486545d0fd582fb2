import '@xyflow/react/dist/style.css';

import {
  Background,
  BackgroundVariant,
  ConnectionMode,
  Controls,
  ReactFlow,
  ReactFlowProvider,
  type Edge,
  type EdgeChangeset,
  type EdgeProps,
  type EdgeTypes,
  type Node,
  type NodeChangeset,
  type NodeProps,
  type NodeTypes,
  type ReactFlowStoreApi,
  useReactFlowStoreApi,
} from '@xyflow/react';
import {
  memo,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  type ComponentType,
  type MouseEvent,
  type ReactNode,
} from 'react';
import { flushSync } from 'react-dom';

import { toEdgeChanges, toNodeChanges } from './changes';
import { findNodeElements, NO_DRAG_CLASS } from './dom';
import { useOrdreTabulation } from './ordreTabulation';
import type { CanvasEdge, CanvasNode, CanvasSide, EdgeChange, EdgeViewProps, NodeChange, NodeViewProps } from './types';

/** The canvas services work only inside this context. */
export function CanvasProvider({ children }: { children: ReactNode }) {
  return <ReactFlowProvider>{children}</ReactFlowProvider>;
}

// `never` data lets a registry hold views of different data types.
export type NodeViewRegistry = Readonly<Record<string, ComponentType<NodeViewProps<never>>>>;
export type EdgeViewRegistry = Readonly<Record<string, ComponentType<EdgeViewProps<never>>>>;

export interface GenogramCanvasProps<N extends CanvasNode = CanvasNode, E extends CanvasEdge = CanvasEdge> {
  nodes: readonly N[];
  edges: readonly E[];
  nodeTypes: NodeViewRegistry;
  edgeTypes: EdgeViewRegistry;
  onNodesChange: (changes: NodeChange[]) => void;
  onEdgesChange: (changes: EdgeChange[]) => void;
  onNodeClick?: (event: MouseEvent, node: N) => void;
  onNodeDoubleClick?: (event: MouseEvent, node: N) => void;
  onEdgeClick?: (event: MouseEvent, edge: E) => void;
  onPaneClick?: (event: MouseEvent) => void;
  onNodeDragStart?: (event: globalThis.MouseEvent | TouchEvent, node: N) => void;
}

/** The platform's command key, which turns the wheel into zoom. */
function commandKey(): 'Meta' | 'Control' {
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent;
  return /Mac|iPhone|iPad|iPod/.test(agent) ? 'Meta' : 'Control';
}

// Adapted views are cached by view so that the canvas sees stable component
// types across renders (a new type would remount every node).
const adaptedNodeViews = new WeakMap<ComponentType<NodeViewProps<never>>, ComponentType<NodeProps>>();
const adaptedEdgeViews = new WeakMap<ComponentType<EdgeViewProps<never>>, ComponentType<EdgeProps>>();

// The canvas measures a node it has not seen (its size, where its connection
// points are) from a resize observer, whose answer is applied only after the
// frame: a new person would first be painted hidden, without its lines, and
// shown one frame later. Nodes mounted without a measure are measured here
// instead, together, once the update that mounted them is in place and before
// the browser paints it.
const unmeasured = new Map<ReactFlowStoreApi, Set<string>>();

function measureMounted(stores: ReactFlowStoreApi): void {
  const ids = unmeasured.get(stores);
  unmeasured.delete(stores);
  const { domNode, updateNodeInternals } = stores.optionsStore.getState();
  if (!ids || !domNode) return;
  const updates = new Map<string, { id: string; nodeElement: HTMLDivElement; force: boolean }>();
  for (const [id, element] of findNodeElements(ids, domNode)) {
    updates.set(id, { id, nodeElement: element as HTMLDivElement, force: true });
  }
  if (updates.size > 0) flushSync(() => updateNodeInternals(updates));
}

function useMeasureOnMount(id: string): void {
  const stores = useReactFlowStoreApi();
  useLayoutEffect(() => {
    if (stores.nodesStore.getState().nodeLookup.get(id)?.internals.handleBounds) return;
    let ids = unmeasured.get(stores);
    if (!ids) {
      ids = new Set();
      unmeasured.set(stores, ids);
      // After every layout effect of the update: the nodes it mounted are all in the page.
      queueMicrotask(() => measureMounted(stores));
    }
    ids.add(id);
  }, [stores, id]);
}

function adaptNodeView(View: ComponentType<NodeViewProps<never>>): ComponentType<NodeProps> {
  let adapted = adaptedNodeViews.get(View);
  if (!adapted) {
    // A view depends on its id, data and selection only: a node that merely
    // moved (a re-layout moves most of them) is not drawn again.
    adapted = memo(
      function NodeView({ id, data, selected }: NodeProps) {
        useMeasureOnMount(id);
        return <View id={id} data={data as never} selected={Boolean(selected)} />;
      },
      (before, after) => before.id === after.id && before.data === after.data && before.selected === after.selected,
    );
    adaptedNodeViews.set(View, adapted);
  }
  return adapted;
}

function adaptEdgeView(View: ComponentType<EdgeViewProps<never>>): ComponentType<EdgeProps> {
  let adapted = adaptedEdgeViews.get(View);
  if (!adapted) {
    // Every prop the canvas passes is a number, a text or a flag, but for
    // `data` (kept identical by the editor while unchanged): an edge whose
    // only change is outside them (its spoken description, which follows the
    // names) keeps its drawing and is not rendered again.
    adapted = memo(function EdgeView(props: EdgeProps) {
      return (
        <View
          id={props.id}
          source={props.source}
          target={props.target}
          sourceHandle={props.sourceHandleId ?? null}
          targetHandle={props.targetHandleId ?? null}
          sourcePoint={{ x: props.sourceX, y: props.sourceY }}
          targetPoint={{ x: props.targetX, y: props.targetY }}
          sourceSide={props.sourcePosition as CanvasSide}
          targetSide={props.targetPosition as CanvasSide}
          data={props.data as never}
        />
      );
    });
    adaptedEdgeViews.set(View, adapted);
  }
  return adapted;
}

function adaptRegistry<V extends object, A>(registry: Readonly<Record<string, V>>, adapt: (view: V) => A) {
  return Object.fromEntries(Object.entries(registry).map(([type, view]) => [type, adapt(view)]));
}

const PRO_OPTIONS = { hideAttribution: true };

export function GenogramCanvas<N extends CanvasNode = CanvasNode, E extends CanvasEdge = CanvasEdge>({
  nodes,
  edges,
  nodeTypes,
  edgeTypes,
  onNodesChange,
  onEdgesChange,
  onNodeClick,
  onNodeDoubleClick,
  onEdgeClick,
  onPaneClick,
  onNodeDragStart,
}: GenogramCanvasProps<N, E>) {
  const flowNodeTypes = useMemo(() => adaptRegistry(nodeTypes, adaptNodeView) as NodeTypes, [nodeTypes]);
  const flowEdgeTypes = useMemo(() => adaptRegistry(edgeTypes, adaptEdgeView) as EdgeTypes, [edgeTypes]);
  const zoomKey = useMemo(commandKey, []);

  const handleNodesChange = useCallback(
    (changes: NodeChangeset<Node>) => {
      const ours = toNodeChanges(changes);
      if (ours.length > 0) onNodesChange(ours);
    },
    [onNodesChange],
  );
  const handleEdgesChange = useCallback(
    (changes: EdgeChangeset<Edge>) => {
      const ours = toEdgeChanges(changes);
      if (ours.length > 0) onEdgesChange(ours);
    },
    [onEdgesChange],
  );
  const handleNodeDragStart = useMemo(
    () =>
      onNodeDragStart &&
      ((event: globalThis.MouseEvent | TouchEvent, node: Node) => onNodeDragStart(event, node as unknown as N)),
    [onNodeDragStart],
  );

  const racine = useRef<HTMLDivElement>(null);
  useOrdreTabulation(racine);

  return (
    <ReactFlow
      ref={racine}
      nodes={nodes as unknown as Node[]}
      edges={edges as unknown as Edge[]}
      nodeTypes={flowNodeTypes}
      edgeTypes={flowEdgeTypes}
      onNodesChange={handleNodesChange}
      onEdgesChange={handleEdgesChange}
      onNodeClick={onNodeClick as ((event: MouseEvent, node: Node) => void) | undefined}
      onNodeDoubleClick={onNodeDoubleClick as ((event: MouseEvent, node: Node) => void) | undefined}
      onEdgeClick={onEdgeClick as ((event: MouseEvent, edge: Edge) => void) | undefined}
      onPaneClick={onPaneClick}
      onNodeDragStart={handleNodeDragStart}
      nodesDraggable
      // Lines stay under the persons, as in the exported picture: raised
      // with a selected end, a line would show through the other end's
      // symbol (a single parent's union point lies inside it).
      elevateEdgesOnSelect={false}
      noDragClassName={NO_DRAG_CLASS}
      // Connection points only anchor the program's own edges.
      nodesConnectable={false}
      connectOnClick={false}
      edgesReconnectable={false}
      // Edges end on source-type points too; the strict mode would drop them.
      connectionMode={ConnectionMode.Loose}
      // Deletion and keyboard moves go through the program.
      deleteKeyCode={null}
      selectionKeyCode={null}
      multiSelectionKeyCode={null}
      panActivationKeyCode={null}
      disableKeyboardA11y
      panOnScroll
      zoomOnScroll={false}
      zoomOnPinch
      zoomOnDoubleClick
      zoomActivationKeyCode={zoomKey}
      minZoom={0.5}
      maxZoom={2}
      fitView
      // The attribution is a link out of the application window.
      proOptions={PRO_OPTIONS}
    >
      <Background variant={BackgroundVariant.Dots} />
      <Controls position="bottom-left" showZoom showFitView showInteractive />
    </ReactFlow>
  );
}
