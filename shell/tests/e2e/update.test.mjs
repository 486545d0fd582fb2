// Updates in the desktop shell: a shell built for these journeys (its
// update endpoint, certificate and public key are build settings) checks a
// local HTTPS server, downloads, verifies and installs over a copy of itself,
// through the page's bridge and through the start-up self-test.
//
// The key pair, the server's certificate and the shell's build are made here,
// at test time; nothing secret is kept.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  fillField,
  groupEnded,
  killGroup,
  pressButton,
  shellEnvironment,
  startShellJourney,
  startXvfb,
} from './webdriver.mjs';

const ROOT = resolve(import.meta.dirname, '../../..');
const BUILD = join(ROOT, 'build/shell-update-test');
const TEST_BINARY = join(BUILD, 'bin/ziridarivo');
const RUNNING = '0.11.1';
const NEW = '0.12.0';
const PACKAGE_NAME = `ziridarivo-${NEW}-linux-x86_64`;

const fixtures = mkdtempSync(join(tmpdir(), 'zir-maj-fixtures-'));
const fixture = (name) => join(fixtures, name);
const run = (command, args) => execFileSync(command, args, { cwd: fixtures, stdio: ['ignore', 'pipe', 'pipe'] });

/** The signature file's text of `file` by `key`, with `comment` as its trusted comment. */
function sign(file, key, comment, name) {
  run('minisign', ['-S', '-s', fixture(`${key}.key`), '-m', file, '-x', fixture(name), '-t', comment]);
  return readFileSync(fixture(name), 'utf8');
}

// The server's answers, set by each case: `manifest` and `package` are
// handlers (request, response); every request's path is recorded.
const server = { hits: [], manifest: null, package: null };

function manifestOf(version, signature, url) {
  return {
    version,
    notes: 'Corrections et améliorations.',
    pub_date: '2026-12-01T10:00:00Z',
    platforms: { 'linux-x86_64': { url, signature } },
  };
}
const sendJson = (value) => (request, response) => {
  response.setHeader('content-type', 'application/json');
  response.end(JSON.stringify(value));
};
const sendBytes = (bytes) => (request, response) => response.end(bytes);
/** Writes the answer by hand: a length announced that the body does not keep. */
const sendRaw = (announced, body) => (request, response) => {
  const socket = response.socket;
  socket.write(`HTTP/1.1 200 OK\r\nContent-Length: ${announced}\r\nConnection: close\r\n\r\n`);
  socket.end(body);
};

let https;
let plainHttp;
let base;
let plainBase;
let packageBytes;
const signatures = {};

before(async () => {
  run('minisign', ['-G', '-W', '-p', fixture('test.pub'), '-s', fixture('test.key')]);
  run('minisign', ['-G', '-W', '-p', fixture('autre.pub'), '-s', fixture('autre.key')]);
  run('openssl', [
    'req',
    '-x509',
    '-newkey',
    'ec',
    '-pkeyopt',
    'ec_paramgen_curve:prime256v1',
    '-nodes',
    '-keyout',
    fixture('server.key'),
    '-out',
    fixture('server.pem'),
    '-days',
    '2',
    '-subj',
    '/CN=127.0.0.1',
    '-addext',
    'subjectAltName=IP:127.0.0.1',
  ]);

  // The package stands for the next version's executable.
  packageBytes = Buffer.concat([Buffer.from(`#!/bin/sh\necho "Ziridarivo ${NEW}"\n`), Buffer.alloc(200_000, 7)]);
  writeFileSync(fixture(PACKAGE_NAME), packageBytes);
  signatures.good = sign(fixture(PACKAGE_NAME), 'test', `version=${NEW}`, 'good.minisig');
  signatures.moreFields = sign(fixture(PACKAGE_NAME), 'test', `version=${NEW}\tfile:${PACKAGE_NAME}`, 'more.minisig');
  signatures.otherKey = sign(fixture(PACKAGE_NAME), 'autre', `version=${NEW}`, 'autre.minisig');
  signatures.older = sign(fixture(PACKAGE_NAME), 'test', 'version=0.10.0', 'older.minisig');
  signatures.otherVersion = sign(fixture(PACKAGE_NAME), 'test', 'version=0.13.0', 'other-version.minisig');

  https = createHttpsServer(
    { key: readFileSync(fixture('server.key')), cert: readFileSync(fixture('server.pem')) },
    (request, response) => {
      server.hits.push(request.url);
      const handler = request.url === '/manifeste.json' ? server.manifest : server.package;
      if (handler) handler(request, response);
      else response.writeHead(404).end();
    },
  ).listen(0, '127.0.0.1');
  plainHttp = createHttpServer((request, response) => {
    server.hits.push(`http:${request.url}`);
    sendJson(manifestOf(NEW, signatures.good, `${base}/${PACKAGE_NAME}`))(request, response);
  }).listen(0, '127.0.0.1');
  await Promise.all([once(https, 'listening'), once(plainHttp, 'listening')]);
  base = `https://127.0.0.1:${https.address().port}`;
  plainBase = `http://127.0.0.1:${plainHttp.address().port}`;

  // The shell these journeys need: this server, its certificate, the test key.
  const publicKey = readFileSync(fixture('test.pub')).toString('base64');
  execFileSync(
    'cmake',
    [
      '-S',
      join(ROOT, 'shell'),
      '-B',
      BUILD,
      '-DCMAKE_BUILD_TYPE=Release',
      `-DZIR_BIN_DIR=${join(BUILD, 'bin')}`,
      `-DZIR_UPDATE_ENDPOINT=${base}/manifeste.json`,
      `-DZIR_UPDATE_PUBLIC_KEY=${publicKey}`,
      `-DZIR_UPDATE_CA_FILE=${fixture('server.pem')}`,
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  execFileSync('cmake', ['--build', BUILD, '--target', 'ziridarivo', '-j2'], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
});

after(() => {
  https?.close();
  plainHttp?.close();
  https?.closeAllConnections();
  rmSync(fixtures, { recursive: true, force: true });
});

/** A folder holding a copy of the test shell, from which it runs and which an install replaces. */
function installedCopy(name) {
  const folder = mkdtempSync(join(tmpdir(), `zir-maj-${name}-`));
  const binary = join(folder, 'ziridarivo');
  copyFileSync(TEST_BINARY, binary);
  chmodSync(binary, 0o755);
  return { folder, binary, original: readFileSync(binary) };
}

/** The published update, signed as given, served whole. */
function publish(signature = signatures.good, version = NEW, packageHandler = sendBytes(packageBytes)) {
  server.manifest = sendJson(manifestOf(version, signature, `${base}/${PACKAGE_NAME}`));
  server.package = packageHandler;
}

describe('updates through the bridge', () => {
  let journey;
  let shell;
  let copy;

  before(async () => {
    copy = installedCopy('pont');
    journey = await startShellJourney(copy.binary, 'maj', { LC_ALL: 'C.UTF-8' });
    shell = journey.shell;
    await shell.waitFor(() => document.querySelector('#root button') !== null, 'the first screen', 60_000);
  });

  after(async () => {
    await journey?.stop();
    rmSync(copy.folder, { recursive: true, force: true });
  });

  const check = () => shell.invoke('maj_verifier', {});
  const install = (version = NEW) => shell.invoke('maj_telecharger_installer', { version });
  const assertUntouched = (what) => {
    assert.deepEqual(readdirSync(copy.folder), ['ziridarivo'], `${what}: no file left beside the executable`);
    assert.ok(readFileSync(copy.binary).equals(copy.original), `${what}: the executable is untouched`);
  };

  test('no update when the running version is published, or when the server has none', async () => {
    server.manifest = sendJson(manifestOf(RUNNING, signatures.good, `${base}/${PACKAGE_NAME}`));
    assert.deepEqual(await check(), { value: null });
    server.manifest = (request, response) => response.writeHead(204).end();
    assert.deepEqual(await check(), { value: null });
    // Nothing was found: nothing to install.
    assert.deepEqual(await install(), { error: 'maj.err.aucuneMiseAJour' });
    assertUntouched('no update');
  });

  test('a check that fails names its reason', async () => {
    const hugeManifest = JSON.stringify({
      ...manifestOf(NEW, signatures.good, `${base}/p`),
      notes: 'x'.repeat(3 << 20),
    });
    const cases = [
      ['status 500', (request, response) => response.writeHead(500).end('panne'), /^maj\.err\.statut 500$/],
      [
        'a redirect to http://',
        (request, response) => response.writeHead(302, { location: `${plainBase}/manifeste.json` }).end(),
        /^maj\.err\.reseau /,
      ],
      ['not JSON', (request, response) => response.end('<html>portail captif</html>'), /^maj\.err\.manifeste$/],
      ['a manifest of several megabytes', (request, response) => response.end(hugeManifest), /^maj\.err\.manifeste$/],
      [
        'a manifest of several megabytes sent without a length',
        (request, response) => {
          response.write(hugeManifest.slice(0, 1 << 20));
          response.end(hugeManifest.slice(1 << 20));
        },
        /^maj\.err\.manifeste$/,
      ],
      [
        'no entry for this target',
        sendJson({ ...manifestOf(NEW, '', ''), platforms: { 'darwin-x86_64': {} } }),
        /^maj\.err\.cible linux-x86_64$/,
      ],
      [
        'a version that is not semantic',
        sendJson(manifestOf('v0.12', signatures.good, `${base}/p`)),
        /^maj\.err\.manifeste version$/,
      ],
    ];
    for (const [what, handler, expected] of cases) {
      server.hits.length = 0;
      server.manifest = handler;
      const { value, error } = await check();
      assert.equal(value, undefined, what);
      assert.match(error, expected, what);
      assert.ok(!server.hits.includes('http:/manifeste.json'), `${what}: nothing was asked over plain HTTP`);
    }
    assertUntouched('failed checks');
  });

  test('a package that is not the signed next version is refused and nothing is replaced', async () => {
    const tampered = Buffer.from(packageBytes);
    tampered[tampered.length - 1] ^= 1;
    const cases = [
      ['signed by another key', () => publish(signatures.otherKey), /^maj\.err\.signature$/],
      ['tampered with', () => publish(signatures.good, NEW, sendBytes(tampered)), /^maj\.err\.signature$/],
      ['signed for an older version', () => publish(signatures.older), /^maj\.err\.version 0\.10\.0$/],
      [
        'signed for another version than the manifest’s',
        () => publish(signatures.otherVersion),
        /^maj\.err\.version 0\.13\.0$/,
      ],
      ['a signature that is not minisign text', () => publish('pas une signature'), /^maj\.err\.signature$/],
      [
        'cut short',
        () => publish(signatures.good, NEW, sendRaw(packageBytes.length, packageBytes.subarray(0, 1000))),
        /^maj\.err\.paquet$/,
      ],
      [
        'longer than announced',
        () => publish(signatures.good, NEW, sendRaw(packageBytes.length - 10, packageBytes)),
        /^maj\.err\./,
      ],
      [
        'missing on the server',
        () => publish(signatures.good, NEW, (request, response) => response.writeHead(404).end()),
        /^maj\.err\.statut 404$/,
      ],
    ];
    for (const [what, serve, expected] of cases) {
      serve();
      const found = await check();
      assert.equal(found.value?.version, NEW, what);
      const { value, error } = await install();
      assert.equal(value, undefined, what);
      assert.match(error, expected, what);
      assertUntouched(what);
    }
  });

  test('the signed next version is offered, then installed in place byte for byte', async () => {
    publish(signatures.moreFields);
    const { value: found } = await check();
    assert.deepEqual(found, {
      version: NEW,
      currentVersion: RUNNING,
      date: '2026-12-01T10:00:00Z',
      body: 'Corrections et améliorations.',
      manifeste: manifestOf(NEW, signatures.moreFields, `${base}/${PACKAGE_NAME}`),
    });
    // Only the version found can be installed.
    assert.deepEqual(await install('0.13.0'), { error: 'maj.err.aucuneMiseAJour' });
    assert.deepEqual(await install(), { value: null });
    assert.deepEqual(readdirSync(copy.folder), ['ziridarivo']);
    assert.ok(readFileSync(copy.binary).equals(packageBytes), 'the new executable is the package');
    assert.equal(statSync(copy.binary).mode & 0o777, 0o755);
    // The update is used up: installing again needs a new check.
    assert.deepEqual(await install(), { error: 'maj.err.aucuneMiseAJour' });
  });
});

describe('updates in the settings panel', () => {
  let journey;
  let shell;
  let copy;

  before(async () => {
    copy = installedCopy('reglages');
    // The texts the journey reads are the French ones.
    journey = await startShellJourney(copy.binary, 'maj-reglages', { LANGUAGE: 'fr' });
    shell = journey.shell;
  });

  after(async () => {
    await journey?.stop();
    rmSync(copy.folder, { recursive: true, force: true });
  });

  const SECTION = '[data-role="mises-a-jour"]';
  const shown = (css) => shell.waitFor((c) => document.querySelector(c) !== null, css, 60_000, css);
  const statusLine = (text) =>
    shell.waitFor(
      (s, t) => document.querySelector(`${s} [role="status"]`)?.textContent === t,
      `the status "${text}"`,
      60_000,
      SECTION,
      text,
    );

  test('the user checks, sees the next version, installs it, and a refused package is said so', async () => {
    await shown('[data-ecran="cgv"] input[type=checkbox]');
    await shell.run(() => document.querySelector('[data-ecran="cgv"] input[type=checkbox]').click());
    await shell.run(() => document.querySelector('[data-ecran="cgv"] .bouton-primaire').click());
    await shown('[data-ecran="coffre"]');
    await fillField(shell, '[data-ecran="coffre"]', 'Mot de passe (8 caractères minimum)', 'Rivière-Gel-2031');
    await fillField(shell, '[data-ecran="coffre"]', 'Confirmez le mot de passe', 'Rivière-Gel-2031');
    await shell.run(() => {
      const box = document.querySelector('[data-ecran="coffre"] input[type=checkbox]');
      if (box.checked) box.click();
    });
    await pressButton(shell, '[data-ecran="coffre"]', 'Chiffrer mes dossiers et continuer');
    await pressButton(shell, '[data-ecran="accueil"]', 'Réglages');
    await shown(SECTION);

    publish(signatures.otherKey);
    await pressButton(shell, SECTION, 'Vérifier maintenant');
    await statusLine(`Version ${NEW} disponible.`);
    await pressButton(shell, SECTION, 'Télécharger et installer');
    await statusLine(
      'La vérification a échoué : la signature de la mise à jour n’est pas valide ; rien n’a été installé.',
    );
    assert.ok(readFileSync(copy.binary).equals(copy.original), 'nothing installed');
    assert.deepEqual(readdirSync(copy.folder), ['ziridarivo']);

    publish();
    await pressButton(shell, SECTION, 'Vérifier maintenant');
    await statusLine(`Version ${NEW} disponible.`);
    await pressButton(shell, SECTION, 'Télécharger et installer');
    await statusLine(`Mise à jour ${NEW} installée — fermez et rouvrez l'application pour l'utiliser.`);
    assert.ok(readFileSync(copy.binary).equals(packageBytes), 'the new executable is the package');
    assert.deepEqual(readdirSync(copy.folder), ['ziridarivo']);
  });
});

describe('the start-up self-test', () => {
  let xvfb;

  // The window opens while the self-test runs.
  before(async () => {
    xvfb = await startXvfb();
  });
  after(() => xvfb?.stop());

  /** Runs a copy of the test shell with the self-test's variable set to `log`; gives its status. */
  async function selfTest(copy, log) {
    const home = mkdtempSync(join(tmpdir(), 'zir-maj-auto-home-'));
    // Its own process group, so that the page and network processes it starts
    // can be waited for: they go on writing their cache after the shell exits.
    const child = spawn(copy.binary, [], {
      env: { ...shellEnvironment(xvfb.display, home), RARAVIVAVO_DUZI_RIV: log },
      stdio: ['ignore', 'ignore', 'pipe'],
      detached: true,
    });
    try {
      let stderr = '';
      child.stderr.on('data', (chunk) => (stderr += chunk));
      const timer = setTimeout(() => killGroup(child.pid), 90_000);
      const [status, signal] = await once(child, 'exit');
      clearTimeout(timer);
      assert.equal(signal, null, `the self-test did not end by itself: ${stderr}`);
      return status;
    } finally {
      await groupEnded(child.pid);
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  }

  test('no update: writes exactly "aucune" and ends with status 0', async () => {
    const copy = installedCopy('auto-aucune');
    try {
      server.manifest = sendJson(manifestOf(RUNNING, signatures.good, `${base}/${PACKAGE_NAME}`));
      const log = join(copy.folder, 'journal-maj.txt');
      writeFileSync(log, 'un ancien résultat bien plus long\n');
      assert.equal(await selfTest(copy, log), 0);
      assert.equal(readFileSync(log, 'utf8'), 'aucune\n');
      assert.ok(readFileSync(copy.binary).equals(copy.original));
    } finally {
      rmSync(copy.folder, { recursive: true, force: true });
    }
  });

  test('a log that cannot be created ends with status 2 before any request', async () => {
    const copy = installedCopy('auto-2');
    try {
      server.manifest = sendJson(manifestOf(RUNNING, signatures.good, `${base}/${PACKAGE_NAME}`));
      server.hits.length = 0;
      const log = join(copy.folder, 'absent', 'journal-maj.txt');
      assert.equal(await selfTest(copy, log), 2);
      assert.equal(existsSync(log), false);
      assert.deepEqual(server.hits, []);
    } finally {
      rmSync(copy.folder, { recursive: true, force: true });
    }
  });

  test('a server failure writes "erreur" and its reason and ends with status 1', async () => {
    const copy = installedCopy('auto-1');
    try {
      server.manifest = (request, response) => response.writeHead(500).end();
      const log = join(copy.folder, 'journal-maj.txt');
      assert.equal(await selfTest(copy, log), 1);
      assert.equal(readFileSync(log, 'utf8'), 'erreur maj.err.statut 500\n');
      assert.equal(statSync(log).mode & 0o777, 0o666 & ~process.umask());
    } finally {
      rmSync(copy.folder, { recursive: true, force: true });
    }
  });

  test('an update: installs it and writes "installee" and its version', async () => {
    const copy = installedCopy('auto-installee');
    try {
      publish();
      const log = join(copy.folder, 'journal-maj.txt');
      assert.equal(await selfTest(copy, log), 0);
      assert.equal(readFileSync(log, 'utf8'), `installee ${NEW}\n`);
      assert.ok(readFileSync(copy.binary).equals(packageBytes));
      assert.deepEqual(readdirSync(copy.folder).sort(), ['journal-maj.txt', 'ziridarivo']);
    } finally {
      rmSync(copy.folder, { recursive: true, force: true });
    }
  });
});
