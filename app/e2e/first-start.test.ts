import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, appUrl, launchBrowser, openApp } from './browser';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
});

describe('first start', () => {
  it('shows the terms, and accepting them leads to the vault set-up', async () => {
    const { context, page } = await openApp(browser);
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
    const { context, page } = await openApp(browser, { storage: { 'genogramme-cgv-acceptees': stored } });
    await page.locator(`[data-ecran="${screen}"]`).waitFor();
    await context.close();
  });

  it('shows the terms when Web Storage throws, and accepting still lets the user in', async () => {
    const context = await browser.newContext({ locale: 'fr-FR' });
    await context.addInitScript(() => {
      const refuse = () => {
        throw new DOMException('refused', 'SecurityError');
      };
      Object.defineProperty(window, 'localStorage', { get: refuse });
    });
    const page = await context.newPage();
    await page.goto(appUrl());
    await page.getByRole('checkbox').check();
    await page.getByRole('button', { name: 'Accepter et ouvrir le logiciel' }).click();
    await page.locator('[data-ecran="coffre"]').waitFor();
    await context.close();
  });
});
