// The family pattern analysis in the engine's WebAssembly build, timed
// through the seam as the front end calls it: the plain call on the stored
// lists (their JSON text made beforehand) and the open record's session call,
// which the analysis panel makes after every change. The genograms are the
// generated ones of the native benchmarks, with their clinical reading
// (BM_analyseFamily, BM_sessionAnalyseFamille).
//   node bench/wasm-analyse-bench.mjs [RUNS]      (after the WebAssembly build)
// Prints, for each size, the median time in milliseconds over RUNS runs (15
// unless given): elapsed, and in brackets the process's processor time, which
// a machine busy with other work inflates less.
import { performance } from 'node:perf_hooks';

import { call, runsFromArguments } from './wasm-engine.mjs';

const sizes = [300, 2000];
const seed = 7;
const runs = runsFromArguments('bench/wasm-analyse-bench.mjs', 15);

function middle(values) {
  values.sort((a, b) => a - b);
  const mid = Math.floor(values.length / 2);
  return values.length % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Median elapsed and processor times of one seam call with its answer read
// back, as engine.ts does.
function median(nom, argsText) {
  call(nom, argsText);
  const elapsed = [];
  const processor = [];
  for (let i = 0; i < runs; i += 1) {
    const cpu = process.cpuUsage();
    const start = performance.now();
    call(nom, argsText);
    elapsed.push(performance.now() - start);
    const used = process.cpuUsage(cpu);
    processor.push((used.user + used.system) / 1000);
  }
  return { elapsed: middle(elapsed), processor: middle(processor) };
}

const generated = (persons) => call('genererGenogramme', JSON.stringify([persons, seed, true]));

// V8 runs WebAssembly with its baseline compiler first: warm the analysis up
// so that the medians are those of a panel that has been open a while.
{
  const doc = generated(100);
  const text = JSON.stringify([doc.nodes, doc.edges]);
  for (let i = 0; i < 60; i += 1) call('analyseFamily', text);
}

const format = ({ elapsed, processor }) => `${elapsed.toFixed(2).padStart(8)} (${processor.toFixed(2).padStart(7)})`;
console.log(`WebAssembly, median of ${runs} runs (ms)`);
console.log('  persons     nodes      analyseFamily   sessionAnalyseFamille');
for (const persons of sizes) {
  const doc = generated(persons);
  const plain = median('analyseFamily', JSON.stringify([doc.nodes, doc.edges]));
  const { session } = call('sessionOuvrir', JSON.stringify([doc]));
  const inSession = median('sessionAnalyseFamille', JSON.stringify([session]));
  call('sessionFermer', JSON.stringify([session]));
  console.log(`${String(persons).padStart(9)} ${String(doc.nodes.length).padStart(9)}  ${format(plain)}      ${format(inSession)}`);
}
