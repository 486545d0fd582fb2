// The whole write path against crashes: while the user renames the patient of
// an open record again and again, the shell and every process it started are
// killed with SIGKILL at a random moment. After each restart the vault must
// unlock, the record must open and hold the last name shown as saved (or the
// one typed after it, whose write may have reached the disk just before the
// kill), and the other record must be byte for byte what it was.
//
// ZIR_CRASH_KILLS sets the number of kills (30 by default), ZIR_CRASH_SEED
// replays a run: the seed is printed first.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';

import { KEYS, descendants, openShell, shellEnvironment, startDriver, startXvfb } from './webdriver.mjs';

const ROOT = resolve(import.meta.dirname, '../../..');
const BINARY = join(ROOT, 'build/bin/ziridarivo');
const KILLS = Number(process.env.ZIR_CRASH_KILLS ?? 30);
const SEED = Number(process.env.ZIR_CRASH_SEED ?? Math.floor(Math.random() * 2 ** 31));
// A kill comes this long after the first name of a run of renames is typed.
const KILL_AFTER_MS = [0, 3000];
const PASSWORD = 'Rivière-Gel-2031';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A small seeded generator (mulberry32): a seed gives back its kill moments and names.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

const PATIENT = '.react-flow__node[data-id="patient"]';

const LAST_NAME = 'Crash';

// The name the canvas shows under a person, its lines joined; null while it is not drawn.
function nameOnCanvas(css) {
  const lines = document.querySelectorAll(`${css} .vue-personne-nom > div`);
  return lines.length === 0 ? null : [...lines].map((line) => line.textContent).join(' ');
}

/** The first name the canvas shows for the patient. */
async function shownFirstName(shell) {
  const { value } = await shell.run(nameOnCanvas, PATIENT);
  return value?.endsWith(` ${LAST_NAME}`) ? value.slice(0, -LAST_NAME.length - 1) : value;
}

let xvfb;
let home;
let env;
const running = new Set();

before(async () => {
  home = mkdtempSync(join(tmpdir(), 'zir-crash-home-'));
  xvfb = await startXvfb();
  env = shellEnvironment(xvfb.display, home);
});

after(() => {
  for (const driver of running) killTree(driver);
  xvfb?.stop();
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
});

/** SIGKILL to the driver's shell and everything under it, all at once. */
function killTree(driver) {
  const pids = descendants(driver.pid);
  for (const pid of [...pids, driver.pid]) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // Already gone.
    }
  }
  running.delete(driver);
  return pids.length;
}

async function start() {
  const driver = await startDriver(env);
  running.add(driver);
  const shell = await openShell(driver.base, BINARY);
  return { driver, shell };
}

function waitForScreen(shell, screen) {
  const shown = (name) => document.querySelector(`[data-ecran="${name}"]`) !== null;
  return shell.waitFor(shown, `the ${screen} screen`, 30_000, screen);
}

/** Creates a record from the home screen and leaves its editor open. */
async function createRecord(shell, firstName, lastName) {
  await shell.click('[data-visite="accueil-nouveau-dossier"]');
  await shell.type('.accueil-formulaire .accueil-champs > div:nth-child(1) input', firstName);
  await shell.type('.accueil-formulaire .accueil-champs > div:nth-child(2) input', lastName);
  await shell.click('.accueil-formulaire .bouton-creer');
  await waitForScreen(shell, 'editeur');
  await shell.waitFor((css) => document.querySelector(css) !== null, 'the patient on the canvas', 15_000, PATIENT);
}

/** The raw entries of the record store, as the database holds them (sealed). */
function storedRecords(shell) {
  return shell.run(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('genogramme-db');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const store = db.transaction('patients', 'readonly').objectStore('patients');
          const keys = store.getAllKeys();
          const values = store.getAll();
          values.onsuccess = () => {
            db.close();
            resolve(keys.result.map((key, i) => [key, JSON.stringify(values.result[i])]));
          };
          values.onerror = () => reject(values.error);
        };
      }),
  );
}

/**
 * Renames the patient, one name after the other, until the shell dies; `seen`
 * follows what the user was shown: the last name shown as saved, and the name
 * typed after it. `started` is called once the first name is being typed.
 */
async function renameUntilKilled(shell, random, cycle, seen, started) {
  for (let step = 1; ; step += 1) {
    const name = `E${cycle}n${step}${'x'.repeat(Math.floor(random() * 6))}z`;
    // The page's own events, as the rename button and the name field get them:
    // many renames fit between two kills.
    const opened = await shell.run(async (css) => {
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      for (let i = 0; i < 100 && !document.querySelector('.halo-actions .halo-action'); i += 1) {
        const symbol = document.querySelector(`${css} .vue-personne-symbole`);
        symbol?.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, view: window }));
        await frame();
      }
      document.querySelector('.halo-actions .halo-action').click();
      for (let i = 0; i < 100 && !document.activeElement?.classList.contains('saisie-prenom'); i += 1) await frame();
      return document.activeElement?.classList.contains('saisie-prenom');
    }, PATIENT);
    if (opened.value !== true) throw new Error(`the name field did not open: ${JSON.stringify(opened)}`);
    // Enter may commit the name and the kill come before this side hears of it.
    seen.typed = name;
    if (step === 1) started();
    const typed = await shell.run((text) => {
      const field = document.activeElement;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text);
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      return true;
    }, name);
    if (typed.value !== true) throw new Error(`the name was not typed: ${JSON.stringify(typed)}`);
    await shell.waitFor(
      (css, expected) =>
        [...document.querySelectorAll(`${css} .vue-personne-nom > div`)].map((line) => line.textContent).join(' ') ===
        expected,
      'the new name on the canvas',
      15_000,
      PATIENT,
      `${name} ${LAST_NAME}`,
    );
    // What the shell itself waits for before closing: every write ended.
    const written = await shell.run(async () => {
      await window.__ziridarivoAvantFermeture();
      return true;
    });
    if (written.value === true) seen.saved = name;
    seen.renames += 1;
  }
}

const LIMIT = { timeout: 60 * 60_000 };

test(`the record and the vault survive ${KILLS} kills of the shell during edits`, LIMIT, async () => {
  console.log(`crash test seed ${SEED} (replay with ZIR_CRASH_SEED=${SEED}), ${KILLS} kills`);
  // Kill moments and names apart: the moments replay whatever the renames did.
  const killMoment = generator(SEED);
  const random = generator(SEED ^ 0x5bd1e995);

  // First start: terms, vault set-up without a recovery code, two records.
  let { driver, shell } = await start();
  await waitForScreen(shell, 'cgv');
  await shell.click('[data-ecran="cgv"] input[type=checkbox]');
  await shell.click('[data-ecran="cgv"] .bouton-primaire');
  await waitForScreen(shell, 'coffre');
  await shell.run(() => {
    const fields = document.querySelectorAll('[data-ecran="coffre"] input[type=password]');
    fields.forEach((field, i) => field.setAttribute('data-essai', `mdp${i}`));
    const recovery = document.querySelector('[data-ecran="coffre"] input[type=checkbox]');
    if (recovery.checked) recovery.click();
  });
  await shell.type('[data-essai="mdp0"]', PASSWORD);
  await shell.type('[data-essai="mdp1"]', PASSWORD);
  await shell.click('[data-ecran="coffre"] button[type=submit]');
  await waitForScreen(shell, 'accueil');

  await createRecord(shell, 'Autre', 'Témoin');
  await shell.click('.editeur-retour');
  await waitForScreen(shell, 'accueil');
  const otherId = (await shell.run(() => document.querySelector('.carte').dataset.dossier)).value;
  await createRecord(shell, 'Base', LAST_NAME);
  const seen = { saved: 'Base', typed: 'Base', renames: 0, caughtMidWrite: 0 };

  const stored = await storedRecords(shell);
  assert.equal(stored.value?.length, 2, JSON.stringify(stored));
  const otherBefore = stored.value.find(([key]) => key === otherId);
  assert.ok(otherBefore, `the other record ${otherId} is stored`);

  const failures = [];
  let made = 0;
  let survived = 0;
  for (let cycle = 1; cycle <= KILLS; cycle += 1) {
    const delay = KILL_AFTER_MS[0] + Math.floor(killMoment() * (KILL_AFTER_MS[1] - KILL_AFTER_MS[0]));
    let killing = false;
    const problems = [];
    // Only the kill may end the renames: anything earlier is a fault of its own.
    let started;
    const typing = new Promise((resolve) => (started = resolve));
    const editing = renameUntilKilled(shell, random, cycle, seen, started).catch((error) => {
      if (!killing) problems.push(`while renaming: ${error.message}`);
      started();
    });
    await typing;
    await sleep(delay);
    killing = true;
    const killed = killTree(driver);
    made += 1;
    await editing;
    assert.ok(killed > 0, 'the shell was running');

    ({ driver, shell } = await start());
    try {
      await waitForScreen(shell, 'verrou');
      await shell.type('[data-ecran="verrou"] input[type=password]', `${PASSWORD}${KEYS.enter}`);
      await waitForScreen(shell, 'accueil');
      const unreadable = await shell.run(() => document.querySelectorAll('.carte-illisible').length);
      if (unreadable.value !== 0) problems.push(`${unreadable.value} record(s) listed as unreadable`);

      const after = (await storedRecords(shell)).value;
      if (after.length !== 2) problems.push(`${after.length} records stored`);
      const other = after.find(([key]) => key === otherId);
      if (other?.[1] !== otherBefore[1]) problems.push('the other record changed');

      await shell.click(`.carte:not([data-dossier="${otherId}"]) .carte-ouvrir`);
      await waitForScreen(shell, 'editeur');
      const drawn = (css) => document.querySelector(`${css} .vue-personne-nom`) !== null;
      await shell.waitFor(drawn, 'the patient on the canvas', 15_000, PATIENT);
      const name = await shownFirstName(shell);
      console.log(`kill ${cycle} after ${delay} ms: "${name}" (saved "${seen.saved}", typed "${seen.typed}")`);
      if (name === seen.typed && name !== seen.saved) seen.caughtMidWrite += 1;
      if (name !== seen.saved && name !== seen.typed) {
        problems.push(`the record holds "${name}", the user had seen "${seen.saved}" saved then typed "${seen.typed}"`);
      }
      seen.saved = seen.typed = name;
    } catch (error) {
      problems.push(`after the restart: ${error.message}`);
    }
    if (problems.length === 0) survived += 1;
    else failures.push(`kill ${cycle} (after ${delay} ms): ${problems.join('; ')}`);
  }
  killTree(driver);
  console.log(
    `crash test: ${survived} of ${made} kills survived; ${seen.renames} renames saved, ` +
      `${seen.caughtMidWrite} restarts found the name typed but not yet confirmed saved (seed ${SEED})`,
  );
  assert.deepEqual(failures, []);
});
