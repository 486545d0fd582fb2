import { describe, expect, it } from 'vitest';

import { DAY_MS, recoveryCheckState } from './recoveryCheck';

const NOW = Date.parse('2026-12-15T10:00:00.000Z');
const daysAgo = (days: number) => new Date(NOW - days * DAY_MS).toISOString();

describe('recoveryCheckState', () => {
  it.each([
    ['never checked', undefined, { due: true, days: null }],
    ['an unreadable date', 'hier', { due: true, days: null }],
    ['181 days ago', daysAgo(181), { due: false, days: 181 }],
    ['182 days ago', daysAgo(182), { due: true, days: 182 }],
    ['one millisecond short of 182 days', new Date(NOW - 182 * DAY_MS + 1).toISOString(), { due: false, days: 181 }],
    ['a date in the future', daysAgo(-3), { due: false, days: 0 }],
  ])('%s', (_, lastCheck, expected) => {
    expect(recoveryCheckState(lastCheck, NOW)).toEqual(expected);
  });
});
