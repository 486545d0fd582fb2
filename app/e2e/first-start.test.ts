import { describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, chromiumDuFichier, openApp, openAppWithoutWebStorage } from './browser';
import { acceptTerms } from './journeys';

const chromium = chromiumDuFichier();

describe('first start', () => {
  it('shows the terms, and accepting them leads to the vault set-up', async () => {
    const { context, page } = await openApp(chromium.browser);
    const terms = page.locator('[data-ecran="cgv"]');
    await expect.poll(() => terms.isVisible()).toBe(true);
    const accept = page.getByRole('button', { name: 'Accepter et ouvrir le logiciel' });
    expect(await accept.isDisabled()).toBe(true);

    await page.getByRole('checkbox').check();
    await accept.click();

    await page.locator('[data-ecran="coffre"]').waitFor();
    const stored = await page.evaluate(() => localStorage.getItem('genogramme-cgv-acceptees'));
    expect(JSON.parse(stored!)).toMatchObject({ version: 2, le: expect.stringMatching(/^\d{4}-\d\d-\d\dT.*Z$/) });
    await context.close();
  });

  it.each([
    ['version 1', JSON.stringify({ version: 1, le: '2025-01-01T00:00:00.000Z' }), 'cgv'],
    ['text that is not JSON', 'oui', 'cgv'],
    ['an empty object', '{}', 'cgv'],
    ['version 2 written as text', '{"version":"2"}', 'coffre'],
    ['version 2', ACCEPTED_TERMS, 'coffre'],
  ])('a stored acceptance of %s shows the %s screen', async (_label, stored, screen) => {
    const { context, page } = await openApp(chromium.browser, { storage: { 'genogramme-cgv-acceptees': stored } });
    await page.locator(`[data-ecran="${screen}"]`).waitFor();
    await context.close();
  });

  it('shows the terms when Web Storage throws, and accepting still lets the user in', async () => {
    const { context, page } = await openAppWithoutWebStorage(chromium.browser);
    await acceptTerms(page);
    await page.locator('[data-ecran="coffre"]').waitFor();
    await context.close();
  });
});
