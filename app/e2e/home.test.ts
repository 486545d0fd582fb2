import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, launchBrowser, openApp } from './browser';
import { createRecord, readStore, seedPatients, setUpVault, unlock } from './journeys';

let browser: Browser;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  ({ context, page } = await openApp(browser, { storage: { 'genogramme-cgv-acceptees': ACCEPTED_TERMS } }));
  await setUpVault(page, undefined, false);
});
afterAll(async () => {
  await context.close();
  await browser.close();
});

const names = () => page.locator('.carte-nom').allTextContents();

/** Answers the next yes/no question and gives its text. */
async function answer(yes: boolean, click: () => Promise<void>): Promise<string> {
  let text = '';
  page.once('dialog', (dialog) => {
    text = dialog.message();
    void (yes ? dialog.accept() : dialog.dismiss());
  });
  await click();
  return text;
}

describe('home screen', () => {
  it('warns about a birth date it cannot read without blocking, and empties the form on cancel', async () => {
    await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
    expect(await page.locator('.accueil-vide').count()).toBe(0);
    await page.getByLabel('Date de naissance').fill('au printemps');
    expect(await page.locator('.note-date').textContent()).toBe(
      'Format non reconnu — exemples : 1980, vers 1980, avant 1982, 12/05/1980.',
    );
    await page.getByLabel('Date de naissance').fill('vers 1980');
    expect(await page.locator('.note-date').count()).toBe(0);
    await page.getByRole('button', { name: 'Annuler' }).click();
    await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
    expect(await page.getByLabel('Date de naissance').inputValue()).toBe('');
    await page.getByRole('button', { name: 'Annuler' }).click();
  });

  it('shows initials only when asked, and remembers it at the next start', async () => {
    await createRecord(page, 'Élise', 'Marchand', 'quand il neigeait');
    await createRecord(page, '', '');
    expect(await names()).toEqual(['Sans nom', 'Élise Marchand']);
    expect(await page.locator('.carte-detail').allTextContents()).toEqual([
      'Date de naissance non renseignée',
      'quand il neigeait',
    ]);
    await page.getByRole('button', { name: 'Afficher seulement les initiales' }).click();
    expect(await names()).toEqual(['Sans nom', 'É. M.']);

    await page.reload();
    await unlock(page);
    await page.locator('[data-ecran="accueil"]').waitFor();
    expect(await names()).toEqual(['Sans nom', 'É. M.']);
    await page.getByRole('button', { name: 'Afficher seulement les initiales' }).click();
  });

  it('writes the initials as the editor anonymises: a decomposed accent stays on its letter', async () => {
    await createRecord(page, 'e\u0301ric', 'van Dam');
    const toggle = page.getByRole('button', { name: 'Afficher seulement les initiales' });
    await toggle.click();
    expect(await names()).toEqual(['E\u0301. V.', 'Sans nom', 'É. M.']);
    await toggle.click();
    await answer(true, () => page.getByRole('button', { name: 'Supprimer le dossier de e\u0301ric van Dam' }).click());
    await expect.poll(names).toEqual(['Sans nom', 'Élise Marchand']);
  });

  it('deletes a record only on a yes, naming an unnamed one "ce dossier"', async () => {
    const remove = () => page.getByRole('button', { name: 'Supprimer le dossier de Sans nom' }).click();
    expect(await answer(false, remove)).toBe(
      'Supprimer définitivement le dossier de ce dossier ? Cette action est irréversible.',
    );
    expect(await names()).toEqual(['Sans nom', 'Élise Marchand']);
    await answer(true, remove);
    await expect.poll(names).toEqual(['Élise Marchand']);
  });

  it('offers only the removal of an unreadable record, and leaves the others alone', async () => {
    await seedPatients(page, [
      {
        id: 'patient-9-z',
        updatedAt: '2027-01-01T00:00:00.000Z',
        vault: 1,
        iv: 'AAAAAAAAAAAAAAAA',
        data: 'AAAAAAAAAAAAAAAAAAAAAAAA',
      },
    ]);
    await page.reload();
    await unlock(page);
    const unreadable = page.locator('.carte-illisible');
    await unreadable.waitFor();
    expect(await unreadable.locator('button').count()).toBe(1);
    expect(await page.locator('.accueil-dossiers h2').textContent()).toBe('Dossiers patients · 2');

    const text = await answer(true, () => page.getByRole('button', { name: 'Retirer ce dossier illisible' }).click());
    expect(text).toBe(
      'Retirer définitivement ce dossier illisible ? Son contenu n’a pas pu être lu, et cette suppression ne peut pas être annulée.',
    );
    await expect.poll(() => unreadable.count()).toBe(0);
    expect(await names()).toEqual(['Élise Marchand']);
    expect(await readStore(page, 'patients')).toHaveLength(1);
  });

  it('shows the settings in place of the list, and leaves them for a new record', async () => {
    await page.getByRole('button', { name: 'Réglages' }).click();
    await page.locator('[data-ecran="reglages"]').waitFor();
    expect(await page.locator('.cartes').count()).toBe(0);
    await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
    expect(await page.getByRole('button', { name: 'Réglages' }).getAttribute('aria-pressed')).toBe('false');
    expect(await page.getByLabel('Prénom').evaluate((el) => el === document.activeElement)).toBe(true);
  });
});
