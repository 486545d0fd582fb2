// What the record store does with what it finds in IndexedDB, on Chromium's
// own database and Web Crypto, through the storage modules.
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { launchBrowser, openHarness } from './browser';
import { readStore, seedPatients } from './journeys';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
});

describe('stored records', () => {
  it('lists a damaged record and one sealed under another key as unreadable, the others as usual', async () => {
    // A record sealed by another vault: readable there, nowhere else.
    const elsewhere = await openHarness(browser);
    const foreign = await elsewhere.page.evaluate(async () => {
      const { vault, store } = window.harness;
      await vault.activateVault('autre-coffre');
      const record = await store.createRecord({ firstName: 'Étrangère' });
      return (await vault.sealRecord({ ...record, id: 'patient-3-c', updatedAt: '2026-01-03T00:00:00.000Z' }));
    });
    await elsewhere.context.close();

    const { context, page } = await openHarness(browser);
    const result = await page.evaluate(async () => {
      const { vault, store } = window.harness;
      await vault.activateVault('mon-coffre');
      const kept = await store.createRecord({ firstName: 'Léa', lastName: 'Roux' });
      return { kept: kept.id };
    });
    const damaged = { id: 'patient-2-b', updatedAt: '2026-01-02T00:00:00.000Z', vault: 1, iv: 'AAAAAAAAAAAAAAAA', data: 'AAAAAAAAAAAAAAAAAAAAAAAAAAAA' };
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
    const { context, page } = await openHarness(browser);
    const result = await page.evaluate(async () => {
      const { vault, store } = window.harness;
      const plainExport = await vault.encryptExport('{"texte":"clair"}');
      await vault.activateVault('mon-coffre');
      const record = await store.createRecord({ firstName: 'Léa' });
      vault.lockVault();
      const refusal = (promise: Promise<unknown>) => promise.then(() => 'done', (error: Error) => error.message);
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
