// One SVG document rendered to PNG in headless Chromium, at its own size:
// the picture checks of the drawing tools share it.
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(resolve(root, 'app/package.json'));
const { chromium } = require('playwright-core');

/** Writes `svg` to `pngPath`; answers the rendered width and height. */
export async function renderSvgToPng(svg, pngPath, background = 'transparent') {
  const width = Math.ceil(Number(/ width="([\d.]+)"/.exec(svg)[1]));
  const height = Math.ceil(Number(/ height="([\d.]+)"/.exec(svg)[1]));
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage({ viewport: { width, height } });
    await page.setContent(`<!doctype html><html><body style="margin:0;background:${background}">${svg}</body></html>`);
    await page.locator('svg').first().screenshot({ path: pngPath });
  } finally {
    await browser.close();
  }
  return { width, height };
}
