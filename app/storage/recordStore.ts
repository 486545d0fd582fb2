// The local database `genogramme-db`. Every operation opens the database,
// uses one transaction and resolves only when that transaction has completed,
// so a resolved write is on disk.

export const DB_NAME = 'genogramme-db';
export const DB_VERSION = 3;
export const STORE_PATIENTS = 'patients';
export const STORE_SETTINGS = 'settings';
export const STORE_STATE = 'state';

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new DOMException('Transaction aborted', 'AbortError'));
  });
}

export function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, DB_VERSION);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(STORE_PATIENTS)) db.createObjectStore(STORE_PATIENTS, { keyPath: 'id' });
      if (!db.objectStoreNames.contains(STORE_SETTINGS)) db.createObjectStore(STORE_SETTINGS);
      if (!db.objectStoreNames.contains(STORE_STATE)) db.createObjectStore(STORE_STATE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new DOMException('Database upgrade blocked by another window', 'AbortError'));
  });
}

async function withStore<T>(
  storeName: string,
  mode: IDBTransactionMode,
  work: (store: IDBObjectStore) => IDBRequest<T>,
): Promise<T> {
  const db = await openDatabase();
  try {
    const tx = db.transaction(storeName, mode);
    const done = transactionDone(tx);
    const result = requestResult(work(tx.objectStore(storeName)));
    await done;
    return await result;
  } finally {
    db.close();
  }
}

/** The stored value of a setting, or undefined when there is none. */
export function getSetting<T = unknown>(key: string): Promise<T | undefined> {
  return withStore(STORE_SETTINGS, 'readonly', (store) => store.get(key) as IDBRequest<T | undefined>);
}

export async function setSetting(key: string, value: unknown): Promise<void> {
  await withStore(STORE_SETTINGS, 'readwrite', (store) => store.put(value, key));
}
