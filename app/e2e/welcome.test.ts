// The welcome panel at first start and the example record it opens.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { chromiumDuFichier, openApp, openAppWithoutWebStorage, TERMS_STORAGE } from './browser';
import { acceptTerms, readStore, setUpVault, unlock } from './journeys';

const chromium = chromiumDuFichier();

const panel = (page: Page) => page.locator('[data-ecran="bienvenue"]');
const person = (page: Page, name: string) => page.locator('.react-flow__node', { hasText: name }).first();
const readableNames = (page: Page) => page.locator('.carte:not(.carte-illisible) .carte-nom').allTextContents();

async function backToList(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
  await page.locator('[data-ecran="accueil"]').waitFor();
}

async function openExample(page: Page): Promise<void> {
  if (!(await panel(page).isVisible())) await page.getByRole('button', { name: 'Découvrir' }).click();
  await page.getByRole('button', { name: 'Voir un exemple' }).click();
  await page.locator('[data-ecran="editeur"]').waitFor();
}

describe('welcome panel', () => {
  let context: BrowserContext;
  let page: Page;
  beforeAll(async () => {
    ({ context, page } = await openApp(chromium.browser, { storage: TERMS_STORAGE }));
    await setUpVault(page, undefined, false);
  });
  afterAll(async () => {
    await context.close();
  });

  it('greets a first start once: closing it is remembered, and Découvrir brings it back', async () => {
    expect(await panel(page).isVisible()).toBe(true);

    await page.getByRole('button', { name: 'Fermer la présentation' }).click();
    expect(await panel(page).count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('genogramme-bienvenue-vue'))).toBe('1');

    await page.reload();
    await unlock(page);
    await page.locator('[data-ecran="accueil"]').waitFor();
    expect(await panel(page).count()).toBe(0);
    await page.getByRole('button', { name: 'Découvrir' }).click();
    expect(await panel(page).isVisible()).toBe(true);
  });

  it('opens the example, and opening it again reopens the same record', async () => {
    await openExample(page);
    // The whole family is there, laid out around Camille.
    for (const name of ['Camille', 'Théo', 'Zoé', 'Éric', 'Robert', 'Emma']) {
      await person(page, name).waitFor();
    }
    await backToList(page);
    expect(await readableNames(page)).toEqual(['Camille Exemple']);

    await openExample(page);
    await backToList(page);
    expect(await readableNames(page)).toEqual(['Camille Exemple']);
    expect(await readStore(page, 'patients')).toHaveLength(1);
  });

  it('builds the example again when the stored one can no longer be read', async () => {
    // Damage the sealed example in place, as a disk fault or a foreign write would.
    await page.evaluate(
      () =>
        new Promise<void>((resolve, reject) => {
          const open = indexedDB.open('genogramme-db');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const db = open.result;
            const store = db.transaction('patients', 'readwrite').objectStore('patients');
            const all = store.getAll();
            all.onsuccess = () => {
              // One character of the ciphertext (the longest text of the sealed entry) changed.
              const entry = (all.result as Record<string, unknown>[])[0]!;
              const [field, text] = Object.entries(entry)
                .filter((pair): pair is [string, string] => typeof pair[1] === 'string')
                .sort((a, b) => b[1].length - a[1].length)[0]!;
              const at = Math.floor(text.length / 2);
              const flipped = text[at] === 'A' ? 'B' : 'A';
              const put = store.put({ ...entry, [field]: text.slice(0, at) + flipped + text.slice(at + 1) });
              put.onsuccess = () => {
                db.close();
                resolve();
              };
              put.onerror = () => reject(put.error);
            };
          };
        }),
    );
    await page.reload();
    await unlock(page);
    await page.locator('[data-ecran="accueil"]').waitFor();
    expect(await page.locator('.carte-illisible').count()).toBe(1);

    await openExample(page);
    await person(page, 'Théo').waitFor();
    await backToList(page);
    expect(await readableNames(page)).toEqual(['Camille Exemple']);
    expect(await readStore(page, 'patients')).toHaveLength(2);
  });
});

describe('stored welcome flag', () => {
  it.each([
    ['nothing', null, true],
    ['text that is not JSON', '{oups', true],
    ['another value', 'true', true],
    ['"1"', '1', false],
  ])('with %s stored, the panel is shown: %s', async (_label, stored, shown) => {
    const storage: Record<string, string> = { ...TERMS_STORAGE };
    if (stored !== null) storage['genogramme-bienvenue-vue'] = stored;
    const { context, page } = await openApp(chromium.browser, { storage });
    await setUpVault(page, undefined, false);
    await page.locator('.accueil-dossiers').waitFor();
    expect(await panel(page).isVisible()).toBe(shown);
    await context.close();
  });

  it('counts a Web Storage that cannot be read as seen, and the home screen still works', async () => {
    const { context, page } = await openAppWithoutWebStorage(chromium.browser);
    await acceptTerms(page);
    await setUpVault(page, undefined, false);
    await page.locator('.accueil-dossiers').waitFor();
    expect(await panel(page).count()).toBe(0);
    // The example still opens from Découvrir.
    await openExample(page);
    await context.close();
  });
});
