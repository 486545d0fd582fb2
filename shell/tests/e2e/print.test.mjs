// Printing the genogram from the desktop shell: the print preview's button
// opens the native GTK print dialog, the user prints to a PDF file, and the
// file's first page holds the sheet alone (header, drawing, legend, footer).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';

import { startShellJourney, userAtDisplay } from './webdriver.mjs';

const ROOT = resolve(import.meta.dirname, '../../..');
const BINARY = join(ROOT, 'build/bin/ziridarivo');
const SCREENSHOT = join(ROOT, 'build/screenshots/shell-impression.png');
const PASSWORD = 'Rivière-Gel-2031';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
async function waitUntil(condition, what, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${typeof what === 'function' ? what() : what}`);
    await sleep(100);
  }
}

// Marc and Anne, married, with their daughter Léa, the index patient.
const personne = (id, firstName, lastName, gender, isPatient = false) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { firstName, lastName, gender, birthDate: '1950' }, isPatient } },
});
const lien = (id, source, sourceHandle, target, targetHandle, structuralType) => ({
  id,
  source,
  sourceHandle,
  target,
  targetHandle,
  type: 'relation',
  data: { structuralType },
});
const DOSSIER = {
  id: 'patient-1765000000000-impres',
  firstName: 'Léa',
  lastName: 'Roux',
  birthDate: '1980',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 10,
  nodes: [
    personne('node-marc', 'Marc', 'Roux', 'homme'),
    personne('node-anne', 'Anne', 'Roux', 'femme'),
    { id: 'union-1', type: 'union', position: { x: 0, y: 0 }, data: {} },
    personne('patient', 'Léa', 'Roux', 'femme', true),
  ],
  edges: [
    lien('edge-1', 'node-marc', 'right', 'union-1', 'union-left', 'mariage'),
    lien('edge-2', 'node-anne', 'left', 'union-1', 'union-right', 'mariage'),
    lien('edge-3', 'union-1', 'union-children', 'patient', 'top', 'filiation'),
  ],
};

let journey;
let shell;
let files;
let user;

before(async () => {
  // GTK's own dialogs in English, whatever the machine's language.
  journey = await startShellJourney(BINARY, 'print', { LC_ALL: 'C.UTF-8' });
  ({ shell, files } = journey);
  user = userAtDisplay(journey.env);
});

after(() => journey?.stop());

async function focusNewWindow(avant, what) {
  const trouvee = await user.focusNewWindow(avant, what);
  // The dialog takes keys once it has drawn its widgets.
  await sleep(500);
  return trouvee;
}
const keys = async (...suite) => {
  for (const touche of suite) {
    user.xdotool(...touche);
    await sleep(300);
  }
};

/** The record in the database, the terms accepted, French chosen; then the vault set up and the record opened. */
async function openRecord() {
  await shell.waitFor(() => document.querySelector('#root button') !== null, 'the first screen');
  const seeded = await shell.run(
    (dossier) =>
      new Promise((done, fail) => {
        localStorage.setItem('genogramme-cgv-acceptees', JSON.stringify({ version: 2, le: '2026-12-01T10:00:00.000Z' }));
        localStorage.setItem('genogramme-langue', 'fr');
        const open = indexedDB.open('genogramme-db', 3);
        open.onupgradeneeded = () => {
          const db = open.result;
          for (const name of ['state', 'settings']) db.createObjectStore(name);
          db.createObjectStore('patients', { keyPath: 'id' });
        };
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('patients', 'readwrite');
          tx.objectStore('patients').put(dossier);
          tx.oncomplete = () => {
            open.result.close();
            done(true);
          };
          tx.onerror = () => fail(tx.error);
        };
      }),
    DOSSIER,
  );
  assert.deepEqual(seeded, { value: true });
  await shell.run(() => location.reload());
  await shell.waitFor(() => document.querySelector('[data-ecran="coffre"] input[type=password]') !== null, 'the vault set-up');
  await shell.type('[data-ecran="coffre"] input[type=password]', PASSWORD);
  await shell.type('[data-ecran="coffre"] input[type=password][aria-invalid]', PASSWORD);
  // No recovery code: its dialog is another journey's.
  if ((await shell.run(() => document.querySelector('[data-ecran="coffre"] input[type=checkbox]').checked)).value) {
    await shell.click('[data-ecran="coffre"] input[type=checkbox]');
  }
  await shell.click('[data-ecran="coffre"] button[type=submit]');
  await shell.waitFor(() => document.querySelector('[data-ecran="accueil"]') !== null, 'the home screen', 30_000);
  await shell.click(`[data-dossier="${DOSSIER.id}"] .carte-ouvrir`);
  await shell.waitFor(() => document.querySelector('[data-ecran="editeur"] .vue-personne-nom') !== null, 'the editor');
}

test('the preview prints through the native dialog to a PDF holding the sheet alone', async () => {
  await openRecord();
  await shell.click('[data-visite="menu-actions"]');
  await shell.click('[data-action="imprimer"]');
  await shell.waitFor(() => document.querySelector('.apercu-dessin svg') !== null, 'the print preview');

  // ASCII only: under load xdotool can drop a character it types through a remapped key.
  const pdf = join(files, 'genogramme imprime.pdf');
  const avant = user.visibleWindows();
  await shell.click('[data-action="apercu-imprimer"]');
  const dialogue = await focusNewWindow(avant, 'the print dialog');
  assert.equal(user.xdotool('getwindowname', dialogue).stdout.trim(), 'Print');
  // "Print to File", the one printer here, then its file button, which opens a file chooser.
  await keys(['key', 'Down'], ['key', 'Tab'], ['key', 'Return']);
  const choix = await focusNewWindow(new Set([...avant, dialogue]), 'the file chooser');
  await keys(['key', 'ctrl+a'], ['type', pdf], ['key', 'Return']);
  await waitUntil(() => !user.visibleWindows().has(choix), 'the file chooser to close');
  assert.equal(user.xdotool('windowfocus', '--sync', dialogue).status, 0);
  await keys(['key', 'alt+p']);
  // A key sent while the dialog is still settling can be lost: pressed again while the dialog stays open.
  let pression = Date.now();
  await waitUntil(
    () => {
      if (!user.visibleWindows().has(dialogue)) return true;
      if (Date.now() - pression > 3000) {
        user.xdotool('windowfocus', '--sync', dialogue);
        user.xdotool('key', 'alt+p');
        pression = Date.now();
      }
      return false;
    },
    'the print dialog to close',
    20_000,
  );

  // Written once printing ends: complete when poppler can read every page.
  await waitUntil(
    () => existsSync(pdf) && statSync(pdf).size > 0 && spawnSync('pdfinfo', [pdf]).status === 0,
    () => `the PDF file (the folder holds: ${readdirSync(files).join(', ') || 'nothing'})`,
    30_000,
  );
  assert.equal(readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
  const infos = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  const [, largeur, hauteur] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(infos) ?? [];
  assert.deepEqual([Math.round(Number(largeur)), Math.round(Number(hauteur))], [595, 842], 'A4 portrait');

  // The sheet's margins: the header starts 15 mm (42.5 points) from the page's left edge.
  const boites = execFileSync('pdftotext', ['-f', '1', '-l', '1', '-bbox', pdf, '-'], { encoding: 'utf8' });
  const gauche = Number(/<word xMin="([\d.]+)"[^>]*>Ziridarivo<\/word>/.exec(boites)?.[1]);
  assert.ok(Math.abs(gauche - 42.5) < 3, `the header starts at ${gauche} pt`);

  const premiere = execFileSync('pdftotext', ['-f', '1', '-l', '1', pdf, '-'], { encoding: 'utf8' });
  for (const texte of [
    'Ziridarivo — Léa Roux',
    'Établi le',
    'Marc Roux',
    'Légende',
    'Document généré localement — aucune donnée transmise. 3 personnes.',
  ]) {
    assert.ok(premiere.includes(texte), `"${texte}" on the first page:\n${premiere}`);
  }
  // The application behind and the preview's own bar are not printed.
  for (const texte of ['Aperçu avant impression', 'Dossiers']) {
    assert.ok(!premiere.includes(texte), `"${texte}" printed:\n${premiere}`);
  }
  mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf, SCREENSHOT.replace(/\.png$/, '')]);
});
