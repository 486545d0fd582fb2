// The records ("dossiers") and the settings, in the local database. Every
// record goes through the vault on its way in (`sealRecord`) and out
// (`openSealedRecord`); the store itself knows nothing of encryption.
import { moteur } from '../engine';
import { isKeyedObject } from '../guards';
import { nowIso } from '../platform/clock';
import { readStorage, removeStorage } from '../platform/webStorage';
import { traduire } from '../ui/messages';
import { requestResult, runRequest, runTransaction, STORE_PATIENTS, STORE_SETTINGS, STORE_STATE } from './database';
import { openSealedRecord, sealRecord } from './vault';

export { DB_NAME, DB_VERSION, openDatabase, STORE_PATIENTS, STORE_SETTINGS, STORE_STATE } from './database';

/** Key of the single genogram kept by older versions, in the `state` store or in Web Storage. */
export const LEGACY_KEY = 'genogram-app-data';
/**
 * Present in the `state` store from the write of a record migrated out of Web
 * Storage until the clear copy left there has been removed.
 */
export const LEGACY_CLEANUP_KEY = 'genogram-app-data-a-effacer';

export interface GenogramContent {
  nodes: unknown[];
  edges: unknown[];
  nextId: number;
  /**
   * The structure the positions were laid out for (a digest the engine
   * writes): opening lays the genogram out again only when it differs, so
   * that moves made by hand are kept. Absent in records of older versions.
   */
  structureSignature?: string;
}

export interface RecordIdentity {
  firstName: string;
  lastName: string;
  birthDate: string;
}

export interface PatientRecord extends RecordIdentity, GenogramContent {
  id: string;
  createdAt: string;
  updatedAt: string;
  exemple?: boolean;
  lastExportAt?: string;
}

export interface ReadableSummary extends RecordIdentity {
  id: string;
  createdAt: string;
  updatedAt: string;
  exemple: boolean;
  illisible?: undefined;
}

export interface UnreadableSummary {
  id: string;
  illisible: true;
  updatedAt: string;
}

export type RecordSummary = ReadableSummary | UnreadableSummary;

/** `patient-`, the time in milliseconds, `-` and up to six random base-36 characters. */
export function newRecordId(nowMs: number = Date.now(), random: number = Math.random()): string {
  return `patient-${nowMs}-${random.toString(36).split('.')[1]?.slice(0, 6) ?? ''}`;
}

function identityOf(fields: Partial<Record<keyof RecordIdentity, unknown>>): RecordIdentity {
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return { firstName: text(fields.firstName), lastName: text(fields.lastName), birthDate: text(fields.birthDate) };
}

function patientIdentity(node: unknown): Record<string, unknown> | null {
  if (!isKeyedObject(node) || !isKeyedObject(node.data) || !isKeyedObject(node.data.metadata)) return null;
  const metadata = node.data.metadata;
  return metadata.isPatient === true && isKeyedObject(metadata.identity) ? metadata.identity : null;
}

/** Nodes where every index patient carries `identity`; other nodes are the same objects. */
export function withPatientIdentity(nodes: readonly unknown[], identity: RecordIdentity): unknown[] {
  return nodes.map((node) => {
    if (patientIdentity(node) === null) return node;
    const n = node as { data: { metadata: { identity: object } } };
    return {
      ...n,
      data: { ...n.data, metadata: { ...n.data.metadata, identity: { ...n.data.metadata.identity, ...identity } } },
    };
  });
}

/** The list entry of an opened record: the index patient's values win when present. */
export function summariseRecord(record: PatientRecord): ReadableSummary {
  if (!isKeyedObject(record)) throw new TypeError('not a record');
  const nodes: unknown[] = Array.isArray(record.nodes) ? record.nodes : [];
  const identity = nodes.map(patientIdentity).find((found) => found !== null) ?? {};
  const pick = (field: keyof RecordIdentity) => {
    const value = identity[field] !== undefined ? identity[field] : record[field];
    return typeof value === 'string' ? value : '';
  };
  return {
    id: record.id,
    firstName: pick('firstName'),
    lastName: pick('lastName'),
    birthDate: pick('birthDate'),
    createdAt: record.createdAt,
    updatedAt: record.updatedAt,
    exemple: Boolean(record.exemple),
  };
}

/** The entry of a stored value that could not be opened, or null when it has no id. */
export function unreadableSummary(stored: unknown): UnreadableSummary | null {
  if (!isKeyedObject(stored) || stored.id === undefined || stored.id === null) return null;
  return {
    id: String(stored.id),
    illisible: true,
    updatedAt: typeof stored.updatedAt === 'string' ? stored.updatedAt : '',
  };
}

/** Most recently updated first; equal times keep their order (the sort is stable). */
export function sortSummaries<T extends { updatedAt?: unknown }>(entries: readonly T[]): T[] {
  const key = (entry: T) => (typeof entry.updatedAt === 'string' ? entry.updatedAt : '');
  return [...entries].sort((a, b) => {
    const ka = key(a);
    const kb = key(b);
    return ka < kb ? 1 : ka > kb ? -1 : 0;
  });
}

// ---- Writes ---------------------------------------------------------------------

// A record write resolves only once the platform has flushed it: the editor
// shows a change as saved, and the user may close the window, on that answer.
const DURABLE = { strict: true } as const;

async function putRecord(record: PatientRecord): Promise<PatientRecord> {
  const stored = await sealRecord(record);
  await runRequest(STORE_PATIENTS, 'readwrite', (s) => s.put(stored), DURABLE);
  return record;
}

/**
 * A new record for the given identity. Without `content` its genogram is the
 * index patient alone, carrying that identity; a restored file hands its own
 * content, stored as given in the same single write; the example is flagged
 * `exemple` in that same write.
 */
export async function createRecord(
  fields: Partial<RecordIdentity> = {},
  content?: GenogramContent,
  options: { exemple?: boolean } = {},
): Promise<PatientRecord> {
  const now = nowIso();
  const identity = identityOf(fields);
  let genogram = content;
  if (genogram === undefined) {
    const document = moteur.newRecordDocument();
    genogram = { nodes: withPatientIdentity(document.nodes, identity), edges: document.edges, nextId: document.nextId };
  }
  return putRecord({
    id: newRecordId(),
    ...identity,
    createdAt: now,
    updatedAt: now,
    ...genogram,
    ...(options.exemple ? { exemple: true } : {}),
  });
}

/** Stores `record` with a new `updatedAt` (every other field kept) and answers the stored copy. */
export function updateRecord(record: PatientRecord): Promise<PatientRecord> {
  return putRecord({ ...record, updatedAt: nowIso() });
}

export function duplicateRecord(
  source: Partial<GenogramContent>,
  fields: Partial<RecordIdentity> = {},
): Promise<PatientRecord> {
  const now = nowIso();
  const identity = identityOf(fields);
  return putRecord({
    id: newRecordId(),
    ...identity,
    createdAt: now,
    updatedAt: now,
    nodes: withPatientIdentity(Array.isArray(source.nodes) ? source.nodes : [], identity),
    edges: Array.isArray(source.edges) ? source.edges : [],
    nextId: typeof source.nextId === 'number' ? source.nextId : 1,
    ...(typeof source.structureSignature === 'string' ? { structureSignature: source.structureSignature } : {}),
  });
}

export async function deleteRecord(id: string): Promise<void> {
  await runRequest(STORE_PATIENTS, 'readwrite', (s) => s.delete(id), DURABLE);
}

// ---- Reads ----------------------------------------------------------------------

export async function getRecord(id: string): Promise<PatientRecord | undefined> {
  const stored = await runRequest(STORE_PATIENTS, 'readonly', (s) => s.get(id) as IDBRequest<unknown>);
  if (stored === undefined) return undefined;
  return (await openSealedRecord(stored)) as PatientRecord;
}

/** Every record, opened; fails as a whole when one cannot be opened. */
export async function getAllRecords(): Promise<PatientRecord[]> {
  const stored = await runRequest(STORE_PATIENTS, 'readonly', (s) => s.getAll());
  return Promise.all(stored.map(async (value) => (await openSealedRecord(value)) as PatientRecord));
}

async function summaryOf(stored: unknown): Promise<RecordSummary | null> {
  try {
    return summariseRecord((await openSealedRecord(stored)) as PatientRecord);
  } catch {
    return unreadableSummary(stored);
  }
}

/** Every record as a list entry, most recently updated first; unreadable ones are listed as such. */
export async function listRecords(): Promise<RecordSummary[]> {
  try {
    await migrateLegacyGenogram();
  } catch (error) {
    // The legacy value stays where it is and the migration runs again next time.
    console.error('Migration du génogramme hérité impossible :', error);
  }
  const stored = await runRequest(STORE_PATIENTS, 'readonly', (s) => s.getAll());
  const entries = await Promise.all(stored.map(summaryOf));
  return sortSummaries(entries.filter((entry): entry is RecordSummary => entry !== null));
}

// ---- Legacy migration -------------------------------------------------------------

function readLegacyFromWebStorage(): unknown {
  try {
    const text = readStorage(LEGACY_KEY);
    return text === null ? undefined : JSON.parse(text);
  } catch (error) {
    console.error('Erreur de migration depuis localStorage :', error);
    return undefined;
  }
}

let migration: Promise<void> | null = null;

/**
 * Moves the single genogram of older versions into a record of its own, once:
 * it does nothing as soon as the store holds a record. Concurrent listings of
 * this page share one run.
 */
export function migrateLegacyGenogram(): Promise<void> {
  migration ??= runMigration().finally(() => {
    migration = null;
  });
  return migration;
}

async function runMigration(): Promise<void> {
  const found = await runTransaction([STORE_PATIENTS, STORE_STATE], 'readonly', async (tx) => {
    const state = tx.objectStore(STORE_STATE);
    const cleanupPending = (await requestResult(state.get(LEGACY_CLEANUP_KEY) as IDBRequest<unknown>)) !== undefined;
    if ((await requestResult(tx.objectStore(STORE_PATIENTS).count())) > 0) {
      return { cleanupPending, empty: false, fromState: undefined as unknown };
    }
    return {
      cleanupPending,
      empty: true,
      fromState: await requestResult(state.get(LEGACY_KEY) as IDBRequest<unknown>),
    };
  });
  if (found.cleanupPending) {
    // Already migrated: what is left is the clear copy, never a genogram to migrate again.
    await removeLegacyFromWebStorage();
    return;
  }
  if (!found.empty) return;
  const inState = found.fromState !== undefined;
  const legacy = inState ? found.fromState : readLegacyFromWebStorage();
  if (!isKeyedObject(legacy) || !Array.isArray(legacy.nodes) || legacy.nodes.length === 0) return;

  const now = nowIso();
  const record: PatientRecord = {
    id: newRecordId(),
    firstName: traduire('dossier.migre.prenom'),
    lastName: traduire('dossier.migre.nom'),
    birthDate: '',
    createdAt: now,
    updatedAt: now,
    nodes: legacy.nodes,
    edges: Array.isArray(legacy.edges) ? legacy.edges : [],
    nextId: typeof legacy.nextId === 'number' ? legacy.nextId : 1,
  };
  const sealed = await sealRecord(record);
  const written = await runTransaction(
    [STORE_PATIENTS, STORE_STATE],
    'readwrite',
    async (tx) => {
      // Another window may have migrated meanwhile.
      if ((await requestResult(tx.objectStore(STORE_PATIENTS).count())) > 0) return false;
      tx.objectStore(STORE_PATIENTS).put(sealed);
      // Web Storage cannot join this transaction: the mark makes every later
      // start remove the clear copy until that succeeds.
      if (inState) tx.objectStore(STORE_STATE).delete(LEGACY_KEY);
      else tx.objectStore(STORE_STATE).put(true, LEGACY_CLEANUP_KEY);
      return true;
    },
    DURABLE,
  );
  if (written && !inState) await removeLegacyFromWebStorage();
}

/** Removes the clear Web Storage copy of a migrated genogram, then its mark; kept for the next start on failure. */
async function removeLegacyFromWebStorage(): Promise<void> {
  if (!removeStorage(LEGACY_KEY)) {
    console.error('Effacement du génogramme hérité de localStorage impossible ; nouvel essai au prochain démarrage.');
    return;
  }
  await runRequest(STORE_STATE, 'readwrite', (s) => s.delete(LEGACY_CLEANUP_KEY));
}

// ---- Settings ---------------------------------------------------------------------

/** The stored value of a setting, or undefined when there is none. */
export function getSetting<T = unknown>(key: string): Promise<T | undefined> {
  return runRequest(STORE_SETTINGS, 'readonly', (s) => s.get(key) as IDBRequest<T | undefined>);
}

export async function setSetting(key: string, value: unknown): Promise<void> {
  await runRequest(STORE_SETTINGS, 'readwrite', (s) => s.put(value, key));
}

export async function deleteSetting(key: string): Promise<void> {
  await runRequest(STORE_SETTINGS, 'readwrite', (s) => s.delete(key));
}
