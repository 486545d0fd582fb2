import { memo } from 'react';

import { ConnectionPoint, type CanvasSide } from '../../canvas';

export interface PointConnexion {
  id: string;
  side: CanvasSide;
}

export const POINTS_PERSONNE: readonly PointConnexion[] = [
  { id: 'top', side: 'top' },
  { id: 'bottom', side: 'bottom' },
  { id: 'left', side: 'left' },
  { id: 'right', side: 'right' },
];

export const POINTS_UNION: readonly PointConnexion[] = [
  { id: 'union-left', side: 'left' },
  { id: 'union-right', side: 'right' },
  { id: 'union-children', side: 'bottom' },
];

/**
 * One point per name: the canvas joins lines loosely, so a line both leaves
 * and arrives by a source point of the right name. A second point per name
 * would double what the canvas measures and watches on every node.
 * The points never change with what the node shows: a person drawn again
 * (a new name, another anonymity mode) leaves them as they are.
 */
export const PointsConnexion = memo(function PointsConnexion({ points }: { points: readonly PointConnexion[] }) {
  return (
    <>
      {points.map(({ id, side }) => (
        <ConnectionPoint key={id} id={id} side={side} kind="source" />
      ))}
    </>
  );
});
