import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { beforeAll, describe, expect, it, vi } from 'vitest';

import { setLanguage, startMessages, traduire } from '../messages';
import { numberedTexts } from './numberedTexts';

// A catalogue with a gap cannot be built from the real ones: the lookup
// answers from this table for the `trou.` keys, from the engine otherwise.
const TROU: Record<string, string> = { 'trou.1': 'un', 'trou.2': 'deux', 'trou.4': 'quatre' };
vi.mock('../messages', async (original) => {
  const actual = await original<typeof import('../messages')>();
  return {
    ...actual,
    traduire: (cle: string, parametres?: Record<string, unknown>) =>
      cle.startsWith('trou.') ? (TROU[cle] ?? cle) : actual.traduire(cle, parametres),
  };
});

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../generated/ziridarivo-engine.wasm')) });
});

describe('numberedTexts', () => {
  it.each([
    ['fr', 'aide.prise', 10],
    ['fr', 'aide.gestes', 4],
    ['fr', 'aide.savoir', 5],
    ['en', 'aide.prise', 10],
    ['en', 'aide.gestes', 4],
    ['en', 'aide.savoir', 5],
  ])('%s: %s holds %i texts, in order, none of them a key', (langue, prefix, count) => {
    setLanguage(langue);
    const texts = numberedTexts(prefix);
    expect(texts).toHaveLength(count);
    expect(texts[0]).toBe(traduire(`${prefix}.1`));
    expect(texts.at(-1)).toBe(traduire(`${prefix}.${count}`));
    expect(texts.filter((t) => t.startsWith(`${prefix}.`))).toEqual([]);
  });

  it('stops at the first missing number, even when later numbers exist', () => {
    expect(numberedTexts('trou')).toEqual(['un', 'deux']);
    expect(numberedTexts('aide.inconnu')).toEqual([]);
  });
});
