import { useReactFlow, useViewportStore } from '@xyflow/react';
import { useMemo } from 'react';

import type { CanvasEdge, CanvasNode } from './types';

export interface CanvasApi<N extends CanvasNode = CanvasNode, E extends CanvasEdge = CanvasEdge> {
  getZoom(): number;
  /** Moves the view so that the canvas point (x, y) is in the middle, at `zoom`, animated. */
  centreOn(x: number, y: number, zoom: number, durationMs: number): Promise<void>;
  /** Moves the view by (dx, dy) screen pixels, zoom unchanged. */
  panBy(dx: number, dy: number, durationMs: number): Promise<void>;
  /** The node as the canvas currently holds it (position and data). */
  getNode(id: string): N | undefined;
  getEdges(): E[];
}

export function useCanvasApi<N extends CanvasNode = CanvasNode, E extends CanvasEdge = CanvasEdge>(): CanvasApi<N, E> {
  const flow = useReactFlow();
  return useMemo(
    () => ({
      getZoom: () => flow.getZoom(),
      centreOn: async (x, y, zoom, durationMs) => {
        await flow.setCenter(x, y, { zoom, duration: durationMs });
      },
      panBy: async (dx, dy, durationMs) => {
        const { x, y, zoom } = flow.getViewport();
        await flow.setViewport({ x: x + dx, y: y + dy, zoom }, { duration: durationMs });
      },
      getNode: (id) => flow.getNode(id) as unknown as N | undefined,
      getEdges: () => flow.getEdges() as unknown as E[],
    }),
    [flow],
  );
}

/** The viewport's translation and zoom ([x, y, zoom]); the component re-renders on every pan and zoom. */
export function useCanvasTransform(): readonly [number, number, number] {
  return useViewportStore((state) => state.transform);
}

/** The current zoom factor; the component re-renders when it changes. */
export function useCanvasZoom(): number {
  return useViewportStore((state) => state.transform[2]);
}
