// What the record store does with what it finds in IndexedDB, on Chromium's
// own database and Web Crypto, through the storage modules.
import { describe, expect, it } from 'vitest';

import { chromiumDuFichier, openHarness } from './browser';
import { readStore, seedPatients } from './journeys';

const chromium = chromiumDuFichier();

describe('stored records', () => {
  it('lists a damaged record and one sealed under another key as unreadable, the others as usual', async () => {
    // A record sealed by another vault: readable there, nowhere else.
    const elsewhere = await openHarness(chromium.browser);
    const foreign = await elsewhere.page.evaluate(async () => {
      const { vault, store } = window.harness;
      await vault.activateVault('autre-coffre');
      const record = await store.createRecord({ firstName: 'Étrangère' });
      return await vault.sealRecord({ ...record, id: 'patient-3-c', updatedAt: '2026-01-03T00:00:00.000Z' });
    });
    await elsewhere.context.close();

    const { context, page } = await openHarness(chromium.browser);
    const result = await page.evaluate(async () => {
      const { vault, store } = window.harness;
      await vault.activateVault('mon-coffre');
      const kept = await store.createRecord({ firstName: 'Léa', lastName: 'Roux' });
      return { kept: kept.id };
    });
    const damaged = {
      id: 'patient-2-b',
      updatedAt: '2026-01-02T00:00:00.000Z',
      vault: 1,
      iv: 'AAAAAAAAAAAAAAAA',
      data: 'AAAAAAAAAAAAAAAAAAAAAAAAAAAA',
    };
    await seedPatients(page, [damaged, foreign, { id: 'patient-4-d', vault: 0, nodes: 'pas une liste' }]);

    const listed = await page.evaluate(async (kept) => {
      const { store } = window.harness;
      const list = await store.listRecords();
      const opened = await store.getRecord(kept);
      const failed = await store.getRecord('patient-2-b').then(
        () => 'opened',
        () => 'refused',
      );
      return { list, opened: opened?.firstName, failed };
    }, result.kept);
    expect(listed.list.map((entry) => [entry.id, 'illisible' in entry ? entry.illisible : entry.firstName])).toEqual([
      [result.kept, 'Léa'],
      ['patient-3-c', true],
      ['patient-2-b', true],
      ['patient-4-d', ''],
    ]);
    expect(listed).toMatchObject({ opened: 'Léa', failed: 'refused' });
    await context.close();
  });

  it('refuses writes and exports while locked, and writes nothing', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const result = await page.evaluate(async () => {
      const { vault, store } = window.harness;
      const plainExport = await vault.encryptExport('{"texte":"clair"}');
      await vault.activateVault('mon-coffre');
      const record = await store.createRecord({ firstName: 'Léa' });
      vault.lockVault();
      const refusal = (promise: Promise<unknown>) =>
        promise.then(
          () => 'done',
          (error: Error) => error.message,
        );
      return {
        plainExport,
        create: await refusal(store.createRecord({ firstName: 'Zoé' })),
        update: await refusal(store.updateRecord({ ...record, firstName: 'Changé' })),
        read: await refusal(store.getRecord(record.id)),
        exported: await refusal(vault.encryptExport('{}')),
        list: await store.listRecords(),
      };
    });
    expect(result).toMatchObject({
      plainExport: '{"texte":"clair"}',
      create: 'Coffre verrouillé : écriture refusée, déverrouillage requis.',
      update: 'Coffre verrouillé : écriture refusée, déverrouillage requis.',
      read: 'Dossier chiffré : déverrouillage requis.',
      exported: 'Coffre verrouillé : export refusé, déverrouillage requis.',
      list: [{ illisible: true, updatedAt: expect.stringMatching(/Z$/) }],
    });
    expect(await readStore(page, 'patients')).toHaveLength(1);
    await context.close();
  });
});

describe('writing records safely', () => {
  it('never writes in clear when the vault configuration cannot be read', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const record = await page.evaluate(async () => {
      const { vault, store } = window.harness;
      await vault.activateVault('mon-coffre');
      return store.createRecord({ firstName: 'Léa', lastName: 'Roux' });
    });
    const patients = await readStore(page, 'patients');
    const [config] = await readStore(page, 'settings');

    // The same vault in a database of an older layout, held open by another
    // window of an older version: the next open, an upgrade, is blocked.
    const older = await context.newPage();
    await older.goto(page.url());
    await older.evaluate(
      async ({ patients, config }) => {
        await new Promise<void>((resolve, reject) => {
          const removal = indexedDB.deleteDatabase('genogramme-db');
          removal.onsuccess = () => resolve();
          removal.onerror = () => reject(removal.error);
        });
        const held = await new Promise<IDBDatabase>((resolve, reject) => {
          const open = indexedDB.open('genogramme-db', 2);
          open.onupgradeneeded = () => {
            open.result.createObjectStore('state');
            open.result.createObjectStore('settings');
            open.result.createObjectStore('patients', { keyPath: 'id' });
          };
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const tx = open.result.transaction(['patients', 'settings'], 'readwrite');
            for (const value of patients) tx.objectStore('patients').put(value);
            tx.objectStore('settings').put(config, 'vault-config');
            tx.oncomplete = () => resolve(open.result);
            tx.onerror = () => reject(tx.error);
          };
        });
        (window as unknown as { held: IDBDatabase }).held = held;
      },
      { patients, config },
    );

    // A fresh page: nothing in memory, the configuration unreadable.
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
    expect(await page.evaluate(() => window.harness.vault.readVaultConfig())).toBeNull();
    // The other window goes away: the database opens again.
    await older.evaluate(() => (window as unknown as { held: IDBDatabase }).held.close());

    const outcome = await page.evaluate(
      async ({ record }) => {
        const { store, vault } = window.harness;
        return {
          update: await refusal(store.updateRecord({ ...record, firstName: 'En clair' })),
          create: await refusal(store.createRecord({ firstName: 'Nouvelle' })),
          exported: await refusal(vault.encryptExport('{"texte":"clair"}')),
        };
        function refusal(promise: Promise<unknown>) {
          return promise.then(
            () => 'written',
            (error: Error) => error.message,
          );
        }
      },
      { record },
    );
    expect(outcome).toEqual({
      update: 'Coffre verrouillé : écriture refusée, déverrouillage requis.',
      create: 'Coffre verrouillé : écriture refusée, déverrouillage requis.',
      exported: 'Coffre verrouillé : export refusé, déverrouillage requis.',
    });
    expect(await readStore(page, 'patients')).toEqual(patients);
    await context.close();
  });

  it('asks for strict durability for every write of a record', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const durabilities = await page.evaluate(async () => {
      const { vault, store } = window.harness;
      // What each transaction writing records was opened with, as the platform reports it.
      const seen: string[] = [];
      const open = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (this: IDBDatabase, ...args: Parameters<typeof open>) {
        const tx = open.apply(this, args);
        if (tx.mode === 'readwrite' && tx.objectStoreNames.contains('patients')) seen.push(`${tx.durability}`);
        return tx;
      } as typeof open;
      localStorage.setItem('genogram-app-data', JSON.stringify({ nodes: [{ id: 'patient' }], edges: [], nextId: 2 }));
      await vault.activateVault('mon-coffre');
      const [migrated] = await store.listRecords();
      const created = await store.createRecord({ firstName: 'Léa' });
      const restored = await store.createRecord({ firstName: 'Zoé' }, { nodes: [], edges: [], nextId: 1 });
      await store.updateRecord({ ...created, firstName: 'Lucie' });
      await store.duplicateRecord(created, { firstName: 'Copie' });
      await store.deleteRecord(restored.id);
      await store.deleteRecord(migrated!.id);
      return seen;
    });
    // Set-up, migration, creation, restore, save, duplicate, two deletions.
    expect(durabilities).toEqual(Array(8).fill('strict'));
    await context.close();
  });

  it('opens a sealed record only under the key it is stored under', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const ids = await page.evaluate(async () => {
      const { vault, store } = window.harness;
      await vault.activateVault('mon-coffre');
      const alice = await store.createRecord({ firstName: 'Alice' });
      const berthe = await store.createRecord({ firstName: 'Berthe' });
      return { alice: alice.id, berthe: berthe.id };
    });
    const stored = (await readStore(page, 'patients')) as Array<{ id: string }>;
    const alice = stored.find((value) => value.id === ids.alice)!;
    // Alice's sealed record copied over Berthe's entry.
    await seedPatients(page, [{ ...alice, id: ids.berthe }]);

    const seen = await page.evaluate(async (ids) => {
      const { store } = window.harness;
      const list = await store.listRecords();
      return {
        list: list.map((entry) => [entry.id, 'illisible' in entry && entry.illisible ? 'illisible' : entry.firstName]),
        berthe: await store.getRecord(ids.berthe).then(
          (record) => record?.firstName,
          () => 'refused',
        ),
        alice: (await store.getRecord(ids.alice))?.firstName,
      };
    }, ids);
    expect(seen).toEqual({
      list: expect.arrayContaining([
        [ids.alice, 'Alice'],
        [ids.berthe, 'illisible'],
      ]),
      berthe: 'refused',
      alice: 'Alice',
    });
    expect(seen.list).toHaveLength(2);
    await context.close();
  });

  it('rejects a failed transaction with the failed request’s error', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const failure = await page.evaluate(async () => {
      const { database } = window.harness;
      try {
        await database.runTransaction('patients', 'readwrite', (tx) => {
          const patients = tx.objectStore('patients');
          patients.add({ id: 'patient-1-a' });
          patients.add({ id: 'patient-1-a' });
        });
        return 'completed';
      } catch (error) {
        return error instanceof DOMException ? error.name : String(error);
      }
    });
    expect(failure).toBe('ConstraintError');
    await context.close();
  });
});
