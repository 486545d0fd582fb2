// The benchmarks' generated genograms are the same family on both builds:
// the WebAssembly measures are compared with the native ones on that promise.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const wasmDir = resolve(root, 'app/generated');
const cli = resolve(root, 'build/bin/ziridarivo-cli');

const { default: createEngine } = await import(resolve(wasmDir, 'ziridarivo-engine.mjs'));
const engine = await createEngine({ wasmBinary: readFileSync(resolve(wasmDir, 'ziridarivo-engine.wasm')) });

test('both builds generate the same genogram, plain and annotated', () => {
  for (const args of [[40, 3], [300, 7], [300, 7, true]]) {
    const wasm = engine.appeler('genererGenogramme', JSON.stringify(args));
    const native = execFileSync(cli, ['call', 'genererGenogramme', JSON.stringify(args)], {
      encoding: 'utf8',
      maxBuffer: 1 << 26,
    }).trim();
    assert.equal(wasm, native, JSON.stringify(args));
  }
});
