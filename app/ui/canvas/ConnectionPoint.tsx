import { Handle } from '@xyflow/react';
import type { CSSProperties } from 'react';

import { POSITION_OF_SIDE } from './paths';
import type { CanvasSide } from './types';

export interface ConnectionPointProps {
  id: string;
  side: CanvasSide;
  kind: 'source' | 'target';
}

const HIDDEN: CSSProperties = {
  width: 1,
  height: 1,
  minWidth: 1,
  minHeight: 1,
  padding: 0,
  border: 0,
  background: 'transparent',
  // Hidden rather than transparent: a transparent point is still painted and
  // hit-tested, and a large genogram has thousands of them.
  visibility: 'hidden',
  pointerEvents: 'none',
};

/** A named point of a node view where edges attach; invisible, and no connection can be dragged from it. */
export function ConnectionPoint({ id, side, kind }: ConnectionPointProps) {
  return (
    <Handle
      id={id}
      type={kind}
      position={POSITION_OF_SIDE[side]}
      isConnectable={false}
      isConnectableStart={false}
      isConnectableEnd={false}
      style={HIDDEN}
    />
  );
}
