// Every key the views ask for by name must exist: a missing one shows the key itself.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

import { describe, expect, it } from 'vitest';

const APP = resolve(__dirname, '..');
const CATALOGUE = resolve(APP, '../engine/i18n/catalogue.fr.json');

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory())
      return ['node_modules', 'dist', 'generated', 'e2e'].includes(entry.name) ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

describe('catalogue keys used by the front end', () => {
  it('all exist in the catalogue', () => {
    const keys = new Set(Object.keys(JSON.parse(readFileSync(CATALOGUE, 'utf8')) as object));
    const missing: string[] = [];
    for (const file of sources(APP)) {
      for (const [, key] of readFileSync(file, 'utf8').matchAll(/traduire\(\s*'([^']+)'/g)) {
        // A counted message is asked for by its base; the catalogue holds its plural forms.
        if (!keys.has(key!) && !keys.has(`${key}_other`)) missing.push(`${relative(APP, file)}: ${key}`);
      }
    }
    expect(missing).toEqual([]);
  });
});
