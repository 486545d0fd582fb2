import { describe, expect, it } from 'vitest';

import { chromiumDuFichier, openApp } from './browser';

const chromium = chromiumDuFichier();

const heading = (page: import('playwright-core').Page) => page.locator('[data-ecran="cgv"] h1').textContent();

describe('interface language', () => {
  it('keeps a stored pseudo-locale across a reload and draws pseudo texts', async () => {
    const { context, page } = await openApp(chromium.browser, { storage: { 'genogramme-langue': 'pseudo' } });
    await page.locator('[data-ecran="cgv"]').waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('pseudo');
    expect(await heading(page)).toBe('⟦Áṽáñŧ đé çøɱɱéñçéŕ······⟧');

    await page.reload();
    await page.locator('[data-ecran="cgv"]').waitFor();
    expect(await page.evaluate(() => localStorage.getItem('genogramme-langue'))).toBe('pseudo');
    expect(await heading(page)).toBe('⟦Áṽáñŧ đé çøɱɱéñçéŕ······⟧');
    await context.close();
  });

  it.each([
    ['en-GB', undefined, 'en', 'Before you start'],
    ['de-DE', undefined, 'fr', 'Avant de commencer'],
    ['en-US', 'de', 'en', 'Before you start'],
    ['en-US', 'fr', 'fr', 'Avant de commencer'],
  ])('browser %s with stored %s starts in %s', async (locale, stored, lang, title) => {
    const storage = stored ? { 'genogramme-langue': stored } : undefined;
    const { context, page } = await openApp(chromium.browser, { locale, storage });
    await page.locator('[data-ecran="cgv"]').waitFor();
    expect(await page.evaluate(() => document.documentElement.lang)).toBe(lang);
    expect(await heading(page)).toBe(title);
    await context.close();
  });
});
