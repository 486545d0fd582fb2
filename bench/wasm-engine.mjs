// What the WebAssembly benchmarks share: the run count from the command line,
// the built engine module, its seam called as engine.ts calls it, and a median.
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const wasmDir = resolve(root, 'app/generated');

/** The RUNS argument, or `fallback`; anything else ends the process with the usage line. */
export function runsFromArguments(script, fallback) {
  const runs = Number(process.argv[2] ?? fallback);
  if (!Number.isInteger(runs) || runs < 1) {
    console.error(`usage: node ${script} [RUNS]`);
    process.exit(2);
  }
  return runs;
}

const { default: createEngine } = await import(resolve(wasmDir, 'ziridarivo-engine.mjs'));
export const engine = await createEngine({ wasmBinary: readFileSync(resolve(wasmDir, 'ziridarivo-engine.wasm')) });

export function call(nom, argsText) {
  const answer = JSON.parse(engine.appeler(nom, argsText));
  if (!('ok' in answer)) throw new Error(`${nom}: ${JSON.stringify(answer.erreur)}`);
  return answer.ok;
}
