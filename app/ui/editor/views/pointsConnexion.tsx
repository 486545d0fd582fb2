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

/** Every point as a target and as a source of the same id: lines arrive and leave by name. */
export function PointsConnexion({ points }: { points: readonly PointConnexion[] }) {
  return (
    <>
      {points.flatMap(({ id, side }) => [
        <ConnectionPoint key={`${id}:target`} id={id} side={side} kind="target" />,
        <ConnectionPoint key={`${id}:source`} id={id} side={side} kind="source" />,
      ])}
    </>
  );
}
