// Whether the page runs inside the native desktop shell, and the services the
// shell adds to what a web page can do.
import * as natif from './nativeBridge';
import { BRIDGE_NAME } from './nativeBridge';

export { BRIDGE_NAME };

/** The shell serves the front end from this URL scheme. */
export const SHELL_SCHEME = 'ziridarivo:';

export function isDesktopShell(): boolean {
  if (typeof window === 'undefined') return false;
  const bridge = (window as unknown as Record<string, unknown>)[BRIDGE_NAME];
  return (typeof bridge === 'object' && bridge !== null) || window.location.protocol === SHELL_SCHEME;
}

/** The native folder dialog (folders only, one choice); null when cancelled. */
export function chooseFolderDialog(): Promise<string | null> {
  return natif.dialogueDossier();
}

/**
 * The native save dialog proposing `defaultName`, with one filter named
 * `filterName` (already translated) listing the extension of `defaultName`,
 * then `content` written at the chosen path: a text as UTF-8, bytes as they
 * are. False when the user cancels (nothing written); a failed write rejects
 * with the system's message. Files reach the user through `saveFile`.
 */
export async function saveFileWithDialog(
  defaultName: string,
  content: string | Uint8Array,
  filterName: string,
): Promise<boolean> {
  const chemin = await natif.dialogueEnregistrer(defaultName, filterName);
  if (chemin === null) return false;
  if (typeof content === 'string') await natif.ecrireFichierTexte(chemin, content);
  else await natif.ecrireFichierOctets(chemin, content);
  return true;
}

/** `folder` and `name` joined in the platform's form. */
export function joinPath(folder: string, name: string): Promise<string> {
  return natif.joindreChemin(folder, name);
}

export function pathExists(path: string): Promise<boolean> {
  return natif.cheminExiste(path);
}

/** Writes `text` as the whole content of `name` in `folder`. */
export async function writeFileInFolder(folder: string, name: string, text: string): Promise<void> {
  await natif.ecrireFichierTexte(await natif.joindreChemin(folder, name), text);
}

/**
 * Asks a yes/no question and resolves with the answer once the user has given
 * it: a native dialog in the shell, the page's own blocking dialog elsewhere.
 */
export function confirmDialog(text: string): Promise<boolean> {
  if (isDesktopShell()) return natif.dialogueConfirmation(text);
  return Promise.resolve(window.confirm(text));
}

/** Shows `text` in full with a single button; resolves once it is closed. */
export function messageDialog(text: string): Promise<void> {
  if (isDesktopShell()) return natif.dialogueMessage(text);
  window.alert(text);
  return Promise.resolve();
}

/** Opens the print panel for the page (its print style rules apply). */
export function printPage(): Promise<void> {
  if (isDesktopShell()) return natif.imprimer();
  window.print();
  return Promise.resolve();
}

/** Where the shell finds what to wait for before it closes its window. */
const BEFORE_CLOSE_NAME = '__ziridarivoAvantFermeture';

/**
 * Gives the work to finish before the page goes away: the shell waits for
 * `finish` before closing its window. A browser tab cannot be waited for, so
 * there the work starts as soon as the page is hidden or left.
 */
export function finishBeforeClose(finish: () => Promise<void>): void {
  Object.defineProperty(window, BEFORE_CLOSE_NAME, { value: finish, configurable: true });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') void finish();
  });
  window.addEventListener('pagehide', () => void finish());
}
