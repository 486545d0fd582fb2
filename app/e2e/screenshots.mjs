// Writes screenshots of the built application into build/screenshots/.
//   node e2e/screenshots.mjs            every screenshot
//   node e2e/screenshots.mjs NAME...    only those named
import { execFile } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { promisify } from 'node:util';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';
import { createServer, preview } from 'vite';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = resolve(here, '../../build/screenshots');
const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const TERMS = { 'genogramme-cgv-acceptees': JSON.stringify({ version: 2, le: '2026-12-01T10:00:00.000Z' }) };
const PASSWORD = 'Rivière-Gel-2031';

async function fillSetUp(page, withRecovery) {
  await page.locator('[data-ecran="coffre"]').waitFor();
  await page.getByLabel('Mot de passe (8 caractères minimum)').fill(PASSWORD);
  await page.getByLabel('Confirmez le mot de passe').fill(PASSWORD);
  if (!withRecovery) await page.getByLabel('Générer un code de récupération (vivement conseillé)').uncheck();
  await page.getByRole('button', { name: 'Chiffrer mes dossiers et continuer' }).click();
}

async function homeWithRecords(page) {
  await fillSetUp(page, false);
  await page.locator('[data-ecran="accueil"]').waitFor();
  for (const [first, last, birth] of [['Élodie', 'Le Gall', '12/05/1980'], ['Marc', 'Dumas', 'vers 1962'], ['', '', '']]) {
    await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
    await page.getByLabel('Prénom').fill(first);
    await page.getByLabel('Nom', { exact: true }).fill(last);
    await page.getByLabel('Date de naissance').fill(birth);
    await page.getByRole('button', { name: 'Créer le dossier' }).click();
    await page.getByRole('button', { name: '← Retour aux dossiers' }).click();
  }
  await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
  await page.getByLabel('Date de naissance').fill('au printemps');
}

const shots = [
  { name: 'terms-fr', locale: 'fr-FR', ready: '[data-ecran="cgv"]' },
  { name: 'terms-en', locale: 'en-GB', ready: '[data-ecran="cgv"]' },
  { name: 'terms-pseudo', locale: 'fr-FR', storage: { 'genogramme-langue': 'pseudo' }, ready: '[data-ecran="cgv"]' },
  {
    name: 'vault-setup-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="coffre"]',
    prepare: async (page) => {
      await page.getByLabel('Mot de passe (8 caractères minimum)').fill('Rivière-Gel');
      await page.evaluate(() => document.querySelector('.portail-fond')?.scrollTo(0, 0));
    },
    height: 1560,
  },
  { name: 'vault-setup-en', locale: 'en-GB', storage: TERMS, ready: '[data-ecran="coffre"]', height: 1560 },
  {
    name: 'recovery-code-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="code-recuperation"]',
    prepare: (page) => fillSetUp(page, true),
  },
  {
    name: 'unlock-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[role="alert"]',
    prepare: async (page) => {
      await fillSetUp(page, true);
      await page.getByRole('button', { name: 'J’ai noté ce code' }).click();
      await page.locator('[data-ecran="accueil"]').waitFor();
      await page.reload();
      await page.getByRole('textbox', { name: 'Mot de passe' }).fill('pas le bon');
      await page.getByRole('button', { name: 'Déverrouiller' }).click();
    },
  },
  {
    name: 'unlock-recovery-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '.robustesse-texte',
    prepare: async (page) => {
      await fillSetUp(page, true);
      await page.getByRole('button', { name: 'J’ai noté ce code' }).click();
      await page.getByRole('button', { name: 'Verrouiller' }).click();
      await page.getByRole('button', { name: 'Mot de passe oublié ?' }).click();
      await page.getByRole('textbox', { name: 'Code de récupération' }).fill('7k3qd m9x0p');
      await page.getByRole('textbox', { name: 'Nouveau mot de passe (8 caractères minimum)' }).fill('Nouveau-Sel-2040');
    },
  },
  {
    name: 'emergency-sheet-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="code-recuperation"]',
    prepare: (page) => fillSetUp(page, true),
    print: true,
  },
  {
    name: 'home-recovery-check-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="epreuve-code"]',
    prepare: async (page) => {
      await fillSetUp(page, true);
      await page.getByRole('button', { name: 'J’ai noté ce code' }).click();
      await page.getByLabel('Votre code de récupération').fill('7K3QD-M9X0P');
      await page.getByRole('button', { name: 'Vérifier' }).click();
      await page.locator('.secours-mauvais').waitFor();
    },
  },
  { name: 'home-fr', locale: 'fr-FR', storage: TERMS, ready: '.note-date', prepare: homeWithRecords, fullPage: true },
  {
    name: 'home-initials-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[aria-pressed="true"]',
    prepare: async (page) => {
      await homeWithRecords(page);
      await page.getByRole('button', { name: 'Annuler' }).click();
      await page.getByRole('button', { name: 'Afficher seulement les initiales' }).click();
    },
  },
  {
    name: 'restore-password-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="demande-mot-de-passe"]',
    prepare: async (page) => {
      await homeWithRecords(page);
      await page.getByRole('button', { name: 'Annuler' }).click();
      const file = { app: 'genogramme', vault: 2, kdf: { iterations: 600000 }, iv: 'AAAAAAAAAAAAAAAA', data: 'AAAA' };
      await page.locator('input[data-role="restaurer"]').setInputFiles({
        name: 'sauvegarde.json',
        mimeType: 'application/json',
        buffer: Buffer.from(JSON.stringify(file)),
      });
    },
  },
  { name: 'home-empty-en', locale: 'en-GB', storage: TERMS, ready: '[data-ecran="accueil"]', prepare: async (page) => {
    await page.locator('[data-ecran="coffre"]').waitFor();
    await page.locator('input[type="password"]').nth(0).fill(PASSWORD);
    await page.locator('input[type="password"]').nth(1).fill(PASSWORD);
    await page.locator('input[type="checkbox"]').uncheck();
    await page.locator('button[type="submit"]').click();
  } },
];

// Pages of the development server (e2e/*-harness.html): parts of the
// interface shown on fixed data, outside the application's own screens.
const devShots = [
  {
    name: 'canvas-views',
    page: 'e2e/views-harness.html',
    locale: 'fr-FR',
    viewport: { width: 1000, height: 760 },
    // The last relation drawn, once the canvas has measured the nodes.
    ready: 'g[data-relation="edge-tw"]',
  },
];

const asked = process.argv.slice(2);
const wanted = (shot) => asked.length === 0 || asked.includes(shot.name);

async function shootDevPages() {
  const selected = devShots.filter(wanted);
  if (selected.length === 0) return;
  const dev = await createServer({
    root: resolve(here, '..'),
    configFile: resolve(here, '../vite.config.ts'),
    logLevel: 'warn',
    server: { host: '127.0.0.1', port: 0, hmr: false, ws: false },
    optimizeDeps: {
      noDiscovery: true,
      include: ['react', 'react/jsx-runtime', 'react/jsx-dev-runtime', 'react-dom', 'react-dom/client', '@xyflow/react'],
    },
  });
  await dev.listen();
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS });
  try {
    for (const shot of selected) {
      const context = await browser.newContext({ locale: shot.locale, viewport: shot.viewport });
      const page = await context.newPage();
      await page.goto(`http://127.0.0.1:${dev.httpServer.address().port}/${shot.page}`);
      await page.locator(shot.ready).first().waitFor();
      const file = resolve(outDir, `${shot.name}.png`);
      await page.screenshot({ path: file });
      console.log(file);
      await context.close();
    }
  } finally {
    await browser.close();
    await dev.close();
  }
}

await mkdir(outDir, { recursive: true });
await shootDevPages();
if (!shots.some(wanted)) process.exit(0);
const server = await preview({
  root: resolve(here, '..'),
  configFile: resolve(here, '../vite.config.ts'),
  logLevel: 'warn',
  preview: { host: '127.0.0.1', port: 0 },
});
const { port } = server.httpServer.address();
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS });
try {
  for (const shot of shots.filter(wanted)) {
    const context = await browser.newContext({ locale: shot.locale, viewport: { width: 1280, height: shot.height ?? 800 } });
    if (shot.storage) {
      // Only on the first load: a reload must see what the application itself stored.
      await context.addInitScript((entries) => {
        if (sessionStorage.getItem('seeded')) return;
        sessionStorage.setItem('seeded', '1');
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      }, shot.storage);
    }
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    if (shot.prepare) await shot.prepare(page);
    await page.locator(shot.ready).first().waitFor();
    const file = resolve(outDir, `${shot.name}.png`);
    if (shot.print) {
      // What the printer gets: an A4 page through the print rules, rendered to an image.
      const pdf = resolve(tmpdir(), `${shot.name}.pdf`);
      await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
      await promisify(execFile)('pdftoppm', ['-png', '-r', '60', '-singlefile', pdf, file.replace(/\.png$/, '')]);
    } else {
      await page.screenshot({ path: file, fullPage: Boolean(shot.fullPage) });
    }
    console.log(file);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
