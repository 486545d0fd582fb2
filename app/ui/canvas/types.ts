import type { CSSProperties } from 'react';

export type CanvasSide = 'top' | 'bottom' | 'left' | 'right';

export interface CanvasPoint {
  x: number;
  y: number;
}

export interface CanvasNode<D extends Record<string, unknown> = Record<string, unknown>> {
  id: string;
  /** Key into the node view registry. */
  type: string;
  position: CanvasPoint;
  data: D;
  /** The size the canvas measured, once it has drawn the node. */
  measured?: { width?: number; height?: number };
  selected?: boolean;
  draggable?: boolean;
  selectable?: boolean;
  connectable?: boolean;
  focusable?: boolean;
  deletable?: boolean;
  zIndex?: number;
  style?: CSSProperties;
  /** What a screen reader says of the node, and as what (`group` when focusable, none otherwise). */
  ariaLabel?: string;
  ariaRole?: string;
}

export interface CanvasEdge<D extends Record<string, unknown> = Record<string, unknown>> {
  id: string;
  source: string;
  sourceHandle?: string | null;
  target: string;
  targetHandle?: string | null;
  /** Key into the edge view registry. */
  type?: string;
  data?: D;
  /** Written by selection changes. */
  selected?: boolean;
  focusable?: boolean;
  /** What a screen reader says of the edge. */
  ariaLabel?: string;
}

/** What the canvas reports about its nodes: moves, selection, measured size, removal. */
export type NodeChange =
  | { type: 'position'; id: string; position?: CanvasPoint; dragging?: boolean }
  | { type: 'dimensions'; id: string; dimensions?: { width: number; height: number } }
  | { type: 'select'; id: string; selected: boolean }
  | { type: 'remove'; id: string };

export type EdgeChange = { type: 'select'; id: string; selected: boolean } | { type: 'remove'; id: string };

export interface NodeViewProps<D = Record<string, unknown>> {
  id: string;
  data: D;
  selected: boolean;
}

export interface EdgeViewProps<D = Record<string, unknown>> {
  id: string;
  source: string;
  target: string;
  sourceHandle: string | null;
  targetHandle: string | null;
  /** Where the canvas places the two connection points, and on which side of their nodes. */
  sourcePoint: CanvasPoint;
  targetPoint: CanvasPoint;
  sourceSide: CanvasSide;
  targetSide: CanvasSide;
  data: D | undefined;
}
