import { getSmoothStepPath, getStraightPath, Position } from '@xyflow/react';

import type { CanvasPoint, CanvasSide } from './types';

export interface CanvasPath {
  /** SVG path data. */
  path: string;
  /** Where a label of the path is centred. */
  label: CanvasPoint;
}

export const POSITION_OF_SIDE: Readonly<Record<CanvasSide, Position>> = {
  top: Position.Top,
  bottom: Position.Bottom,
  left: Position.Left,
  right: Position.Right,
};

export function straightPath(a: CanvasPoint, b: CanvasPoint): CanvasPath {
  const [path, x, y] = getStraightPath({ sourceX: a.x, sourceY: a.y, targetX: b.x, targetY: b.y });
  return { path, label: { x, y } };
}

export interface OrthogonalPathInput {
  source: CanvasPoint;
  target: CanvasPoint;
  sourceSide: CanvasSide;
  targetSide: CanvasSide;
  /** Length of the run leaving each connection point before the first turn. */
  offset?: number;
  /** Height of the middle horizontal run, when the route has one. */
  middleY?: number;
}

/** The canvas's own route between two connection points, with square corners. */
export function orthogonalPath({
  source,
  target,
  sourceSide,
  targetSide,
  offset = 20,
  middleY,
}: OrthogonalPathInput): CanvasPath {
  const [path, x, y] = getSmoothStepPath({
    sourceX: source.x,
    sourceY: source.y,
    sourcePosition: POSITION_OF_SIDE[sourceSide],
    targetX: target.x,
    targetY: target.y,
    targetPosition: POSITION_OF_SIDE[targetSide],
    borderRadius: 0,
    offset,
    centerY: middleY,
  });
  return { path, label: { x, y } };
}
