import { BaseEdge, EdgeLabelRenderer } from '@xyflow/react';
import type { ReactNode, SVGAttributes } from 'react';

export type EdgePathProps = Omit<SVGAttributes<SVGPathElement>, 'd' | 'markerStart' | 'markerEnd'> & {
  /** SVG path data, for instance from `straightPath` or `orthogonalPath`. */
  path: string;
  /** Id of the marker element drawn at the start of the path. */
  startMarkerId?: string;
  /** Id of the marker element drawn at the end of the path. */
  endMarkerId?: string;
};

const markerUrl = (id: string | undefined) => (id ? `url(#${id})` : undefined);

/** The edge's main path, which is also the area that takes its clicks. */
export function EdgePath({ path, startMarkerId, endMarkerId, ...attributes }: EdgePathProps) {
  return (
    <BaseEdge {...attributes} path={path} markerStart={markerUrl(startMarkerId)} markerEnd={markerUrl(endMarkerId)} />
  );
}

/**
 * HTML drawn over the canvas in canvas coordinates, for edge labels. Children
 * place themselves (absolute position and a transform to their point).
 */
export function EdgeLabelLayer({ children }: { children: ReactNode }) {
  return <EdgeLabelRenderer>{children}</EdgeLabelRenderer>;
}
