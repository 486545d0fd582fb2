import { describe, expect, it } from 'vitest';

import { parseTermsAcceptance } from './termsAcceptance';

describe('parseTermsAcceptance', () => {
  it.each([
    [null, null],
    ['', null],
    [42, null],
    ['not json', null],
    ['[2]', null],
    ['"2"', null],
    ['null', null],
    ['{}', null],
    ['{"version":0}', null],
    ['{"version":1.5}', null],
    ['{"version":"deux"}', null],
    ['{"version":1,"le":"2025-01-01T00:00:00.000Z"}', { version: 1, le: '2025-01-01T00:00:00.000Z' }],
    ['{"version":"2"}', { version: 2, le: '' }],
    ['{"version":2,"le":5}', { version: 2, le: '' }],
  ])('%s -> %j', (stored, expected) => {
    expect(parseTermsAcceptance(stored)).toEqual(expected);
  });
});
