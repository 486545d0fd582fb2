// Measures opening the print preview in Chromium on the 300-person generated
// genogram (the engine benchmarks' family): from the editor's operation until
// the first frame that holds the sheet's drawing, legend and footer. Not a
// test: it prints medians and never fails on a figure. Beside the elapsed
// time it prints the main thread's processor time over the same window.
//   node e2e/apercu-bench.mjs [runs]
//
// The application is built in the `mesure` mode (a production build in which
// the editor is reachable as `window.editeurEssai`), into a temporary folder.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';
import { build, preview } from 'vite';

import createZiridarivoEngine from '../generated/ziridarivo-engine.mjs';
import { seedRecords } from './seed-records.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');
const RUNS = Number(process.argv[2] ?? 15);
const PERSONS = 300;
const SEED = 7;
const BUDGET_MS = 300;
const FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const TERMS = JSON.stringify({ version: 2, le: '2026-12-01T10:00:00.000Z' });
const PASSWORD = 'Rivière-Gel-2031';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

/** The generated genogram, from the engine's own generator. */
async function generatedRecord() {
  const engine = await createZiridarivoEngine({
    wasmBinary: await readFile(resolve(root, 'generated/ziridarivo-engine.wasm')),
  });
  const answer = JSON.parse(engine.appeler('genererGenogramme', JSON.stringify([PERSONS, SEED])));
  if (!answer.ok) throw new Error(`generator refused: ${JSON.stringify(answer.erreur)}`);
  const now = '2026-12-01T09:00:00.000Z';
  return {
    id: 'patient-1765000000000-bench1',
    firstName: 'Camille',
    lastName: 'Patient',
    birthDate: '',
    createdAt: now,
    updatedAt: now,
    ...answer.ok,
  };
}

/** In the page: `window.apresPeinture(ready)` resolves with the time of the first frame where `ready()` holds. */
function installer() {
  window.apresPeinture = (condition) =>
    new Promise((resolve) => {
      const frame = () => (condition() ? resolve(performance.now()) : requestAnimationFrame(frame));
      requestAnimationFrame(frame);
    });
}

/** In the page: opens the preview; the time from the operation to the first frame whose DOM holds the whole sheet. */
async function ouvrir() {
  const { controleur } = window.editeurEssai;
  const pret = () =>
    document.querySelector('.apercu-dessin svg') !== null &&
    document.querySelector('.apercu-legende li') !== null &&
    document.querySelector('.apercu-pied') !== null;
  performance.mark('apercu-debut');
  controleur.operations.actions.ouvrirApercu();
  const fin = await window.apresPeinture(pret);
  const mesure = performance.measure('apercu', { start: 'apercu-debut', end: fin });
  return { duree: mesure.duration, personnes: document.querySelector('.apercu-pied').textContent };
}

async function fermer() {
  window.editeurEssai.controleur.operations.actions.fermerApercu();
  await window.apresPeinture(() => document.querySelector('.apercu-impression') === null);
}

async function main() {
  const record = await generatedRecord();
  const outDir = await mkdtemp(join(tmpdir(), 'apercu-bench-'));
  await build({
    root,
    configFile: resolve(root, 'vite.config.ts'),
    mode: 'mesure',
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
  });
  const server = await preview({
    root,
    configFile: resolve(root, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir },
    preview: { host: '127.0.0.1', port: 0 },
  });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS });
  try {
    const context = await browser.newContext({ locale: 'fr-FR', viewport: { width: 1440, height: 900 } });
    await context.addInitScript((terms) => localStorage.setItem('genogramme-cgv-acceptees', terms), TERMS);
    const page = await context.newPage();
    page.on('pageerror', (error) => console.error('page:', error.message));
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

    // The main thread's processor time as well: on a machine busy with other
    // work, the elapsed time also counts the moments the page waited for a core.
    await page.evaluate(installer);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const tempsProcesseur = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;

    const mesures = [];
    const processeur = [];
    let pied = '';
    for (let i = 0; i < RUNS; i += 1) {
      const avant = await tempsProcesseur();
      const { duree, personnes } = await page.evaluate(ouvrir);
      processeur.push((await tempsProcesseur()) - avant);
      await page.evaluate(fermer);
      mesures.push(duree);
      pied = personnes;
    }
    console.log(`${PERSONS} persons, ${RUNS} runs; the sheet says: ${pied}`);
    console.log(
      `print preview open: median ${ms(median(mesures))} (min ${ms(Math.min(...mesures))}, ` +
        `max ${ms(Math.max(...mesures))}; budget ${BUDGET_MS} ms)`,
    );
    console.log(`  main-thread processor time: median ${ms(median(processeur))}`);
  } finally {
    await browser.close();
    await server.close();
    await rm(outDir, { recursive: true, force: true });
  }
}

await main();
