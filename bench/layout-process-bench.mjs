// The whole `ziridarivo-cli layout FILE` process (start-up, reading and
// checking the record file, the layout, writing the laid-out record) against
// Graphviz's `dot -Tplain` on the same genogram, both timed as processes
// started from here.
//   node bench/layout-process-bench.mjs [RUNS] [--cli PATH]   (after the native build)
// Prints, for each size, the median wall and processor times in milliseconds
// over RUNS runs (7 unless given) and the ratio of the two. `--cli` times another build of the
// tool (an older one, to compare). Graphviz is a benchmark-only dependency.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
let cli = resolve(root, 'build/bin/ziridarivo-cli');
const cliAt = args.indexOf('--cli');
if (cliAt >= 0) {
  cli = resolve(args[cliAt + 1] ?? '');
  args.splice(cliAt, 2);
}
const runs = args.length > 0 ? Number(args[0]) : 7;
if (!Number.isInteger(runs) || runs < 1) {
  console.error('usage: node bench/layout-process-bench.mjs [RUNS] [--cli PATH]');
  process.exit(2);
}
const sizes = [25, 100, 300, 1000, 1600];
const seed = 7;

// The genogram as dot sees it: persons as boxes, union nodes as points kept
// on their partners' rank, couple and filiation lines as edges. Other bonds
// take no part in either layout's rows.
function toDot(record) {
  const quote = (id) => JSON.stringify(id);
  const lines = ['digraph g {', '  node [shape=box, width=0.8, height=0.8];'];
  for (const node of record.nodes) {
    lines.push(node.type === 'union' ? `  ${quote(node.id)} [shape=point];` : `  ${quote(node.id)};`);
  }
  const partners = new Map();
  for (const edge of record.edges) {
    const handle = edge.targetHandle ?? '';
    if (handle === 'union-left' || handle === 'union-right') {
      if (!partners.has(edge.target)) partners.set(edge.target, []);
      partners.get(edge.target).push(edge.source);
      lines.push(`  ${quote(edge.source)} -> ${quote(edge.target)} [dir=none];`);
    } else if (edge.data?.structuralType === 'filiation') {
      lines.push(`  ${quote(edge.source)} -> ${quote(edge.target)};`);
    }
  }
  for (const [union, people] of partners) {
    lines.push(`  { rank=same; ${[union, ...people].map(quote).join('; ')}; }`);
  }
  lines.push('}');
  return `${lines.join('\n')}\n`;
}

// Median wall time and median processor time (user and system, read from
// bash's `times` for the child) of RUNS runs. On a shared machine the
// processor time is the steadier of the two.
const seconds = (text) => {
  const [, minutes, secs] = /^(\d+)m([\d.]+)s$/.exec(text);
  return Number(minutes) * 60 + Number(secs);
};
function medians(command, commandArgs) {
  const walls = [];
  const cpus = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    const result = spawnSync('bash', ['-c', '"$0" "$@" >/dev/null 2>&1 || exit 1; times', command, ...commandArgs], {
      encoding: 'utf8',
    });
    walls.push(performance.now() - start);
    if (result.status !== 0) throw new Error(`${command} ${commandArgs.join(' ')} failed`);
    const [user, system] = result.stdout.trim().split('\n')[1].split(' ');
    cpus.push((seconds(user) + seconds(system)) * 1000);
  }
  const median = (list) => {
    list.sort((a, b) => a - b);
    const mid = Math.floor(list.length / 2);
    return list.length % 2 ? list[mid] : (list[mid - 1] + list[mid]) / 2;
  };
  return { wall: median(walls), cpu: median(cpus) };
}

const folder = mkdtempSync(join(tmpdir(), 'layout-process-'));
try {
  const format = (ms) => ms.toFixed(1).padStart(9);
  console.log(`ziridarivo-cli layout against dot -Tplain, median of ${runs} runs (ms: wall, then processor)`);
  console.log('  persons     nodes  ziridarivo      dot  ratio   ziridarivo      dot  ratio');
  for (const persons of sizes) {
    const text = execFileSync(cli, ['generate', String(persons), String(seed)], { encoding: 'utf8', maxBuffer: 1 << 28 });
    const record = JSON.parse(text);
    const recordFile = join(folder, `g${persons}.json`);
    const dotFile = join(folder, `g${persons}.dot`);
    writeFileSync(recordFile, text);
    writeFileSync(dotFile, toDot(record));
    // One untimed run each, so that both start from a warm file cache.
    spawnSync(cli, ['layout', recordFile], { stdio: 'ignore' });
    spawnSync('dot', ['-Tplain', dotFile], { stdio: 'ignore' });
    const ours = medians(cli, ['layout', recordFile]);
    const theirs = medians('dot', ['-Tplain', dotFile]);
    const ratio = (a, b) => (a / b).toFixed(2).padStart(6);
    console.log(
      `${String(persons).padStart(9)} ${String(record.nodes.length).padStart(9)}  ${format(ours.wall)} ${format(theirs.wall)} ${ratio(ours.wall, theirs.wall)}  ` +
        `${format(ours.cpu)} ${format(theirs.cpu)} ${ratio(ours.cpu, theirs.cpu)}`,
    );
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
