// The lint suite: clang-tidy over the engine's and the shell's sources (with
// the compile commands of build/native and build/shell, so run after the
// build) and ESLint over the front end. Writes one JUnit report in which every
// linted file is a test case, failing with its findings.
//
//   node scripts/lint.mjs REPORT.xml [JOBS]
import { execFile } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const [report, jobsArg] = process.argv.slice(2);
if (!report) {
  console.error('usage: node scripts/lint.mjs REPORT.xml [JOBS]');
  process.exit(2);
}
const jobs = Math.max(1, Number(jobsArg) || Math.min(2, cpus().length));

// Sources of the engine and the shell themselves; tests, benchmarks and
// generated files are left out.
function sources(buildDir) {
  const commands = JSON.parse(readFileSync(join(root, buildDir, 'compile_commands.json'), 'utf8'));
  return commands
    .map((entry) => relative(root, entry.file))
    .filter((file) => /^(engine|shell)\/.*\.cpp$/.test(file) && !file.includes('/tests/'))
    .map((file) => ({ file, buildDir }));
}

async function tidy({ file, buildDir }) {
  const started = Date.now();
  let output;
  try {
    const result = await run('clang-tidy', ['-p', buildDir, '--quiet', file], {
      cwd: root,
      maxBuffer: 64 * 1024 * 1024,
    });
    output = result.stdout;
  } catch (error) {
    // Exits non-zero on a compile error; findings alone leave it at zero.
    output = `${error.stdout ?? ''}${error.stderr ?? ''}` || String(error);
    if (!/(warning|error):/.test(output)) output += '\nclang-tidy failed without a diagnostic';
  }
  const findings = output
    .split('\n')
    .filter((line) => line.trim() !== '')
    .join('\n');
  const failed = /(warning|error):/.test(findings);
  return { suite: 'clang-tidy', name: file, seconds: (Date.now() - started) / 1000, failure: failed ? findings : null };
}

async function pool(items, worker) {
  const results = [];
  let next = 0;
  const lanes = Array.from({ length: Math.min(jobs, items.length) }, async () => {
    while (next < items.length) {
      const index = next++;
      results[index] = await worker(items[index]);
      process.stdout.write(`${results[index].failure ? 'FAIL' : 'ok  '} ${results[index].name}\n`);
    }
  });
  await Promise.all(lanes);
  return results;
}

async function eslint() {
  const app = join(root, 'app');
  const started = Date.now();
  let stdout;
  try {
    ({ stdout } = await run(
      process.execPath,
      ['--require', './lint/typescript-for-lint.cjs', 'node_modules/eslint/bin/eslint.js', '--format', 'json', '.'],
      { cwd: app, maxBuffer: 64 * 1024 * 1024 },
    ));
  } catch (error) {
    // Exit code 1: findings, reported in the JSON. Anything else: ESLint failed.
    if (error.code !== 1 || !error.stdout) {
      return [{ suite: 'eslint', name: 'eslint', seconds: 0, failure: `${error.stdout ?? ''}${error.stderr ?? error}` }];
    }
    stdout = error.stdout;
  }
  const results = JSON.parse(stdout);
  // One run for every file: each gets its share of the time.
  const seconds = (Date.now() - started) / 1000 / Math.max(1, results.length);
  return results.map((result) => {
    const name = `app/${relative(app, result.filePath)}`;
    const messages = result.messages.map(
      (m) => `${name}:${m.line ?? 0}:${m.column ?? 0}: ${m.message} [${m.ruleId ?? 'parse'}]`,
    );
    return { suite: 'eslint', name, seconds, failure: messages.length ? messages.join('\n') : null };
  });
}

function escapeXml(text) {
  return text
    .replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F]/g, '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

function junit(cases) {
  const suites = new Map();
  for (const c of cases) {
    if (!suites.has(c.suite)) suites.set(c.suite, []);
    suites.get(c.suite).push(c);
  }
  let xml = '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites>\n';
  for (const [suite, list] of suites) {
    const failures = list.filter((c) => c.failure).length;
    xml += `  <testsuite name="${suite}" tests="${list.length}" failures="${failures}">\n`;
    for (const c of list) {
      const head = `    <testcase classname="${suite}" name="${escapeXml(c.name)}" time="${c.seconds.toFixed(3)}"`;
      if (!c.failure) {
        xml += `${head}/>\n`;
      } else {
        const first = c.failure.split('\n')[0];
        xml += `${head}>\n      <failure message="${escapeXml(first)}">${escapeXml(c.failure)}</failure>\n    </testcase>\n`;
      }
    }
    xml += '  </testsuite>\n';
  }
  return `${xml}</testsuites>\n`;
}

const started = Date.now();
const files = [...sources('build/native'), ...sources('build/shell')];
const tidyCases = await pool(files, tidy);
const eslintCases = await eslint();
for (const c of eslintCases) if (c.failure) process.stdout.write(`FAIL ${c.name}\n`);
const cases = [...tidyCases, ...eslintCases];
writeFileSync(report, junit(cases));

const failed = cases.filter((c) => c.failure);
for (const c of failed) console.log(`\n${c.failure}`);
console.log(
  `lint: ${cases.length - failed.length} clean, ${failed.length} with findings ` +
    `(${tidyCases.length} C++ files, ${eslintCases.length} front-end files) in ${Math.round((Date.now() - started) / 1000)} s`,
);
process.exit(failed.length === 0 ? 0 : 1);
