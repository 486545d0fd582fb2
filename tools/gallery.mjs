// The gallery of the notation drawing: every person symbol variant and every
// line style side by side, rendered to build/screenshots/gallery.png.
//   node tools/gallery.mjs            (after building build/bin/ziridarivo-gallery)
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const outDir = resolve(root, 'build/screenshots');
const svgPath = resolve(outDir, 'gallery.svg');
const pngPath = resolve(outDir, 'gallery.png');

const require = createRequire(resolve(root, 'app/package.json'));
const { chromium } = require('playwright-core');

mkdirSync(outDir, { recursive: true });
execFileSync(resolve(root, 'build/bin/ziridarivo-gallery'), [svgPath], { stdio: 'inherit' });
const svg = readFileSync(svgPath, 'utf8');
const width = Number(/ width="([\d.]+)"/.exec(svg)[1]);
const height = Number(/ height="([\d.]+)"/.exec(svg)[1]);

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage({ viewport: { width: Math.ceil(width), height: Math.ceil(height) } });
  await page.setContent(`<!doctype html><html><body style="margin:0">${svg}</body></html>`);
  await page.locator('svg').first().screenshot({ path: pngPath });
  console.log(`gallery: ${pngPath}`);
} finally {
  await browser.close();
}
