// The Linux package made from the built shell: what the .deb holds and
// declares, the installed executable started from a throwaway root under
// Xvfb, and the update package's signature made with a key created here.
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawnSync } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  realpathSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { startShellJourney } from './webdriver.mjs';

const ROOT = resolve(import.meta.dirname, '../../..');
const PACKAGE = join(ROOT, 'scripts/package.sh');
const SCREENSHOT = join(ROOT, 'build/screenshots/package.png');
const VERSION = '0.11.1';
const ID = 'com.velmarand.genogramme';
const UPDATE_NAME = `ziridarivo-${VERSION}-linux-x86_64`;
const DEB_NAME = `ziridarivo_${VERSION}_amd64.deb`;

const run = (command, args, options = {}) => execFileSync(command, args, { encoding: 'utf8', ...options });
/** Exit status and both outputs, also when the command fails. */
function attempt(command, args) {
  const { status, stdout, stderr } = spawnSync(command, args, { encoding: 'utf8' });
  return { status, output: stdout + stderr };
}

/** The Debian package that installed a library, whichever of its merged-/usr paths it was registered under. */
function ownerOf(path) {
  const real = realpathSync(path);
  const candidates = new Set([path, real]);
  for (const p of [path, real]) candidates.add(p.startsWith('/usr/') ? p.slice(4) : `/usr${p}`);
  for (const candidate of candidates) {
    const { status, stdout } = spawnSync('dpkg', ['-S', candidate], { encoding: 'utf8' });
    if (status === 0) return stdout.split(':')[0];
  }
  assert.fail(`no package owns ${path}`);
}

/** Width and height written in a PNG file's header. */
function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG', `${path} is a PNG file`);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe('Linux package', () => {
  let work;
  let out;
  let installed;
  let packaging;

  before(() => {
    work = mkdtempSync(join(tmpdir(), 'zir-package-'));
    out = join(work, 'out');
    installed = join(work, 'root');
    run('minisign', ['-G', '-W', '-p', join(work, 'test.pub'), '-s', join(work, 'test.key')]);
    packaging = run('bash', [
      PACKAGE,
      '--key',
      join(work, 'test.key'),
      '--base-url',
      'https://essai.example/maj/',
      '--out',
      out,
    ]);
    run('dpkg-deb', ['-x', join(out, DEB_NAME), installed]);
  });

  after(() => rmSync(work, { recursive: true, force: true }));

  test('installs the executable, its desktop entry, icons, metadata and notices', () => {
    const listing = run('dpkg-deb', ['-c', join(out, DEB_NAME)]);
    // Every file belongs to root, whoever built the package.
    for (const line of listing.trim().split('\n')) assert.match(line, /^\S+ root\/root /, line);
    assert.match(listing, /^-rwxr-xr-x root\/root .* \.\/usr\/bin\/ziridarivo$/m);

    const desktop = join(installed, `usr/share/applications/${ID}.desktop`);
    const metainfo = join(installed, `usr/share/metainfo/${ID}.metainfo.xml`);
    const checks = [
      ['desktop-file-validate', [desktop]],
      ['appstreamcli', ['validate', '--no-net', metainfo]],
    ];
    for (const [command, args] of checks) {
      const { status, output } = attempt(command, args);
      assert.equal(status, 0, `${command}: ${output}`);
    }
    const entry = readFileSync(desktop, 'utf8');
    assert.match(entry, /^Exec=ziridarivo$/m);
    assert.match(entry, new RegExp(`^Icon=${ID}$`, 'm'));
    const meta = readFileSync(metainfo, 'utf8');
    assert.match(meta, new RegExp(`<release version="${VERSION}" date="\\d{4}-\\d\\d-\\d\\d"`));
    assert.match(meta, /<summary xml:lang="fr">/);
    assert.match(meta, new RegExp(`<launchable type="desktop-id">${ID}.desktop</launchable>`));

    // The icon the entry names exists at every size, drawn at that size.
    const hicolor = join(installed, 'usr/share/icons/hicolor');
    for (const size of [16, 32, 48, 64, 128, 256, 512]) {
      assert.deepEqual(pngSize(join(hicolor, `${size}x${size}/apps/${ID}.png`)), [size, size]);
    }
    assert.match(readFileSync(join(hicolor, `scalable/apps/${ID}.svg`), 'utf8'), /<svg[\s>]/);

    const doc = join(installed, 'usr/share/doc/ziridarivo');
    assert.equal(
      readFileSync(join(doc, 'THIRD-PARTY-LICENSES.md'), 'utf8'),
      readFileSync(join(ROOT, 'app/dist/THIRD-PARTY-LICENSES.md'), 'utf8'),
    );
    assert.match(
      readFileSync(join(doc, 'copyright'), 'utf8'),
      /^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/$/m,
    );
  });

  test('depends on the package of every library the executable links', () => {
    const control = (field) => run('dpkg-deb', ['-f', join(out, DEB_NAME), field]).trim();
    assert.deepEqual(
      [control('Package'), control('Version'), control('Architecture')],
      ['ziridarivo', VERSION, 'amd64'],
    );
    const depends = new Set(
      control('Depends')
        .split(/,\s*/)
        .map((clause) => clause.split(/[\s(:]/)[0]),
    );
    const binary = join(installed, 'usr/bin/ziridarivo');
    const needed = [...run('readelf', ['-d', binary]).matchAll(/\(NEEDED\)\s+Shared library: \[(.+)\]/g)].map(
      (m) => m[1],
    );
    assert.ok(needed.includes('libwebkit2gtk-4.1.so.0'), needed.join(' '));
    // Each library the loader must find comes from a package named in Depends.
    const resolved = new Map(
      [...run('ldd', [binary]).matchAll(/^\s*(\S+) => (\/\S+)/gm)].map(([, name, path]) => [name, path]),
    );
    for (const library of needed) {
      const path = resolved.get(library);
      assert.ok(path, `${library} is found on this machine`);
      const owner = ownerOf(path);
      assert.ok(depends.has(owner), `${library} (${owner}) missing from Depends: ${[...depends].join(', ')}`);
    }
  });

  test('signs the update package, the executable the .deb installs, with its version', () => {
    const update = join(out, UPDATE_NAME);
    assert.ok(readFileSync(update).equals(readFileSync(join(installed, 'usr/bin/ziridarivo'))));
    assert.equal(statSync(update).mode & 0o777, 0o755);
    const verified = run('minisign', ['-V', '-p', join(work, 'test.pub'), '-m', update]);
    assert.match(verified, new RegExp(`^Trusted comment: version=${VERSION.replaceAll('.', '\\.')}$`, 'm'));

    const signature = readFileSync(`${update}.minisig`, 'utf8');
    assert.equal(signature.trimEnd().split('\n').length, 4);
    assert.deepEqual(JSON.parse(readFileSync(join(out, 'manifest-entry.json'), 'utf8')), {
      'linux-x86_64': { url: `https://essai.example/maj/${UPDATE_NAME}`, signature },
    });

    // A changed byte no longer verifies.
    const altered = join(work, UPDATE_NAME);
    const bytes = readFileSync(update);
    bytes[bytes.length >> 1] ^= 1;
    writeFileSync(altered, bytes);
    assert.notEqual(
      attempt('minisign', ['-V', '-p', join(work, 'test.pub'), '-m', altered, '-x', `${update}.minisig`]).status,
      0,
    );
    assert.match(packaging, /Signed/);
  });

  test('without a key, makes the packages unsigned and says so', () => {
    const unsigned = join(work, 'unsigned');
    const said = run('bash', [PACKAGE, '--out', unsigned]);
    assert.match(said, /not signed/);
    assert.deepEqual(readdirSync(unsigned).sort(), [UPDATE_NAME, DEB_NAME].sort());
  });

  test('the installed executable starts on its first screen', async () => {
    const journey = await startShellJourney(join(installed, 'usr/bin/ziridarivo'), 'package');
    try {
      // A new profile: the terms of use come first.
      await journey.shell.waitFor(
        () => document.querySelector('[data-ecran="cgv"]') !== null,
        'the terms screen',
        60_000,
      );
      mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
      for (let tries = 0; tries < 20; tries += 1) {
        await promisify(execFile)('import', ['-display', journey.xvfb.display, '-window', 'root', SCREENSHOT]);
        if (statSync(SCREENSHOT).size > 10_000) break;
        await new Promise((done) => setTimeout(done, 250));
      }
      assert.ok(existsSync(SCREENSHOT) && statSync(SCREENSHOT).size > 10_000, 'the window shows the terms');
    } finally {
      await journey.stop();
    }
  });
});
