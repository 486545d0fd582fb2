import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { beforeAll, describe, expect, it } from 'vitest';

import { startMessages } from '../messages';
import { avatarLetter, localToday, recordDetail, recordDisplayName } from './records';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../generated/ziridarivo-engine.wasm')) });
});

describe('how a record is named on the home screen', () => {
  it.each([
    ['Élise', 'Marchand', 'Élise Marchand', 'É. M.', 'É'],
    ['  élise ', '', 'élise', 'É.', 'É'],
    ['', 'marchand', 'marchand', 'M.', 'M'],
    ['', '', 'Sans nom', 'Sans nom', '?'],
    ['   ', '', 'Sans nom', 'Sans nom', ''],
    ['𝒜lice', 'Roux', '𝒜lice Roux', '𝒜. R.', '𝒜'],
    // A decomposed accent stays on its letter; ß has a two-letter capital.
    ['e\u0301lise', 'ßaur', 'e\u0301lise ßaur', 'E\u0301. SS.', 'E'],
  ])('%j %j', (firstName, lastName, full, initials, letter) => {
    const entry = Object.freeze({ firstName, lastName });
    expect(recordDisplayName(entry, false)).toBe(full);
    expect(recordDisplayName(entry, true)).toBe(initials);
    expect(avatarLetter(entry)).toBe(letter);
  });

  it.each([
    ['12/05/1980', '44 ans'],
    ['quand il neigeait', 'quand il neigeait'],
    ['', 'Date de naissance non renseignée'],
  ])('birth date %j shows %j', (birthDate, detail) => {
    expect(recordDetail(birthDate, '2025-01-10')).toBe(detail);
  });

  it('gives the local calendar day', () => {
    expect(localToday(new Date(2026, 0, 5, 23, 59))).toBe('2026-01-05');
  });
});
