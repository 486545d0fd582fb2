// The auto-lock delay, one value for the whole page: the root watches for
// inactivity with it and the settings panel changes it, so a new choice applies
// at once instead of at the next start.
import { useSyncExternalStore } from 'react';

import { recordJournalEntry } from '../../storage/journal';
import { getSetting, setSetting } from '../../storage/recordStore';

export const AUTO_LOCK_SETTING = 'auto-lock-minutes';
export const DEFAULT_AUTO_LOCK_MINUTES = 15;
/** The delays offered, in minutes; 0 never locks. */
export const AUTO_LOCK_CHOICES: readonly number[] = [5, 10, 15, 30, 0];

let minutes = DEFAULT_AUTO_LOCK_MINUTES;
const listeners = new Set<() => void>();

function publish(value: number): void {
  if (value === minutes) return;
  minutes = value;
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function autoLockMinutes(): number {
  return minutes;
}

/** Takes the stored delay when there is one; the default stays otherwise. */
export async function loadAutoLockMinutes(): Promise<number> {
  const stored = await getSetting<unknown>(AUTO_LOCK_SETTING);
  if (typeof stored === 'number' && Number.isFinite(stored) && stored >= 0) publish(stored);
  return minutes;
}

/** Applies the delay now and stores it; the write is not waited for. */
export function chooseAutoLockMinutes(value: number): void {
  publish(value);
  setSetting(AUTO_LOCK_SETTING, value).catch((error: unknown) => {
    const message = error instanceof Error ? error.message : String(error);
    recordJournalEntry({ type: 'erreur', message: `reglage-verrouillage: ${message}` });
  });
}

/** The delay in force; re-renders the caller when it changes. */
export function useAutoLockMinutes(): number {
  return useSyncExternalStore(subscribe, autoLockMinutes, autoLockMinutes);
}
