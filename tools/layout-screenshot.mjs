// The automatic layout looked at: the generated 100-person genogram of the
// benchmarks, laid out by `ziridarivo-cli layout`, drawn with its legend by
// `ziridarivo-cli svg` and rendered to build/screenshots/layout-100.png.
//   node tools/layout-screenshot.mjs [PERSONS [SEED]]   (after building build/bin/ziridarivo-cli)
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const cli = resolve(root, 'build/bin/ziridarivo-cli');
const outDir = resolve(root, 'build/screenshots');
const persons = process.argv[2] ?? '100';
const seed = process.argv[3] ?? '7';
const recordPath = resolve(outDir, `layout-${persons}.json`);
const svgPath = resolve(outDir, `layout-${persons}.svg`);
const pngPath = resolve(outDir, `layout-${persons}.png`);

const require = createRequire(resolve(root, 'app/package.json'));
const { chromium } = require('playwright-core');

mkdirSync(outDir, { recursive: true });
const run = (args) => execFileSync(cli, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
writeFileSync(recordPath, run(['generate', persons, seed]));
writeFileSync(recordPath, run(['layout', recordPath]));
writeFileSync(svgPath, run(['svg', recordPath, '--legend']));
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
  await page.setContent(`<!doctype html><html><body style="margin:0;background:#fff">${svg}</body></html>`);
  await page.locator('svg').first().screenshot({ path: pngPath });
  console.log(`layout: ${pngPath} (${Math.ceil(width)} × ${Math.ceil(height)})`);
} finally {
  await browser.close();
}
