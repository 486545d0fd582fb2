// The local database `genogramme-db`. Every operation opens the database,
// runs one transaction and resolves only when that transaction has completed,
// so a resolved write is on disk.

export const DB_NAME = 'genogramme-db';
export const DB_VERSION = 3;
export const STORE_PATIENTS = 'patients';
export const STORE_SETTINGS = 'settings';
export const STORE_STATE = 'state';

export type StoreName = typeof STORE_PATIENTS | typeof STORE_SETTINGS | typeof STORE_STATE;

/** The answer of one request. Awaiting it inside a transaction keeps the transaction alive. */
export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    // A failed request reaches the transaction before the transaction records
    // the error (it is still null here): the cause is the request's own error.
    tx.onerror = (event) => reject(failureOf(event.target) ?? tx.error ?? abortError());
    tx.onabort = () => reject(tx.error ?? abortError());
  });
}

function failureOf(target: EventTarget | null): DOMException | null {
  return target instanceof IDBRequest || target instanceof IDBTransaction ? target.error : null;
}

function abortError(): DOMException {
  return new DOMException('Transaction aborted', 'AbortError');
}

export function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let settled = false;
    const request = indexedDB.open(DB_NAME, DB_VERSION);
    request.onupgradeneeded = () => {
      // Versions 1 and 2 lack some stores; existing stores and their content stay as they are.
      const db = request.result;
      if (!db.objectStoreNames.contains(STORE_STATE)) db.createObjectStore(STORE_STATE);
      if (!db.objectStoreNames.contains(STORE_PATIENTS)) db.createObjectStore(STORE_PATIENTS, { keyPath: 'id' });
      if (!db.objectStoreNames.contains(STORE_SETTINGS)) db.createObjectStore(STORE_SETTINGS);
    };
    request.onsuccess = () => {
      const db = request.result;
      if (settled) {
        // The caller already gave up (blocked upgrade): do not keep a connection nobody closes.
        db.close();
        return;
      }
      settled = true;
      // Another window upgrading the database must not wait for this connection.
      db.onversionchange = () => db.close();
      resolve(db);
    };
    request.onerror = () => {
      settled = true;
      reject(request.error);
    };
    request.onblocked = () => {
      settled = true;
      reject(new DOMException('Database upgrade blocked by another window', 'AbortError'));
    };
  });
}

export interface TransactionOptions {
  /** Asks the platform to flush to disk before reporting completion. */
  strict?: boolean;
}

/**
 * Runs `work` in one transaction over `stores` and resolves with its result once
 * the transaction has completed. `work` may await only requests of that
 * transaction (any other wait would let the transaction commit early); when it
 * throws, the transaction is aborted and nothing it wrote stays.
 */
export async function runTransaction<T>(
  stores: StoreName | StoreName[],
  mode: IDBTransactionMode,
  work: (tx: IDBTransaction) => Promise<T> | T,
  options: TransactionOptions = {},
): Promise<T> {
  const db = await openDatabase();
  try {
    const tx = db.transaction(stores, mode, { durability: options.strict ? 'strict' : 'default' });
    const done = transactionDone(tx);
    let result: T;
    try {
      result = await work(tx);
    } catch (error) {
      try {
        tx.abort();
      } catch {
        // Already finished or aborted by the failed request itself.
      }
      done.catch(() => undefined);
      throw error;
    }
    await done;
    return result;
  } finally {
    db.close();
  }
}

/** One request in its own transaction, answered once the transaction has completed. */
export function runRequest<T>(
  store: StoreName,
  mode: IDBTransactionMode,
  request: (store: IDBObjectStore) => IDBRequest<T>,
  options?: TransactionOptions,
): Promise<T> {
  return runTransaction(store, mode, (tx) => requestResult(request(tx.objectStore(store))), options);
}
