// The real shell binary under Xvfb, driven through its own bridge.
import assert from 'node:assert/strict';
import { execFile, spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { once } from 'node:events';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import {
  chooseFolderInDialog,
  fillField,
  openShell,
  pressButton,
  startShellJourney,
  userAtDisplay,
} from './webdriver.mjs';

const ROOT = resolve(import.meta.dirname, '../../..');
const BINARY = join(ROOT, 'build/bin/ziridarivo');
const SCREENSHOT = join(ROOT, 'build/screenshots/shell.png');
const CLOSE_WINDOW = join(import.meta.dirname, 'close-window.py');
async function waitUntil(condition, what, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const POLICY =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; " +
  "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'";

describe('desktop shell', () => {
  let journey;
  let shell;
  let files;
  let otherOrigin;
  let env;
  let user;
  const otherOriginHits = [];

  before(async () => {
    otherOrigin = createServer((request, response) => {
      otherOriginHits.push(request.url);
      response.setHeader('access-control-allow-origin', '*');
      response.end('secret');
    }).listen(0, '127.0.0.1');
    await once(otherOrigin, 'listening');
    // The system's error texts are asserted in English.
    journey = await startShellJourney(BINARY, 'shell', { LC_ALL: 'C.UTF-8' });
    ({ shell, files, env } = journey);
    user = userAtDisplay(env);
  });

  after(async () => {
    otherOrigin?.close();
    await journey?.stop();
  });

  test('shows the embedded front end from its own origin, under the policy', async () => {
    assert.equal(await shell.url(), 'ziridarivo://main/index.html');
    // The first screen appears only once the engine's module has been compiled.
    await shell.waitFor(() => document.querySelector('#root button') !== null, 'the first screen');
    const page = await shell.run(async () => {
      const response = await fetch('index.html');
      // The engine's glue falls back to a slower path when streaming
      // compilation is refused, so check the module's answer directly.
      const script = await (await fetch(document.querySelector('script[type=module]').src)).text();
      const wasm = `assets/${script.match(/ziridarivo-engine-[\w-]+\.wasm/)[0]}`;
      const wasmResponse = await fetch(wasm);
      const wasmType = wasmResponse.headers.get('content-type');
      const streamed = (await WebAssembly.compileStreaming(wasmResponse)) instanceof WebAssembly.Module;
      return {
        secure: window.isSecureContext,
        policy: response.headers.get('content-security-policy'),
        wasm: [wasmType, streamed],
        text: document.body.innerText,
      };
    });
    assert.equal(page.error, undefined);
    assert.equal(page.value.secure, true);
    assert.equal(page.value.policy, POLICY);
    assert.deepEqual(page.value.wasm, ['application/wasm', true]);
    assert.doesNotMatch(page.value.text, /n'a pas pu être chargé/);

    // The window paints a little after the page is ready: a blank capture is
    // a few hundred bytes, the first screen tens of kilobytes.
    mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
    for (let attempt = 0; attempt < 40; attempt += 1) {
      await promisify(execFile)('import', ['-display', journey.xvfb.display, '-window', 'root', SCREENSHOT]);
      if (statSync(SCREENSHOT).size > 10_000) break;
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    assert.ok(statSync(SCREENSHOT).size > 10_000, 'the window shows the front end');
  });

  test('serves the open-source notices, naming the libraries it loads and the packages it bundles', async () => {
    const notices = await shell.run(async () => {
      const response = await fetch('/THIRD-PARTY-LICENSES.md');
      return { status: response.status, type: response.headers.get('content-type'), text: await response.text() };
    });
    assert.equal(notices.error, undefined);
    assert.equal(notices.value.status, 200);
    assert.equal(notices.value.type, 'text/markdown; charset=utf-8');
    // The web view and the window toolkit it loads, the runtime compiled into
    // the engine's module, and a package of the front end's bundle.
    for (const name of ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'emscripten', 'react']) {
      assert.match(notices.value.text, new RegExp(`^## ${name} \\S+\n\nLicence: \\S`, 'm'), name);
    }
  });

  test('chemin_existe answers for folders, files and missing paths', async () => {
    writeFileSync(join(files, 'present.json'), '{}');
    const cases = [
      [files, true],
      [join(files, 'present.json'), true],
      [join(files, 'absent.json'), false],
      [join(files, 'present.json', 'inside'), false],
    ];
    for (const [chemin, expected] of cases) {
      assert.deepEqual(await shell.invoke('chemin_existe', { chemin }), { value: expected }, chemin);
    }
  });

  test('ecrire_fichier_texte writes only into a folder chosen in the dialog, replacing the whole file', async () => {
    const chemin = join(files, 'sauvegarde.json');
    assert.match((await shell.invoke('ecrire_fichier_texte', { chemin, contenu: 'x' })).error, /^écriture refusée/);
    assert.equal(await chooseFolderInDialog(shell, env, files), files);
    const contents = ['{"dossiers":["Élodie — 家族"],"remplissage":"' + 'x'.repeat(200_000) + '"}', '{}', ''];
    for (const contenu of contents) {
      assert.deepEqual(await shell.invoke('ecrire_fichier_texte', { chemin, contenu }), { value: null });
      assert.equal(readFileSync(chemin, 'utf8'), contenu);
    }
    assert.deepEqual(
      await shell.invoke('ecrire_fichier_texte', { chemin: join(files, 'absent', 'x.json'), contenu: 'x' }),
      { error: 'No such file or directory' },
    );
  });

  test('refuses unknown commands and malformed arguments, writing nothing', async () => {
    const target = join(files, 'refused.json');
    const cases = [
      ['supprimer_dossier', { chemin: target }, /`supprimer_dossier` is not allowed/],
      ['ecrire_fichier_texte', { chemin: target }, /argument `contenu`.*missing or not a text/],
      ['ecrire_fichier_texte', { chemin: target, contenu: 12 }, /argument `contenu`.*missing or not a text/],
      ['ecrire_fichier_texte', { chemin: 'refused.json', contenu: 'x' }, /must be an absolute path/],
      ['chemin_existe', { chemin: null }, /argument `chemin`.*missing or not a text/],
      ['maj_telecharger_installer', {}, /argument `version`.*missing or not a text/],
      ['maj_installer', { version: '0.12.0' }, /`maj_installer` is not allowed/],
    ];
    for (const [commande, args, error] of cases) {
      const answer = await shell.invoke(commande, args);
      assert.match(answer.error ?? '(resolved)', error, commande);
    }
    // The message port itself checks its input too.
    const raw = await shell.run(() => window.webkit.messageHandlers.ziridarivo.postMessage({ commande: 'chemin_existe' }));
    assert.match(raw.error, /malformed bridge request/);
    assert.equal(spawnSync('test', ['-e', target]).status, 1);
  });

  const xdotool = (...args) => user.xdotool(...args);
  const visibleWindows = () => user.visibleWindows();

  test('dialogs answer only once the user has, through native windows', async () => {
    const ask = async (commande, args, keys) => {
      const before = visibleWindows();
      await shell.run((c, a) => {
        window.__reponse = 'en attente';
        window.__ziridarivoNatif.invoke(c, a).then(
          (value) => (window.__reponse = value),
          (error) => (window.__reponse = `refus: ${error.message}`),
        );
      }, commande, args);
      await user.focusNewWindow(before, `the dialog of ${commande}`, 10_000);
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.deepEqual(await shell.run(() => window.__reponse), { value: 'en attente' }, commande);
      for (const key of keys) xdotool(...key);
      await waitUntil(async () => (await shell.run(() => window.__reponse)).value !== 'en attente', commande);
      return (await shell.run(() => window.__reponse)).value;
    };
    const chosen = join(files, 'choisi.json');
    const cases = [
      ['dialogue_confirmation', { texte: 'Supprimer ce dossier ?' }, [['key', 'alt+y']], true],
      // The default answer is no: Enter alone does not confirm.
      ['dialogue_confirmation', { texte: 'Supprimer ce dossier ?' }, [['key', 'Return']], false],
      ['dialogue_confirmation', { texte: 'Supprimer ce dossier ?' }, [['key', 'Escape']], false],
      ['dialogue_message', { texte: 'Sauvegarde terminée.' }, [['key', 'Return']], null],
      ['dialogue_enregistrer', { nomParDefaut: 'g.json', filtre: 'Ziridarivo (sauvegarde)' }, [['key', 'Escape']], null],
      [
        'dialogue_enregistrer',
        { nomParDefaut: 'g.json', filtre: 'Ziridarivo (sauvegarde)' },
        [['key', 'ctrl+a'], ['type', chosen], ['key', 'Return']],
        chosen,
      ],
      ['dialogue_dossier', {}, [['key', 'Escape']], null],
      ['imprimer', {}, [['key', 'Escape']], null],
    ];
    for (const [commande, args, keys, expected] of cases) {
      assert.deepEqual(await ask(commande, args, keys), expected, `${commande} ${JSON.stringify(keys)}`);
    }
    assert.equal(spawnSync('test', ['-e', chosen]).status, 1, 'choosing a path writes nothing by itself');
  });

  test('the error screen saves the journal where the user chooses, through the native dialog', async () => {
    await shell.waitFor(() => document.querySelector('[data-ecran="cgv"]') !== null, 'the terms of first start');
    // The vault set-up moves the focus into its card when shown: make that fail.
    const shown = await shell.run(() => {
      window.__focus = HTMLElement.prototype.focus;
      HTMLElement.prototype.focus = function focus() {
        throw new Error('panne simulée du focus');
      };
      document.querySelector('[data-ecran="cgv"] input[type=checkbox]').click();
      return new Promise((resolve) =>
        setTimeout(() => {
          document.querySelector('[data-ecran="cgv"] .bouton-primaire').click();
          resolve(true);
        }, 0),
      );
    });
    assert.deepEqual(shown, { value: true });
    await shell.waitFor(() => document.querySelector('[data-ecran="erreur"]') !== null, 'the error screen');

    const chosen = join(files, 'journal du poste.txt');
    const before = visibleWindows();
    await shell.run(() => document.querySelectorAll('[data-ecran="erreur"] .ecran-erreur-actions button')[1].click());
    await user.focusNewWindow(before, 'the save dialog', 10_000);
    // The file chooser's name field holds the proposed name, selected.
    await new Promise((resolve) => setTimeout(resolve, 300));
    for (const key of [['key', 'ctrl+a'], ['type', chosen], ['key', 'Return']]) xdotool(...key);
    await waitUntil(() => spawnSync('test', ['-s', chosen]).status === 0, 'the journal file');

    const lines = readFileSync(chosen, 'utf8').split('\n');
    assert.match(lines[0], /Ziridarivo v0\.11\.1$/);
    assert.ok(lines.includes('panne simulée du focus'), lines.join('\n'));
    // What the application writes is the user's alone.
    assert.equal(statSync(chosen).mode & 0o777, 0o600);
    await shell.run(() => {
      HTMLElement.prototype.focus = window.__focus;
    });
  });

  test('Web Crypto works in the shell origin', async () => {
    const answer = await shell.run(async () => {
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode('abc')));
      const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
      const iv = crypto.getRandomValues(new Uint8Array(12));
      const sealed = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode('dossier'));
      const opened = await crypto.subtle.decrypt({ name: 'AES-GCM', iv }, key, sealed);
      return [Array.from(digest.slice(0, 4)), new TextDecoder().decode(opened)];
    });
    assert.deepEqual(answer.value, [[0xba, 0x78, 0x16, 0xbf], 'dossier']);
  });

  test('the policy blocks requests to another origin and eval', async () => {
    const { port } = otherOrigin.address();
    const answer = await shell.run(async (url) => {
      const outcome = [];
      try {
        await fetch(url);
        outcome.push('fetched');
      } catch (error) {
        outcome.push(`fetch refused: ${error.name}`);
      }
      try {
        eval('1 + 1');
        outcome.push('eval ran');
      } catch (error) {
        outcome.push(`eval refused: ${error.name}`);
      }
      return outcome;
    }, `http://127.0.0.1:${port}/records`);
    assert.deepEqual(answer.value, ['fetch refused: TypeError', 'eval refused: EvalError']);
    assert.deepEqual(otherOriginHits, []);
  });

  test('IndexedDB and Web Storage survive a restart of the shell', async () => {
    const stored = await shell.run(async () => {
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open('zir-e2e-persistance', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('patients');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      await new Promise((resolve, reject) => {
        const transaction = db.transaction('patients', 'readwrite');
        transaction.objectStore('patients').put({ nom: 'Dossier test' }, 'p-1');
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      });
      db.close();
      localStorage.setItem('zir-e2e', 'gardé');
      return true;
    });
    assert.deepEqual(stored, { value: true });

    await shell.close();
    shell = await openShell(journey.driver.base, BINARY);
    journey.shell = shell;
    await shell.waitFor(() => document.readyState === 'complete', 'the page after restart');
    const restored = await shell.run(async () => {
      const db = await new Promise((resolve, reject) => {
        const request = indexedDB.open('zir-e2e-persistance', 1);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      const record = await new Promise((resolve, reject) => {
        const request = db.transaction('patients').objectStore('patients').get('p-1');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      db.close();
      return [record, localStorage.getItem('zir-e2e')];
    });
    assert.deepEqual(restored.value, [{ nom: 'Dossier test' }, 'gardé']);
  });

  test('closing the window waits for the writes the page has not finished', async () => {
    // Stands for a record write still pending: it ends well after the close is asked for.
    await shell.run(() => {
      localStorage.removeItem('zir-e2e-fermeture');
      Object.defineProperty(window, '__ziridarivoAvantFermeture', {
        configurable: true,
        value: () =>
          new Promise((resolve) =>
            setTimeout(() => {
              localStorage.setItem('zir-e2e-fermeture', 'écrit avant la fermeture');
              resolve();
            }, 700),
          ),
      });
    });
    // The close button, as the window manager reports it.
    const closed = spawnSync('python3', [CLOSE_WINDOW, ...visibleWindows()], { env, timeout: 30_000 });
    assert.equal(closed.status, 0, String(closed.stderr));
    await waitUntil(async () => (await shell.url().then(() => false, () => true)), 'the shell to end');
    await shell.close().catch(() => {});
    shell = await openShell(journey.driver.base, BINARY);
    journey.shell = shell;
    await shell.waitFor(() => document.readyState === 'complete', 'the page after restart');
    const kept = await shell.run(() => localStorage.getItem('zir-e2e-fermeture'));
    assert.deepEqual(kept, { value: 'écrit avant la fermeture' });
  });
});

describe('record export from the editor', () => {
  let journey;
  let shell;
  let files;
  let env;
  let user;

  before(async () => {
    // The texts the journey reads are the French ones.
    journey = await startShellJourney(BINARY, 'shell', { LANGUAGE: 'fr' });
    ({ shell, files, env } = journey);
    user = userAtDisplay(env);
  });

  after(() => journey?.stop());

  const xdotool = (...args) => user.xdotool(...args);
  const visibleWindows = () => user.visibleWindows();

  const press = (scope, text) => pressButton(shell, scope, text);
  const fill = (scope, label, value) => fillField(shell, scope, label, value);

  const shown = (css) => shell.waitFor((c) => document.querySelector(c) !== null, css, 15_000, css);

  /** The stored (sealed) entries of `genogramme-db`'s records, as the page's database holds them. */
  const storedRecords = () =>
    shell.run(
      () =>
        new Promise((resolve, reject) => {
          const open = indexedDB.open('genogramme-db');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const request = open.result.transaction('patients').objectStore('patients').getAll();
            request.onsuccess = () => {
              open.result.close();
              resolve(JSON.stringify(request.result));
            };
            request.onerror = () => reject(request.error);
          };
        }),
    );

  /** The stored records once the page has stopped writing them (the same text three reads in a row). */
  async function settledRecords() {
    const reads = [];
    for (;;) {
      reads.push((await storedRecords()).value);
      if (reads.length >= 3 && reads.slice(-3).every((read) => read === reads.at(-1))) return reads.at(-1);
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }

  async function newRecord(firstName, lastName) {
    await press('[data-ecran="accueil"]', '+ Nouveau dossier');
    await fill('[data-ecran="accueil"]', 'Prénom', firstName);
    await fill('[data-ecran="accueil"]', 'Nom', lastName);
    await press('[data-ecran="accueil"]', 'Créer le dossier');
    await shown('[data-ecran="editeur"] .editeur-titre');
  }

  /** Chooses the export item; answers the native save dialog's window once it has the focus. */
  async function exportDialog() {
    const before = visibleWindows();
    await shell.run(() => document.querySelector('[data-visite="menu-actions"]').click());
    await shown('[role="menu"] [data-action="exporter"]');
    await shell.run(() => document.querySelector('[role="menu"] [data-action="exporter"]').click());
    const dialog = await user.focusNewWindow(before, 'the save dialog', 10_000);
    // The file chooser's name field holds the proposed name, selected.
    await new Promise((resolve) => setTimeout(resolve, 300));
    return dialog;
  }

  test('writes the sealed backup where the user chooses; a cancelled dialog writes nothing, and the file imports back', async () => {
    await shown('[data-ecran="cgv"] input[type=checkbox]');
    await shell.run(() => document.querySelector('[data-ecran="cgv"] input[type=checkbox]').click());
    await shell.run(() => document.querySelector('[data-ecran="cgv"] .bouton-primaire').click());
    await shown('[data-ecran="coffre"]');
    await fill('[data-ecran="coffre"]', 'Mot de passe (8 caractères minimum)', 'Rivière-Gel-2031');
    await fill('[data-ecran="coffre"]', 'Confirmez le mot de passe', 'Rivière-Gel-2031');
    await shell.run(() => {
      const box = document.querySelector('[data-ecran="coffre"] input[type=checkbox]');
      if (box.checked) box.click();
    });
    await press('[data-ecran="coffre"]', 'Chiffrer mes dossiers et continuer');
    await shown('[data-ecran="accueil"]');
    await newRecord('Émile', 'Quéré');

    // The export writes the file and then the moment of the export with the record.
    const opened = await settledRecords();
    const chosen = join(files, 'sauvegarde choisie.json');
    await exportDialog();
    for (const key of [['key', 'ctrl+a'], ['type', chosen], ['key', 'Return']]) xdotool(...key);
    await waitUntil(() => spawnSync('test', ['-s', chosen]).status === 0, 'the backup file');
    const text = readFileSync(chosen, 'utf8');
    assert.deepEqual(
      Object.keys(JSON.parse(text)).filter((k) => ['app', 'vault', 'iv', 'data'].includes(k)).sort(),
      ['app', 'data', 'iv', 'vault'],
    );
    assert.equal(JSON.parse(text).vault, 2);
    assert.ok(!text.includes('Quéré'), 'the names stay sealed');
    await waitUntil(async () => (await storedRecords()).value !== opened, 'the record written after the export');
    const exported = await settledRecords();

    // Cancelled: no file, and the record is not written again.
    const dialog = await exportDialog();
    xdotool('key', 'Escape');
    await waitUntil(() => !visibleWindows().has(dialog), 'the dialog to close');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.deepEqual(readdirSync(files), ['sauvegarde choisie.json']);
    assert.equal((await storedRecords()).value, exported);

    // Imported into another record, the sealed file opens with the vault's key.
    await press('[data-ecran="editeur"]', '← Dossiers');
    await shown('[data-ecran="accueil"]');
    await newRecord('Noé', 'Petit');
    await shell.run((content) => {
      const input = document.querySelector('[data-action="fichier-import"]');
      const transfer = new DataTransfer();
      transfer.items.add(new File([content], 'sauvegarde.json', { type: 'application/json' }));
      input.files = transfer.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, text);
    await shell.waitFor(
      () => document.querySelector('.editeur-titre')?.textContent === 'Émile Quéré',
      'the imported genogram',
    );
  });

  test('shows the notices over the settings, the window staying on the application', async () => {
    await press('[data-ecran="editeur"]', '← Dossiers');
    await press('[data-ecran="accueil"]', 'Réglages');
    await shell.click('.reglages-apropos a[href="/THIRD-PARTY-LICENSES.md"]');
    await shell.waitFor(
      () => document.querySelector('[data-ecran="licences"] pre')?.textContent.includes('\n## libwebkit2gtk-4.1-0 '),
      'the notices text',
      30_000,
    );
    assert.equal(await shell.url(), 'ziridarivo://main/index.html');
    await press('[data-ecran="licences"]', 'Fermer');
    await shell.waitFor(() => document.querySelector('[data-ecran="licences"]') === null, 'the notices closed');
    await shown('[data-ecran="reglages"]');
  });
});

test('the command line refuses unknown options and needs a display', () => {
  const env = { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '' };
  const cases = [
    [['--version'], 0, /^Ziridarivo 0\.11\.1\n$/, 'stdout'],
    [['--remote'], 2, /unknown argument: --remote/, 'stderr'],
    [[], 1, /cannot open the display/, 'stderr'],
  ];
  for (const [args, status, output, stream] of cases) {
    const result = spawnSync(BINARY, args, { env, encoding: 'utf8', timeout: 20_000 });
    assert.equal(result.status, status, args.join(' '));
    assert.match(result[stream], output, args.join(' '));
  }
});
