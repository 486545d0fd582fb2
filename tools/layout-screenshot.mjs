// The automatic layout looked at: the generated 100-person genogram of the
// benchmarks, laid out by `ziridarivo-cli layout`, drawn with its legend by
// `ziridarivo-cli svg` and rendered to build/screenshots/layout-100.png.
//   node tools/layout-screenshot.mjs [PERSONS [SEED]]   (after building build/bin/ziridarivo-cli)
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { renderSvgToPng } from './render-svg.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const cli = resolve(root, 'build/bin/ziridarivo-cli');
const outDir = resolve(root, 'build/screenshots');
const persons = process.argv[2] ?? '100';
const seed = process.argv[3] ?? '7';
const recordPath = resolve(outDir, `layout-${persons}.json`);
const svgPath = resolve(outDir, `layout-${persons}.svg`);
const pngPath = resolve(outDir, `layout-${persons}.png`);

mkdirSync(outDir, { recursive: true });
const run = (args) => execFileSync(cli, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
writeFileSync(recordPath, run(['generate', persons, seed]));
writeFileSync(recordPath, run(['layout', recordPath]));
writeFileSync(svgPath, run(['svg', recordPath, '--legend']));
const { width, height } = await renderSvgToPng(readFileSync(svgPath, 'utf8'), pngPath, '#fff');
console.log(`layout: ${pngPath} (${width} × ${height})`);
