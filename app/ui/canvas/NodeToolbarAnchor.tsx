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
};

/** Content kept beside one node, above the canvas, while `visible` is set. */
export function NodeToolbarAnchor({ nodeId, side, offset, visible, children, ...attributes }: NodeToolbarAnchorProps) {
  return (
    <NodeToolbar {...attributes} nodeId={nodeId} position={POSITION_OF_SIDE[side]} offset={offset} isVisible={visible}>
      {children}
    </NodeToolbar>
  );
}
