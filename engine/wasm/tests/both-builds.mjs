// What the tests that hold the two builds side by side share: the
// WebAssembly module (in Node), the native command-line tool, and one call
// made through both, which must answer the same text.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const wasmDir = resolve(root, 'app/generated');
export const cli = resolve(root, 'build/bin/ziridarivo-cli');

const { default: createEngine } = await import(resolve(wasmDir, 'ziridarivo-engine.mjs'));
export const engine = await createEngine({ wasmBinary: readFileSync(resolve(wasmDir, 'ziridarivo-engine.wasm')) });

/** Calls `nom` in `langue` through both builds, checks they agree, and gives the answer. */
export function compare(langue, nom, args) {
  const nativeOut = execFileSync(cli, ['call', '--langue', langue, nom, JSON.stringify(args)], { encoding: 'utf8' }).trim();
  engine.appeler('setLanguage', JSON.stringify([langue]));
  const wasmOut = engine.appeler(nom, JSON.stringify(args));
  assert.equal(wasmOut, nativeOut, `${langue} ${nom}`);
  return JSON.parse(wasmOut);
}
