// Debian's Chromium driven by playwright-core, one fresh profile per page.
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { inject } from 'vitest';

export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS });
}

export function appUrl(): string {
  return inject('baseUrl');
}

export interface PageOptions {
  /** Web Storage entries present before the application starts. */
  storage?: Record<string, string>;
  locale?: string;
}

/** A page in a new profile, with the application loaded. */
export async function openApp(browser: Browser, options: PageOptions = {}): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: options.locale ?? 'fr-FR', acceptDownloads: true });
  if (options.storage) {
    // Only on the first load: a reload must see what the application itself stored.
    await context.addInitScript((entries) => {
      if (sessionStorage.getItem('e2e-seeded')) return;
      sessionStorage.setItem('e2e-seeded', '1');
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, options.storage);
  }
  const page = await context.newPage();
  await page.goto(appUrl());
  return { context, page };
}

/** The storage modules as the harness page exposes them. */
export interface Harness {
  vault: typeof import('../storage/vault');
  store: typeof import('../storage/recordStore');
  engine: typeof import('../engine');
}

declare global {
  interface Window {
    harness: Harness;
  }
}

/** A page in a new profile where `window.harness` calls the storage modules directly. */
export async function openHarness(browser: Browser): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'fr-FR' });
  const page = await context.newPage();
  await page.goto(`${inject('devUrl')}e2e/harness.html`);
  await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
  return { context, page };
}

export const ACCEPTED_TERMS = JSON.stringify({ version: 2, le: '2026-12-01T10:00:00.000Z' });
