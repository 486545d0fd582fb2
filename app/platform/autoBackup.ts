// Automatic copies of the open record into a folder the user chose: the
// stored folder choice, its status, and the writing of one backup file per
// record. In the desktop shell the folder is a path written through the
// shell's commands; in a browser it is a folder handle from the folder picker,
// whose write permission the browser may later ask the user to confirm again.
import { deleteSetting, getSetting, setSetting } from '../storage/recordStore';
import { chooseFolderDialog, isDesktopShell, joinPath, pathExists } from './shell';
import * as natif from './nativeBridge';

export type AutoBackupState = 'unsupported' | 'off' | 'ready' | 'needs-permission';

export interface AutoBackupStatus {
  state: AutoBackupState;
  /** The stored folder choice, when `ready` or `needs-permission`. */
  handle?: unknown;
  /** The folder's name as shown to the user. */
  folderName?: string;
}

/** The settings entry holding the folder choice: `{ nativePath }` in the shell, a folder handle in a browser. */
export const AUTO_BACKUP_SETTING = 'auto-backup-directory-handle';

// The part of the File System Access API used here; not every DOM library
// version declares it.
type PermissionAnswer = 'granted' | 'denied' | 'prompt';
interface WritableFile {
  write(data: string): Promise<void>;
  close(): Promise<void>;
  abort?(): Promise<void>;
}
interface FolderHandle {
  kind: 'directory';
  name: string;
  queryPermission(options: { mode: 'readwrite' }): Promise<PermissionAnswer>;
  requestPermission(options: { mode: 'readwrite' }): Promise<PermissionAnswer>;
  getFileHandle(name: string, options: { create: boolean }): Promise<{ createWritable(): Promise<WritableFile> }>;
  keys(): AsyncIterableIterator<string>;
}
type FolderPicker = (options: { mode: 'readwrite' }) => Promise<FolderHandle>;

function folderPicker(): FolderPicker | null {
  if (typeof window === 'undefined') return null;
  const picker = (window as unknown as { showDirectoryPicker?: unknown }).showDirectoryPicker;
  return typeof picker === 'function' ? (picker as FolderPicker).bind(window) : null;
}

export function isAutoBackupSupported(): boolean {
  return isDesktopShell() || folderPicker() !== null;
}

/** The last non-empty segment of a path split on `/` or `\`, else the whole path. */
export function folderNameOfPath(path: string): string {
  const segments = path.split(/[/\\]/).filter((s) => s !== '');
  return segments.at(-1) ?? path;
}

interface NativeChoice {
  nativePath: string;
}

function isNativeChoice(value: unknown): value is NativeChoice {
  const path = (value as Partial<NativeChoice> | null)?.nativePath;
  return typeof value === 'object' && value !== null && typeof path === 'string' && path !== '';
}

function isFolderHandle(value: unknown): value is FolderHandle {
  if (typeof value !== 'object' || value === null) return false;
  const h = value as Partial<FolderHandle>;
  return (
    h.kind === 'directory' &&
    typeof h.name === 'string' &&
    typeof h.queryPermission === 'function' &&
    typeof h.requestPermission === 'function' &&
    typeof h.getFileHandle === 'function' &&
    typeof h.keys === 'function'
  );
}

const OFF: AutoBackupStatus = { state: 'off' };

/**
 * `backupFileName`: `genogramme-<name>-<suffix>.json`, the name folded to
 * ASCII letters, digits and dashes (`sans-nom` when nothing is left), the
 * suffix the last six letters or digits of the record id (`x` when none).
 */
export function backupFileName(id: string, firstName: string, lastName: string): string {
  const joined = `${firstName} ${lastName}`.trim() || 'sans-nom';
  const name =
    joined
      .normalize('NFD')
      .replace(/[\u0300-\u036f]/g, '')
      .replace(/[^A-Za-z0-9]+/g, '-')
      .replace(/^-+|-+$/g, '')
      .toLowerCase() || 'sans-nom';
  const suffix = id.replace(/[^A-Za-z0-9]/g, '').slice(-6) || 'x';
  return `genogramme-${name}-${suffix}.json`;
}

async function statusOfChoice(choice: unknown): Promise<AutoBackupStatus> {
  if (isDesktopShell()) {
    // A damaged entry, or a browser handle kept from another front end, is no folder.
    if (!isNativeChoice(choice)) return OFF;
    const exists = await pathExists(choice.nativePath).catch(() => false);
    // The choice stays stored: the folder counts again once it is back.
    return exists ? { state: 'ready', handle: choice, folderName: folderNameOfPath(choice.nativePath) } : OFF;
  }
  if (!isFolderHandle(choice)) return OFF;
  try {
    const answer = await choice.queryPermission({ mode: 'readwrite' });
    if (answer !== 'granted') return { state: 'needs-permission', handle: choice, folderName: choice.name };
    // A folder removed from the disk keeps its permission: reading it tells.
    await choice.keys().next();
    return { state: 'ready', handle: choice, folderName: choice.name };
  } catch {
    return OFF;
  }
}

export async function readAutoBackupStatus(): Promise<AutoBackupStatus> {
  if (!isAutoBackupSupported()) return { state: 'unsupported' };
  let choice: unknown;
  try {
    choice = await getSetting(AUTO_BACKUP_SETTING);
  } catch {
    return OFF;
  }
  if (choice === undefined || choice === null) return OFF;
  return statusOfChoice(choice);
}

const isAbort = (error: unknown) => error instanceof DOMException && error.name === 'AbortError';

export async function chooseBackupFolder(): Promise<AutoBackupStatus> {
  if (!isAutoBackupSupported()) return { state: 'unsupported' };
  try {
    if (isDesktopShell()) {
      const path = await chooseFolderDialog();
      if (path === null) return await readAutoBackupStatus();
      const choice: NativeChoice = { nativePath: path };
      await setSetting(AUTO_BACKUP_SETTING, choice);
      return { state: 'ready', handle: choice, folderName: folderNameOfPath(path) };
    }
    const handle = await folderPicker()!({ mode: 'readwrite' });
    await setSetting(AUTO_BACKUP_SETTING, handle);
    return { state: 'ready', handle, folderName: handle.name };
  } catch (error) {
    if (!isAbort(error)) console.error('Activation de la sauvegarde automatique impossible :', error);
    return readAutoBackupStatus();
  }
}

export async function reauthorizeBackupFolder(): Promise<AutoBackupStatus> {
  const status = await readAutoBackupStatus();
  if (!isFolderHandle(status.handle)) return status;
  try {
    const answer = await status.handle.requestPermission({ mode: 'readwrite' });
    return { ...status, state: answer === 'granted' ? 'ready' : 'needs-permission' };
  } catch (error) {
    console.error('Réautorisation de la sauvegarde automatique impossible :', error);
    return status;
  }
}

/** Forgets the folder; the files already written stay where they are. */
export async function disableAutoBackup(): Promise<AutoBackupStatus> {
  await deleteSetting(AUTO_BACKUP_SETTING);
  return OFF;
}

/**
 * Writes `text` as this record's backup file in the chosen folder, replacing
 * the one before. True once written; false when backups are not `ready` or
 * the write failed (never rejects).
 */
export async function writeAutoBackup(
  identity: { id: string; firstName: string; lastName: string },
  text: string,
): Promise<boolean> {
  try {
    const status = await readAutoBackupStatus();
    if (status.state !== 'ready') return false;
    const name = backupFileName(identity.id, identity.firstName, identity.lastName);
    if (isNativeChoice(status.handle)) {
      await natif.ecrireFichierTexte(await joinPath(status.handle.nativePath, name), text);
      return true;
    }
    const file = await (status.handle as FolderHandle).getFileHandle(name, { create: true });
    const stream = await file.createWritable();
    try {
      await stream.write(text);
    } catch (error) {
      // The browser keeps the previous file whole until a stream is closed.
      await stream.abort?.().catch(() => undefined);
      throw error;
    }
    await stream.close();
    return true;
  } catch (error) {
    console.error('Écriture de la sauvegarde automatique impossible :', error);
    return false;
  }
}
