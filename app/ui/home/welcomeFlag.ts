// Whether the welcome panel has been seen, in Web Storage. Anything but "1"
// (nothing stored, a value of another version) shows the panel again; a
// storage that cannot be read counts as seen, so that a refusing browser is
// not greeted at every start.
import { readStorageIfReadable, writeStorage } from '../../platform/webStorage';

export const WELCOME_KEY = 'genogramme-bienvenue-vue';

export function welcomeShownAtStart(): boolean {
  const stored = readStorageIfReadable(WELCOME_KEY);
  return stored !== undefined && stored !== '1';
}

/** A failed write is ignored: the panel comes back at the next start, nothing more. */
export function markWelcomeSeen(): void {
  writeStorage(WELCOME_KEY, '1');
}
