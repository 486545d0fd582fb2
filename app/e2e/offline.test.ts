// The offline web application: the built application served by a plain
// static server that the journey stops and restarts, in Chromium with its
// real service worker.
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, launchBrowser } from './browser';
import { createRecord, setUpVault, unlock } from './journeys';

const DIST = resolve(__dirname, '../dist');
const NOTICES = '# Notices\n\nThe licences of the libraries the application ships.\n';
const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.md': 'text/markdown; charset=utf-8',
};

/**
 * A static server over one folder, switchable to another folder and able to
 * stop and start again on the same port (the same origin for the browser).
 * Paths without a file get the application page, as a site host would answer.
 */
class StaticSite {
  private server: Server | null = null;
  port = 0;
  constructor(public root: string) {}

  get url(): string {
    return `http://127.0.0.1:${this.port}/`;
  }

  async start(): Promise<void> {
    const server = createServer((request, response) => {
      const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
      let file = join(this.root, path);
      if (!file.startsWith(this.root) || !existsSync(file) || statSync(file).isDirectory()) {
        file = join(this.root, 'index.html');
      }
      response.writeHead(200, {
        'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(readFileSync(file));
    });
    await new Promise<void>((done) => server.listen(this.port, '127.0.0.1', done));
    this.port = (server.address() as AddressInfo).port;
    this.server = server;
  }

  async stop(): Promise<void> {
    const server = this.server;
    this.server = null;
    if (!server) return;
    server.closeAllConnections();
    await new Promise<void>((done) => server.close(() => done()));
  }
}

/** A copy of the built application, with the notices file the build places beside it. */
function copyOfBuild(): string {
  const dir = mkdtempSync(join(tmpdir(), 'zir-offline-'));
  cpSync(DIST, dir, { recursive: true });
  writeFileSync(join(dir, 'THIRD-PARTY-LICENSES.md'), NOTICES);
  return dir;
}

/**
 * The next version of `dir`'s build: its page carries a build mark, and the
 * worker's precache list the page's new revision, as a new build writes it.
 */
function nextBuild(dir: string): string {
  const next = mkdtempSync(join(tmpdir(), 'zir-offline-next-'));
  cpSync(dir, next, { recursive: true });
  const page = join(next, 'index.html');
  const before = readFileSync(page);
  const after = Buffer.from(
    before.toString('utf8').replace('<head>', '<head>\n    <meta name="zir-build" content="next" />'),
  );
  writeFileSync(page, after);
  const md5 = (bytes: Buffer) => createHash('md5').update(bytes).digest('hex');
  const worker = join(next, 'sw.js');
  const text = readFileSync(worker, 'utf8');
  expect(text).toContain(md5(before));
  writeFileSync(worker, text.replace(md5(before), md5(after)));
  return next;
}

const buildMark = (page: Page) =>
  page.evaluate(() => document.querySelector('meta[name="zir-build"]')?.getAttribute('content') ?? 'first');

/** Resolves once the worker of the page's origin is active, its copy complete. */
const workerReady = (page: Page) =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return { script: registration.active?.scriptURL ?? '', scope: registration.scope };
  });

let browser: Browser;
const folders: string[] = [];
let site: StaticSite;
let context: BrowserContext;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
  for (const dir of folders) rmSync(dir, { recursive: true, force: true });
});
afterEach(async () => {
  await context?.close();
  await site?.stop();
});

async function newContext(): Promise<BrowserContext> {
  context = await browser.newContext({ locale: 'fr-FR' });
  await context.addInitScript((terms) => {
    if (!localStorage.getItem('genogramme-cgv-acceptees')) localStorage.setItem('genogramme-cgv-acceptees', terms);
  }, ACCEPTED_TERMS);
  return context;
}

describe('offline web application', () => {
  it('opens offline after one visit, on any path, with the records; the notices stay the server’s file', async () => {
    const root = copyOfBuild();
    folders.push(root);
    site = new StaticSite(root);
    await site.start();
    await newContext();
    const page = await context.newPage();
    await page.goto(site.url);
    await setUpVault(page, undefined, false);
    await createRecord(page, 'Élise', 'Marchand');
    expect(await workerReady(page)).toEqual({ script: `${site.url}sw.js`, scope: site.url });

    // Under the worker's control, the notices address is still the file itself.
    await page.goto(`${site.url}THIRD-PARTY-LICENSES.md`);
    expect(await page.evaluate(() => document.body.innerText)).toContain('The licences of the libraries');

    await site.stop();
    for (const path of ['', 'dossiers/patient-1/fiche']) {
      await page.goto(`${site.url}${path}`);
      await page.locator('[data-ecran="verrou"]').waitFor();
      await unlock(page);
      await page.locator('[data-ecran="accueil"]').waitFor();
      expect(await page.locator('.carte-nom').allTextContents()).toEqual(['Élise Marchand']);
    }
  });

  it('keeps the running version while a page is open, and runs the new one once every page was closed', async () => {
    const first = copyOfBuild();
    const next = nextBuild(first);
    folders.push(first, next);
    site = new StaticSite(first);
    await site.start();
    await newContext();
    const page = await context.newPage();
    await page.goto(site.url);
    await workerReady(page);
    expect(await buildMark(page)).toBe('first');

    // The new version is published; the open page is reloaded and a second one opened.
    site.root = next;
    await page.reload();
    const second = await context.newPage();
    await second.goto(site.url);
    // The browser has fetched the new worker: it waits for the pages to go.
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration!.update();
      while (!registration!.waiting) {
        await new Promise<void>((done) => {
          const installing = registration!.installing;
          if (installing) installing.addEventListener('statechange', () => done(), { once: true });
          else registration!.addEventListener('updatefound', () => done(), { once: true });
        });
      }
    });
    expect(await buildMark(page)).toBe('first');
    expect(await buildMark(second)).toBe('first');
    await second.reload();
    expect(await buildMark(second)).toBe('first');

    await page.close();
    await second.close();
    const reopened = await context.newPage();
    await reopened.goto(site.url);
    expect(await buildMark(reopened)).toBe('next');
  });
});
