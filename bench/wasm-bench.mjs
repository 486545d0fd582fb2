// The engine's WebAssembly build timed through the seam, as the front end
// calls it: the automatic layout, the SVG document and the drawing
// diagnostics of the generated genograms the native benchmarks use (written
// by the native tool, so that both builds start from the same documents).
//   node bench/wasm-bench.mjs [RUNS]      (after the WebAssembly and native builds)
// Prints, for each size, the median time in milliseconds over RUNS runs (5
// unless given) and the number of orders the layout scored.
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import { performance } from 'node:perf_hooks';

import { call, root, runsFromArguments } from './wasm-engine.mjs';

const cli = resolve(root, 'build/bin/ziridarivo-cli');
const sizes = [25, 100, 300, 1000, 1600, 2000];
const seed = 7;
const runs = runsFromArguments('bench/wasm-bench.mjs', 5);

// Median time of one seam call, its argument text made beforehand; one
// call first, untimed.
function median(nom, args) {
  const text = JSON.stringify(args);
  call(nom, text);
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    call(nom, text);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const mid = Math.floor(times.length / 2);
  return times.length % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
}

// V8 first runs WebAssembly with its baseline compiler and moves hot
// functions to the optimising one only after many calls: the engine is
// warmed up on a mid-sized genogram first, so that the medians are those of
// a front end that has been laying out for a while.
{
  const record = JSON.parse(execFileSync(cli, ['generate', '100', '1'], { encoding: 'utf8' }));
  const warm = JSON.stringify([{ nodes: record.nodes, edges: record.edges, nextId: record.nextId }]);
  const laid = JSON.stringify([{ nodes: call('organiserGenogramme', warm), edges: record.edges }, { legende: true }, '2026-12-15']);
  for (let i = 0; i < 40; i += 1) {
    call('organiserGenogramme', warm);
    call('composerSvg', laid);
    call('diagnosticDessin', laid);
  }
}

const format = (ms) => ms.toFixed(ms < 10 ? 2 : 1).padStart(9);
console.log(`WebAssembly, median of ${runs} runs (ms)`);
console.log('  persons     nodes  organiser  composerSvg  diagnosticDessin  evaluations');
for (const persons of sizes) {
  const record = JSON.parse(execFileSync(cli, ['generate', String(persons), String(seed)], { encoding: 'utf8', maxBuffer: 1 << 28 }));
  const doc = { nodes: record.nodes, edges: record.edges, nextId: record.nextId };
  const organiser = median('organiserGenogramme', [doc]);
  const { evaluations } = call('statistiquesOrganisation', JSON.stringify([doc]));
  // The drawing and its measures on the laid-out genogram.
  const laid = { ...doc, nodes: call('organiserGenogramme', JSON.stringify([doc])) };
  const svg = median('composerSvg', [laid, { legende: true, evenements: true }, '2026-12-15']);
  const diagnostic = median('diagnosticDessin', [laid]);
  console.log(`${String(persons).padStart(9)} ${String(doc.nodes.length).padStart(9)}  ${format(organiser)}  ${format(svg)}    ${format(diagnostic)}       ${String(evaluations).padStart(6)}`);
}
