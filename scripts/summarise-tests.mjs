// Adds up the JUnit reports of every suite into one closing line.
// A suite without a report counts as one failure: it did not run.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const [dir, ...suites] = process.argv.slice(2);
let passed = 0;
let failed = 0;

for (const suite of suites) {
  let xml;
  try {
    xml = readFileSync(join(dir, `${suite}.xml`), 'utf8');
  } catch {
    console.log(`${suite}: no report (the suite did not run)`);
    failed += 1;
    continue;
  }
  const cases = [...xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)];
  let suitePassed = 0;
  let suiteFailed = 0;
  let suiteSkipped = 0;
  for (const [, , body = ''] of cases) {
    if (/<(failure|error)\b/.test(body)) suiteFailed += 1;
    else if (/<skipped\b/.test(body)) suiteSkipped += 1;
    else suitePassed += 1;
  }
  if (cases.length === 0) suiteFailed += 1;
  console.log(`${suite}: ${suitePassed} passed, ${suiteFailed} failed, ${suiteSkipped} skipped`);
  passed += suitePassed;
  failed += suiteFailed;
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
