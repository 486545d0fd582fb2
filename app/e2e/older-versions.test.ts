// Reading what older versions left behind: a vault whose configuration is of
// version 1 (the key derived from the password is itself the data key), and
// the single genogram kept in the `state` store.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { chromiumDuFichier, openHarness } from './browser';
import { readStore } from './journeys';

const chromium = chromiumDuFichier();

/** Writes an old vault: its configuration, two records sealed under its key, one plain, one damaged. */
function writeOldVault(page: Page): Promise<void> {
  return page.evaluate(async () => {
    const b64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const material = await crypto.subtle.importKey('raw', new TextEncoder().encode('ancien-mdp'), 'PBKDF2', false, [
      'deriveKey',
    ]);
    const key = await crypto.subtle.deriveKey(
      { name: 'PBKDF2', salt, iterations: 100000, hash: 'SHA-256' },
      material,
      { name: 'AES-GCM', length: 256 },
      false,
      ['encrypt'],
    );
    const encrypt = async (text: string) => {
      const iv = crypto.getRandomValues(new Uint8Array(12));
      const data = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode(text));
      return { iv: b64(iv), data: b64(new Uint8Array(data)) };
    };
    const record = (id: string, firstName: string) => ({
      id,
      firstName,
      lastName: 'Ancienne',
      birthDate: '',
      createdAt: '2024-01-01T00:00:00.000Z',
      updatedAt: '2024-01-01T00:00:00.000Z',
      nodes: [],
      edges: [],
      nextId: 1,
    });
    const sealed = async (id: string, firstName: string) => ({
      id,
      updatedAt: '2024-01-01T00:00:00.000Z',
      vault: 1,
      ...(await encrypt(JSON.stringify(record(id, firstName)))),
    });
    const config = { salt: b64(salt), iterations: 100000, verifier: await encrypt('genogramme-coffre-1') };
    const patients = [
      await sealed('patient-1-a', 'Alice'),
      await sealed('patient-2-b', 'Berthe'),
      record('patient-3-c', 'Claire'),
      {
        id: 'patient-4-d',
        updatedAt: '2024-01-01T00:00:00.000Z',
        vault: 1,
        iv: 'AAAAAAAAAAAAAAAA',
        data: 'AAAAAAAAAAAAAAAAAAAAAAAA',
      },
    ];
    await new Promise<void>((resolve, reject) => {
      const open = indexedDB.open('genogramme-db', 3);
      open.onupgradeneeded = () => {
        open.result.createObjectStore('state');
        open.result.createObjectStore('settings');
        open.result.createObjectStore('patients', { keyPath: 'id' });
      };
      open.onsuccess = () => {
        const tx = open.result.transaction(['patients', 'settings'], 'readwrite');
        for (const value of patients) tx.objectStore('patients').put(value);
        tx.objectStore('settings').put(config, 'vault-config');
        tx.oncomplete = () => {
          open.result.close();
          resolve();
        };
        tx.onerror = () => reject(tx.error);
      };
    });
  });
}

describe('a vault of version 1', () => {
  it('changes nothing on a wrong password, and rewrites every readable record under a new key on the right one', async () => {
    const { context, page } = await openHarness(chromium.browser);
    await writeOldVault(page);
    const before = { patients: await readStore(page, 'patients'), settings: await readStore(page, 'settings') };

    expect(await page.evaluate(() => window.harness.vault.unlockVault('mauvais'))).toBe(false);
    expect({ patients: await readStore(page, 'patients'), settings: await readStore(page, 'settings') }).toEqual(
      before,
    );

    const after = await page.evaluate(async () => {
      const { vault, store } = window.harness;
      const unlocked = await vault.unlockVault('ancien-mdp');
      const list = await store.listRecords();
      vault.lockVault();
      const again = await vault.unlockVault('ancien-mdp');
      return { unlocked, again, list, hasCode: await vault.hasRecoveryCode() };
    });
    expect(after).toMatchObject({ unlocked: true, again: true, hasCode: false });
    expect(
      after.list
        .map((entry) => ('illisible' in entry && entry.illisible ? `${entry.id} illisible` : entry.firstName))
        .sort(),
    ).toEqual(['Alice', 'Berthe', 'Claire', 'patient-4-d illisible']);

    const [config] = await readStore(page, 'settings');
    expect(config).toMatchObject({
      version: 2,
      iterations: 600000,
      recovery: null,
      password: { salt: expect.any(String) },
    });
    const patients = (await readStore(page, 'patients')) as Array<Record<string, unknown>>;
    for (const stored of patients) {
      expect(stored.vault).toBe(1);
      const old = before.patients.find((value) => (value as { id: string }).id === stored.id) as Record<
        string,
        unknown
      >;
      // Re-sealed under the new key, except the damaged one, left as it was.
      if (stored.id === 'patient-4-d') expect(stored).toEqual(old);
      else expect(stored.data).not.toBe(old.data);
    }
    await context.close();
  });
});

describe('the genogram of an older version', () => {
  it('moves the genogram an older version left in the state store once, and never brings it back', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const result = await page.evaluate(async () => {
      const { store } = window.harness;
      const put = (value: unknown) =>
        new Promise<void>((resolve, reject) => {
          const open = indexedDB.open('genogramme-db', 3);
          open.onupgradeneeded = () => {
            open.result.createObjectStore('state');
            open.result.createObjectStore('settings');
            open.result.createObjectStore('patients', { keyPath: 'id' });
          };
          open.onsuccess = () => {
            const tx = open.result.transaction('state', 'readwrite');
            tx.objectStore('state').put(value, 'genogram-app-data');
            tx.oncomplete = () => {
              open.result.close();
              resolve();
            };
            tx.onerror = () => reject(tx.error);
          };
        });
      await put({ nodes: [], edges: [], nextId: 1 });
      const emptyLegacy = await store.listRecords();
      await put({ nodes: [{ id: 'patient' }, { id: 'node-2' }], nextId: 3 });
      const [first] = await store.listRecords();
      const again = await store.listRecords();
      const record = await store.getRecord(first!.id);
      await store.deleteRecord(first!.id);
      return { emptyLegacy, first, again: again.length, record, afterDelete: await store.listRecords() };
    });
    expect(result).toMatchObject({
      emptyLegacy: [],
      first: { firstName: 'Dossier', lastName: 'importé', birthDate: '', exemple: false },
      again: 1,
      record: { nodes: [{ id: 'patient' }, { id: 'node-2' }], edges: [], nextId: 3 },
      afterDelete: [],
    });
    expect(await readStore(page, 'state')).toEqual([]);
    await context.close();
  });
});

describe('the genogram an older version left in Web Storage', () => {
  it('removes its clear copy at the next start when the removal failed after the migration', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const first = await page.evaluate(async () => {
      const { store } = window.harness;
      localStorage.setItem(
        'genogram-app-data',
        JSON.stringify({ nodes: [{ id: 'patient' }, { id: 'node-2' }], nextId: 3 }),
      );
      // The platform refuses this one removal.
      const removeItem = Storage.prototype.removeItem;
      Storage.prototype.removeItem = () => {
        throw new DOMException('refused', 'SecurityError');
      };
      try {
        return await store.listRecords();
      } finally {
        Storage.prototype.removeItem = removeItem;
      }
    });
    expect(first).toMatchObject([{ firstName: 'Dossier', lastName: 'importé' }]);
    expect(await page.evaluate(() => localStorage.getItem('genogram-app-data'))).not.toBeNull();

    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
    const next = await page.evaluate(async () => {
      const { store } = window.harness;
      const list = await store.listRecords();
      await store.deleteRecord(list[0]!.id);
      return { list, afterDelete: await store.listRecords(), left: localStorage.getItem('genogram-app-data') };
    });
    expect(next).toEqual({ list: first, afterDelete: [], left: null });
    expect(await readStore(page, 'state')).toEqual([]);
    await context.close();
  });
});
