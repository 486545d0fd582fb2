// Writes screenshots of the built application into build/screenshots/.
//   node e2e/screenshots.mjs
import { mkdir } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';
import { preview } from 'vite';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = resolve(here, '../../build/screenshots');
const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const shots = [
  { name: 'terms-fr', locale: 'fr-FR', ready: '[data-ecran="cgv"]' },
  { name: 'terms-en', locale: 'en-GB', ready: '[data-ecran="cgv"]' },
  { name: 'terms-pseudo', locale: 'fr-FR', storage: { 'genogramme-langue': 'pseudo' }, ready: '[data-ecran="cgv"]' },
];

await mkdir(outDir, { recursive: true });
const server = await preview({
  root: resolve(here, '..'),
  configFile: resolve(here, '../vite.config.ts'),
  logLevel: 'warn',
  preview: { host: '127.0.0.1', port: 0 },
});
const { port } = server.httpServer.address();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS });
try {
  for (const shot of shots) {
    const context = await browser.newContext({ locale: shot.locale, viewport: { width: 1280, height: 800 } });
    if (shot.storage) {
      await context.addInitScript((entries) => {
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      }, shot.storage);
    }
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.locator(shot.ready).waitFor();
    const file = resolve(outDir, `${shot.name}.png`);
    await page.screenshot({ path: file });
    console.log(file);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
