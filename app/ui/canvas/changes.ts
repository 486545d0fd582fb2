import {
  EdgeChangeset,
  NodeChangeset,
  type Edge,
  type EdgeChange as FlowEdgeChange,
  type Node,
  type NodeChange as FlowNodeChange,
} from '@xyflow/react';

import type { CanvasEdge, CanvasNode, EdgeChange, NodeChange } from './types';

/** The changes the canvas reported, in our terms; kinds it cannot report for our settings are left out. */
export function toNodeChanges(changes: Iterable<FlowNodeChange>): NodeChange[] {
  const result: NodeChange[] = [];
  for (const change of changes) {
    switch (change.type) {
      case 'position':
        result.push({ type: 'position', id: change.id, position: change.position, dragging: change.dragging });
        break;
      case 'dimensions':
        result.push({ type: 'dimensions', id: change.id, dimensions: change.dimensions });
        break;
      case 'select':
        result.push({ type: 'select', id: change.id, selected: change.selected });
        break;
      case 'remove':
        result.push({ type: 'remove', id: change.id });
        break;
      default:
        break;
    }
  }
  return result;
}

export function toEdgeChanges(changes: Iterable<FlowEdgeChange>): EdgeChange[] {
  const result: EdgeChange[] = [];
  for (const change of changes) {
    if (change.type === 'select') result.push({ type: 'select', id: change.id, selected: change.selected });
    else if (change.type === 'remove') result.push({ type: 'remove', id: change.id });
  }
  return result;
}

/** A new list with the changes applied; the given list and its nodes are left as they were. */
export function applyNodeChanges<N extends CanvasNode>(changes: readonly NodeChange[], nodes: readonly N[]): N[] {
  const changeset = new NodeChangeset<Node>(changes.map((change) => ({ ...change })));
  return changeset.applyTo(nodes as unknown as Node[]) as unknown as N[];
}

export function applyEdgeChanges<E extends CanvasEdge>(changes: readonly EdgeChange[], edges: readonly E[]): E[] {
  const changeset = new EdgeChangeset<Edge>(changes.map((change) => ({ ...change })));
  return changeset.applyTo(edges as unknown as Edge[]) as unknown as E[];
}
