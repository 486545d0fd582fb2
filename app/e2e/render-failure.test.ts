import { readFile } from 'node:fs/promises';

import { describe, expect, it } from 'vitest';

import { appUrl, chromiumDuFichier } from './browser';

const chromium = chromiumDuFichier();

describe('a screen that fails to draw', () => {
  it('shows the error screen, journals one rendu entry and downloads the journal', async () => {
    const context = await chromium.browser.newContext({ locale: 'fr-FR', acceptDownloads: true });
    // The terms screen moves the focus into its dialog when shown: make that fail.
    await context.addInitScript(() => {
      HTMLElement.prototype.focus = function focus() {
        throw new Error('panne simulée du focus');
      };
    });
    const page = await context.newPage();
    await page.goto(appUrl());

    const screen = page.locator('[data-ecran="erreur"]');
    await screen.waitFor();
    expect(await screen.locator('h1').textContent()).toBe('Une erreur est survenue');
    expect(await screen.locator('code').textContent()).toBe('panne simulée du focus');

    const journal = await page.evaluate(() => JSON.parse(localStorage.getItem('genogramme-journal-erreurs') ?? '[]'));
    const rendu = journal.filter((entry: { type: string }) => entry.type === 'rendu');
    expect(rendu).toHaveLength(1);
    expect(rendu[0]).toMatchObject({ message: 'panne simulée du focus', fois: 1 });

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: "Télécharger le journal d'erreurs" }).click(),
    ]);
    expect(download.suggestedFilename()).toMatch(/^genogramme-journal-erreurs-\d{4}-\d\d-\d\d\.txt$/);
    const text = await readFile((await download.path())!, 'utf8');
    expect(text.split('\n')[0]).toBe('Journal d’erreurs — Ziridarivo v0.11.1');
    expect(text).toContain('] rendu\npanne simulée du focus\n');
    await context.close();
  });
});
