// Debian's Chromium driven by playwright-core, one fresh profile per page.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, inject } from 'vitest';

import { launchChromium } from './chromium.mjs';

export function launchBrowser(): Promise<Browser> {
  return launchChromium();
}

/**
 * One Chromium for a file's journeys, started before the first and closed after
 * the last. The profiles a journey opened are closed after it; those opened
 * before it (a group's shared page) stay open for the next.
 */
export function chromiumDuFichier(): { readonly browser: Browser } {
  let browser: Browser | undefined;
  let avant = new Set<BrowserContext>();
  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
  });
  beforeEach(() => {
    avant = new Set(browser?.contexts());
  });
  afterEach(async () => {
    const ouverts = browser?.contexts().filter((context) => !avant.has(context)) ?? [];
    await Promise.all(ouverts.map((context) => context.close()));
  });
  return {
    get browser() {
      if (!browser) throw new Error('Chromium is started before the first journey');
      return browser;
    },
  };
}

export function appUrl(): string {
  return inject('baseUrl');
}

export interface PageOptions {
  /** Web Storage entries present before the application starts. */
  storage?: Record<string, string>;
  locale?: string;
  /** The time zone the page lives in (the machine's unless told). */
  timezoneId?: string;
  viewport?: { width: number; height: number };
  /** Where the application is served from: the built one unless told. */
  url?: string;
  /** Called with the page before it loads, to listen to it from the start. */
  beforeLoad?: (page: Page) => void;
}

/** A page in a new profile, with the application loaded. */
export async function openApp(
  browser: Browser,
  options: PageOptions = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    locale: options.locale ?? 'fr-FR',
    acceptDownloads: true,
    ...(options.timezoneId ? { timezoneId: options.timezoneId } : {}),
    ...(options.viewport ? { viewport: options.viewport } : {}),
  });
  if (options.storage) {
    // Only on the first load: a reload must see what the application itself stored.
    await context.addInitScript((entries) => {
      if (sessionStorage.getItem('e2e-seeded')) return;
      sessionStorage.setItem('e2e-seeded', '1');
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, options.storage);
  }
  const page = await context.newPage();
  options.beforeLoad?.(page);
  await page.goto(options.url ?? appUrl());
  return { context, page };
}

/** A page in a new profile whose Web Storage throws on every access, with the application loaded. */
export async function openAppWithoutWebStorage(browser: Browser): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ locale: 'fr-FR' });
  await context.addInitScript(() => {
    const refuse = () => {
      throw new DOMException('refused', 'SecurityError');
    };
    Object.defineProperty(window, 'localStorage', { get: refuse });
  });
  const page = await context.newPage();
  await page.goto(appUrl());
  return { context, page };
}

/** The storage modules as the harness page exposes them. */
export interface Harness {
  vault: typeof import('../storage/vault');
  store: typeof import('../storage/recordStore');
  database: typeof import('../storage/database');
  engine: typeof import('../engine');
}

declare global {
  interface Window {
    harness: Harness;
  }
}

/**
 * A test page of the development server (`e2e/<name>.html`) in a new profile,
 * once it says it is ready.
 */
export async function openTestPage(
  browser: Browser,
  name: string,
  options: { viewport?: { width: number; height: number }; query?: string; beforeLoad?: (page: Page) => void } = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    locale: 'fr-FR',
    ...(options.viewport ? { viewport: options.viewport } : {}),
  });
  const page = await context.newPage();
  options.beforeLoad?.(page);
  await page.goto(`${inject('devUrl')}e2e/${name}.html${options.query ?? ''}`);
  await page.waitForFunction(() => document.documentElement.dataset.ready === '1');
  return { context, page };
}

/** A page in a new profile where `window.harness` calls the storage modules directly. */
export function openHarness(browser: Browser): Promise<{ context: BrowserContext; page: Page }> {
  return openTestPage(browser, 'harness');
}

export const ACCEPTED_TERMS = JSON.stringify({ version: 2, le: '2026-12-01T10:00:00.000Z' });

/** The Web Storage entry of terms already accepted, for journeys that start past them. */
export const TERMS_STORAGE = { 'genogramme-cgv-acceptees': ACCEPTED_TERMS };
