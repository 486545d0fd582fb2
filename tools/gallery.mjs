// The gallery of the notation drawing: every person symbol variant and every
// line style side by side, rendered to build/screenshots/gallery.png.
//   node tools/gallery.mjs            (after building build/bin/ziridarivo-gallery)
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { renderSvgToPng } from './render-svg.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const outDir = resolve(root, 'build/screenshots');
const svgPath = resolve(outDir, 'gallery.svg');
const pngPath = resolve(outDir, 'gallery.png');

mkdirSync(outDir, { recursive: true });
execFileSync(resolve(root, 'build/bin/ziridarivo-gallery'), [svgPath], { stdio: 'inherit' });
await renderSvgToPng(readFileSync(svgPath, 'utf8'), pngPath);
console.log(`gallery: ${pngPath}`);
