// What the editor benchmarks share: the 300-person generated genogram (the
// engine benchmarks' family), the application built in the `mesure` mode (a
// production build in which the editor is reachable as `window.editeurEssai`)
// into a temporary folder, and Chromium with that record open in the editor.
import { readdirSync, readFileSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { build, preview } from 'vite';

import createZiridarivoEngine from '../generated/ziridarivo-engine.mjs';
import { launchChromium } from './chromium.mjs';
import { seedRecords } from './seed-records.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const PERSONS = 300;
const SEED = 7;
const TERMS = JSON.stringify({ version: 2, le: '2026-12-01T10:00:00.000Z' });
const PASSWORD = 'Rivière-Gel-2031';

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
export const ms = (value) => `${value.toFixed(1)} ms`;

/**
 * Processor seconds spent so far by the browser this process started (every
 * process below this one but itself, Linux only). On a machine shared with
 * other work, the difference around an action says what it cost where the
 * wall clock says mostly how long it waited.
 */
export function cpuNavigateur() {
  const processus = [];
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const champs = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      processus.push({ pid: Number(pid), parent: Number(champs[1]), ticks: Number(champs[11]) + Number(champs[12]) });
    } catch {
      // The process ended while the list was read.
    }
  }
  const descendants = new Set([process.pid]);
  for (let ajoute = true; ajoute;) {
    ajoute = false;
    for (const p of processus) {
      if (!descendants.has(p.pid) && descendants.has(p.parent)) {
        descendants.add(p.pid);
        ajoute = true;
      }
    }
  }
  const ticks = processus
    .filter((p) => p.pid !== process.pid && descendants.has(p.pid))
    .reduce((t, p) => t + p.ticks, 0);
  return (ticks / 100) * 1000;
}

/** The generated genogram, from the engine's own generator, as a stored record. */
async function generatedRecord(recordId) {
  const engine = await createZiridarivoEngine({
    wasmBinary: await readFile(resolve(root, 'generated/ziridarivo-engine.wasm')),
  });
  const answer = JSON.parse(engine.appeler('genererGenogramme', JSON.stringify([PERSONS, SEED])));
  if (!answer.ok) throw new Error(`generator refused: ${JSON.stringify(answer.erreur)}`);
  const now = '2026-12-01T09:00:00.000Z';
  return {
    id: recordId,
    firstName: 'Camille',
    lastName: 'Patient',
    birthDate: '',
    createdAt: now,
    updatedAt: now,
    ...answer.ok,
  };
}

/**
 * Builds the application, serves it, and opens the generated record in the
 * editor of a fresh Chromium profile (vault set up), once its persons are
 * drawn and the first layout has settled. `minify: false` keeps function
 * names readable in a profile, `codeSplitting` (rolldown's output option)
 * puts parts of the bundle in files of their own for it; `beforeLoad(page)`
 * runs before the page loads.
 * Call `close()` when done.
 */
export async function openGeneratedRecord({
  name,
  recordId,
  minify = true,
  codeSplitting,
  contextOptions = {},
  beforeLoad = () => {},
}) {
  const record = await generatedRecord(recordId);
  const outDir = await mkdtemp(join(tmpdir(), `${name}-`));
  const config = { root, configFile: resolve(root, 'vite.config.ts'), logLevel: 'warn' };
  const rolldownOptions = codeSplitting ? { output: { codeSplitting } } : {};
  await build({ ...config, mode: 'mesure', build: { outDir, emptyOutDir: true, minify, rolldownOptions } });
  const server = await preview({ ...config, build: { outDir }, preview: { host: '127.0.0.1', port: 0 } });
  const browser = await launchChromium();
  const close = async () => {
    await browser.close();
    await server.close();
    await rm(outDir, { recursive: true, force: true });
  };
  try {
    const context = await browser.newContext({
      locale: 'fr-FR',
      viewport: { width: 1440, height: 900 },
      ...contextOptions,
    });
    await context.addInitScript((terms) => localStorage.setItem('genogramme-cgv-acceptees', terms), TERMS);
    const page = await context.newPage();
    page.on('pageerror', (error) => console.error('page:', error.message));
    page.on('dialog', (dialog) => {
      console.error('dialog:', dialog.message());
      void dialog.dismiss();
    });
    beforeLoad(page);
    await page.goto(`http://127.0.0.1:${server.httpServer.address().port}/`);
    await page.locator('[data-ecran="coffre"]').waitFor();
    await seedRecords(page, [record]);
    await page.getByLabel('Mot de passe (8 caractères minimum)').fill(PASSWORD);
    await page.getByLabel('Confirmez le mot de passe').fill(PASSWORD);
    await page.getByLabel('Générer un code de récupération (vivement conseillé)').uncheck();
    await page.getByRole('button', { name: 'Chiffrer mes dossiers et continuer' }).click();
    await page.getByRole('button', { name: 'Ouvrir le dossier de Camille Patient' }).click();
    await page.waitForFunction(() => window.editeurEssai !== undefined);
    await page.waitForFunction((n) => document.querySelectorAll('.vue-personne-nom').length >= n, PERSONS * 0.9);
    await page.waitForTimeout(500);
    return { page, context, close };
  } catch (error) {
    await close();
    throw error;
  }
}
