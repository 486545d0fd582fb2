// Puts records into the application's database before it reads them (the
// version 3 layout), for the scripts that run outside the test runner.
export function seedRecords(page, records) {
  return page.evaluate(
    (values) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('genogramme-db', 3);
        open.onupgradeneeded = () => {
          const db = open.result;
          for (const name of ['state', 'settings']) if (!db.objectStoreNames.contains(name)) db.createObjectStore(name);
          if (!db.objectStoreNames.contains('patients')) db.createObjectStore('patients', { keyPath: 'id' });
        };
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('patients', 'readwrite');
          for (const value of values) tx.objectStore('patients').put(value);
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    records,
  );
}
