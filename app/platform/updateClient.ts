// The desktop shell's updater, as the settings reach it. Loaded only when the
// user first asks for a check: a browser never needs it. The shell fetches the
// manifest, verifies the signed package and installs it; this side only asks
// and checks that the answers have the agreed shape.
import { isKeyedObject } from '../guards';
import { expect, invoke, isNone } from './nativeBridge';

/** An update the shell found and keeps until it is installed or another check runs. */
export interface AvailableUpdate {
  version: string;
  /** The running version. */
  currentVersion: string;
  /** The manifest's publication time. */
  date: string;
  /** The manifest's release notes. */
  body: string;
  /** The whole manifest as published. */
  manifeste: Record<string, unknown>;
}

function isAvailableUpdate(value: unknown): value is AvailableUpdate {
  return (
    isKeyedObject(value) &&
    typeof value.version === 'string' &&
    value.version !== '' &&
    typeof value.currentVersion === 'string' &&
    typeof value.date === 'string' &&
    typeof value.body === 'string' &&
    isKeyedObject(value.manifeste)
  );
}

const isUpdateOrNone = (value: unknown): value is AvailableUpdate | null => value === null || isAvailableUpdate(value);

/** The update published above the running version, or null when there is none. */
export async function check(): Promise<AvailableUpdate | null> {
  return expect('maj_verifier', await invoke('maj_verifier', {}), isUpdateOrNone);
}

/**
 * Downloads the update the last check found, verifies its signature and puts
 * it in place of the running application; it runs from the next start.
 */
export async function downloadAndInstall(update: AvailableUpdate): Promise<void> {
  expect('maj_telecharger_installer', await invoke('maj_telecharger_installer', { version: update.version }), isNone);
}
