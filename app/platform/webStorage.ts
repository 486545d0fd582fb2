// Small texts kept in the page's Web Storage. The web view may lack it or
// refuse any call (private mode, quota, storage disabled by policy), so every
// accessor answers null or false instead of throwing.

function storage(): Storage | null {
  try {
    // Reading the global itself may throw a security error.
    return typeof localStorage === 'undefined' || localStorage === null ? null : localStorage;
  } catch {
    return null;
  }
}

export function readStorage(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Like readStorage, but undefined when the storage is missing or refuses the read. */
export function readStorageIfReadable(key: string): string | null | undefined {
  try {
    const store = storage();
    return store === null ? undefined : store.getItem(key);
  } catch {
    return undefined;
  }
}

export function writeStorage(key: string, value: string): boolean {
  const store = storage();
  if (!store) return false;
  try {
    store.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeStorage(key: string): boolean {
  const store = storage();
  if (!store) return false;
  try {
    store.removeItem(key);
    return true;
  } catch {
    return false;
  }
}
