import { useEffect, useRef } from 'react';

import { autoLock } from '../storage/vault';

/** Locks after `minutes` without activity while `active`; a change of either starts the watch again. */
export function useAutoLock(active: boolean, minutes: number, lock: () => void): void {
  const lockRef = useRef(lock);
  useEffect(() => {
    lockRef.current = lock;
  }, [lock]);
  useEffect(() => {
    if (!active) return undefined;
    return autoLock(minutes, () => lockRef.current());
  }, [active, minutes]);
}
