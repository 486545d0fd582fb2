// Automatic backup in the desktop shell: the real binary under Xvfb, the
// folder chosen in the real GTK folder chooser, the copies written by the
// shell's own file command, which writes nowhere else.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { chooseFolderInDialog, fillField, openShell, pressButton, startShellJourney } from './webdriver.mjs';

const ROOT = resolve(import.meta.dirname, '../../..');
const BINARY = join(ROOT, 'build/bin/ziridarivo');
const PASSWORD = 'Rivière-Gel-2031';

// Generous bounds: the machine running the journeys may be busy.
async function waitUntil(condition, what, timeoutMs = 60_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

describe('automatic backup in the desktop shell', () => {
  let journey;
  let shell;
  let home;
  let files;
  let copies;
  let env;

  before(async () => {
    // The texts the journey reads are the French ones.
    journey = await startShellJourney(BINARY, 'backup', { LANGUAGE: 'fr' });
    ({ shell, home, files, env } = journey);
    copies = join(files, 'Copies cabinet');
    mkdirSync(copies);
  });

  after(() => journey?.stop());


  const shown = (css) => shell.waitFor((c) => document.querySelector(c) !== null, css, 60_000, css);

  const press = (scope, text) => pressButton(shell, scope, text);
  const fill = (scope, label, value) => fillField(shell, scope, label, value);

  async function newRecord(firstName, lastName) {
    await press('[data-ecran="accueil"]', '+ Nouveau dossier');
    await fill('[data-ecran="accueil"]', 'Prénom', firstName);
    await fill('[data-ecran="accueil"]', 'Nom', lastName);
    await press('[data-ecran="accueil"]', 'Créer le dossier');
    await shown('[data-ecran="editeur"] .editeur-titre');
  }

  const backToList = async () => {
    await press('[data-ecran="editeur"]', '← Dossiers');
    await shown('[data-ecran="accueil"]');
  };

  const openRecord = async (name) => {
    await shell.waitFor(
      (n) => {
        const button = document.querySelector(`[data-ecran="accueil"] button[aria-label="Ouvrir le dossier de ${n}"]`);
        button?.click();
        return button !== null;
      },
      `the card of ${name}`,
      60_000,
      name,
    );
    await shown('[data-ecran="editeur"] .pastille-bouton');
  };

  const chipText = async () => (await shell.run(() => document.querySelector('.pastille-bouton')?.textContent)).value;
  const waitForChip = (text) => waitUntil(async () => (await chipText()) === text, `the chip to read ${text}`);

  /** Pins or frees the index patient: one change of the genogram. */
  async function changeGenogram() {
    await shell.click('.react-flow__node[data-id="patient"] .vue-personne-symbole');
    await shell.waitFor(
      () => {
        const button = document.querySelector(
          '[aria-label="Fixer la position de cette personne"], [aria-label="Position fixée. Libérer la position de cette personne"]',
        );
        button?.click();
        return button !== null;
      },
      'the pin button',
    );
  }

  const backupFiles = () => readdirSync(copies).filter((name) => !name.startsWith('.'));
  const backupOf = (name) => backupFiles().find((f) => new RegExp(`^genogramme-${name}-[a-z0-9]{6}\\.json$`).test(f));

  test('copies the record sealed into the folder chosen in the native dialog, and writes nowhere else', async () => {
    await shown('[data-ecran="cgv"] input[type=checkbox]');
    await shell.run(() => document.querySelector('[data-ecran="cgv"] input[type=checkbox]').click());
    await shell.run(() => document.querySelector('[data-ecran="cgv"] .bouton-primaire').click());
    await shown('[data-ecran="coffre"]');
    await fill('[data-ecran="coffre"]', 'Mot de passe (8 caractères minimum)', PASSWORD);
    await fill('[data-ecran="coffre"]', 'Confirmez le mot de passe', PASSWORD);
    await shell.run(() => {
      const box = document.querySelector('[data-ecran="coffre"] input[type=checkbox]');
      if (box.checked) box.click();
    });
    await press('[data-ecran="coffre"]', 'Chiffrer mes dossiers et continuer');
    await shown('[data-ecran="accueil"]');

    // Before any choice the shell refuses to write into the folder.
    const refused = await shell.invoke('ecrire_fichier_texte', { chemin: join(copies, 'a.json'), contenu: 'x' });
    assert.match(refused.error, /^écriture refusée : « .*a\.json »/);

    assert.equal(await chooseFolderInDialog(shell, env, copies), copies);
    // The folder choice as the settings panel stores it.
    const stored = await shell.run(
      (path) =>
        new Promise((resolve, reject) => {
          const open = indexedDB.open('genogramme-db');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const tx = open.result.transaction('settings', 'readwrite');
            tx.objectStore('settings').put({ nativePath: path }, 'auto-backup-directory-handle');
            tx.oncomplete = () => resolve(true);
            tx.onerror = () => reject(tx.error);
          };
        }),
      copies,
    );
    assert.deepEqual(stored, { value: true });

    await newRecord('Émile', 'Quéré');
    await waitForChip('Sauvegarde active');
    // The save made as the record is shown reaches the folder two seconds later.
    await waitUntil(() => backupOf('emile-quere') !== undefined, 'the first copy');
    const name = backupOf('emile-quere');
    const first = readFileSync(join(copies, name), 'utf8');
    assert.equal(JSON.parse(first).vault, 2);
    assert.ok(!first.includes('Quéré') && !first.includes('mile'), 'the names stay sealed');
    assert.equal(statSync(join(copies, name)).mode & 0o777, 0o600);

    await changeGenogram();
    await waitUntil(() => readFileSync(join(copies, name), 'utf8') !== first, 'the copy of the change');
    assert.deepEqual(backupFiles(), [name]);

    // Imported into another record, the copy opens with the vault's key and gives the same genogram.
    await backToList();
    await newRecord('Noé', 'Petit');
    await shell.run((content) => {
      const input = document.querySelector('[data-action="fichier-import"]');
      const transfer = new DataTransfer();
      transfer.items.add(new File([content], 'copie.json', { type: 'application/json' }));
      input.files = transfer.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, readFileSync(join(copies, name), 'utf8'));
    await shell.waitFor(
      () => document.querySelector('.editeur-titre')?.textContent === 'Émile Quéré',
      'the imported genogram',
    );

    // Anywhere else, the write is refused and nothing appears.
    for (const chemin of [join(files, 'dehors.json'), join(copies, '..', 'dehors.json'), join(home, '.bashrc')]) {
      const answer = await shell.invoke('ecrire_fichier_texte', { chemin, contenu: 'x' });
      assert.match(answer.error ?? '(written)', /^écriture refusée/, chemin);
    }
    assert.equal(existsSync(join(files, 'dehors.json')), false);
    assert.equal(existsSync(join(home, '.bashrc')), false);
  });

  test('keeps the chosen folder across a restart, and follows the folder going and coming back', async () => {
    // Both records now hold Émile Quéré's genogram, and each has its copy.
    for (const file of backupFiles()) rmSync(join(copies, file));
    await shell.close();
    shell = await openShell(journey.driver.base, BINARY);
    journey.shell = shell;
    await shown('[data-ecran="verrou"] input[type="password"]');
    await shell.type('[data-ecran="verrou"] input[type="password"]', PASSWORD);
    await press('[data-ecran="verrou"]', 'Déverrouiller');
    await shown('[data-ecran="accueil"]');

    // The shell still lets the copy into the folder after the restart.
    await openRecord('Émile Quéré');
    await waitForChip('Sauvegarde active');
    await waitUntil(() => backupOf('emile-quere') !== undefined, 'the copy after the restart');

    // The folder removed while the record is open: the next copy fails, the
    // chip turns to the local state, and the record itself is still stored.
    rmSync(copies, { recursive: true });
    await changeGenogram();
    await waitForChip('Données locales');
    await backToList();
    await openRecord('Émile Quéré');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await chipText(), 'Données locales');

    // Back again: the stored choice counts once more.
    mkdirSync(copies);
    await backToList();
    await openRecord('Émile Quéré');
    await waitForChip('Sauvegarde active');
    await waitUntil(() => backupOf('emile-quere') !== undefined, 'the copy into the folder come back');
  });
});
