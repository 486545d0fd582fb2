import { NodeToolbar } from '@xyflow/react';
import type { HTMLAttributes } from 'react';

import { POSITION_OF_SIDE } from './paths';
import type { CanvasSide } from './types';

export type NodeToolbarAnchorProps = HTMLAttributes<HTMLDivElement> & {
  nodeId: string;
  side: CanvasSide;
  /** Distance from the node in screen pixels, whatever the zoom. */
  offset: number;
  visible: boolean;
  /** Where along the side: its start (left or top), its middle (the default) or its end. */
  align?: 'start' | 'center' | 'end';
};

/** Content kept beside one node, above the canvas, while `visible` is set. */
export function NodeToolbarAnchor({
  nodeId,
  side,
  offset,
  visible,
  align,
  children,
  ...attributes
}: NodeToolbarAnchorProps) {
  return (
    <NodeToolbar
      {...attributes}
      nodeId={nodeId}
      position={POSITION_OF_SIDE[side]}
      offset={offset}
      align={align ?? 'center'}
      isVisible={visible}
    >
      {children}
    </NodeToolbar>
  );
}
