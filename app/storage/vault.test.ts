import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  acceptedIterations,
  autoLock,
  generateRecoveryCode,
  isEncryptedFile,
  normaliseRecoveryCode,
  RECOVERY_ALPHABET,
} from './vault';

describe('recovery code', () => {
  it('maps each byte modulo 32 onto the alphabet, in groups of five', () => {
    const bytes = Uint8Array.from({ length: 30 }, (_, i) => i * 9 + 31);
    const code = generateRecoveryCode(bytes);
    expect(code).toMatch(/^[0-9A-HJKMNP-TV-Z]{5}(-[0-9A-HJKMNP-TV-Z]{5}){5}$/);
    expect(code.replaceAll('-', '')).toBe([...bytes].map((b) => RECOVERY_ALPHABET[b % 32]).join(''));
  });

  const code = '7K3QD-M9X0P-A1B2C-V8W4Z-T5R6S-HJKMN';
  it.each([
    ['as shown', code],
    ['in lower case with spaces', '7k3qd m9x0p a1b2c v8w4z t5r6s hjkmn'],
    ['without dashes', '7K3QDM9X0PA1B2CV8W4ZT5R6SHJKMN'],
    ['with O for 0 and I or L for 1', '7K3QD-M9XOP-AIB2C-V8W4Z-T5R6S-HJKMN'.replace('AIB', 'ALB')],
    ['with U and punctuation dropped', ' 7K3QD.M9X0P/A1B2C U V8W4Z-T5R6S-HJKMN!'],
  ])('normalises a code typed %s', (_, typed) => {
    expect(normaliseRecoveryCode(typed)).toBe('7K3QDM9X0PA1B2CV8W4ZT5R6SHJKMN');
  });

  it('keeps a wrong symbol wrong', () => {
    expect(normaliseRecoveryCode('7K3QD-M9X0P-A1B2C-V8W4Z-T5R6S-HJKMP')).not.toBe(normaliseRecoveryCode(code));
  });
});

describe('acceptedIterations', () => {
  it.each([
    [1, 1],
    [600000, 600000],
    [2000000, 2000000],
    [0, null],
    [2000001, null],
    [1.5, null],
    [-5, null],
    ['600000', null],
    [Number.NaN, null],
    [null, null],
  ])('%s -> %s', (value, expected) => {
    expect(acceptedIterations(value)).toBe(expected);
  });
});

describe('isEncryptedFile', () => {
  it.each([
    [{ vault: 2, data: 'x' }, true],
    [{ vault: 1, data: 'x' }, true],
    [{ vault: 3, data: 'x' }, false],
    [{ vault: '2', data: 'x' }, false],
    [{ vault: 2, data: 5 }, false],
    [{ version: 5, nodes: [] }, false],
    [[{ vault: 2, data: 'x' }], false],
    [null, false],
  ])('%j -> %s', (value, expected) => {
    expect(isEncryptedFile(value)).toBe(expected);
  });
});

describe('autoLock', () => {
  afterEach(() => vi.useRealTimers());

  function watch(minutes: unknown) {
    vi.useFakeTimers();
    const target = new EventTarget();
    const lock = vi.fn();
    const stop = autoLock(minutes, lock, target, Date.now);
    return { target, lock, stop };
  }

  it('locks between the delay and the delay plus 15 s after the last activity', () => {
    const { lock } = watch(5);
    vi.advanceTimersByTime(5 * 60_000 - 1);
    expect(lock).not.toHaveBeenCalled();
    vi.advanceTimersByTime(15_000);
    expect(lock).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(60 * 60_000);
    expect(lock).toHaveBeenCalledOnce();
  });

  it('starts the delay again at every activity, and stops listening when stopped', () => {
    const { target, lock, stop } = watch(5);
    vi.advanceTimersByTime(4 * 60_000);
    target.dispatchEvent(new Event('keydown'));
    vi.advanceTimersByTime(4 * 60_000);
    expect(lock).not.toHaveBeenCalled();
    stop();
    vi.advanceTimersByTime(60 * 60_000);
    expect(lock).not.toHaveBeenCalled();
  });

  it.each([0, -1, Number.NaN, Number.POSITIVE_INFINITY, '5', undefined])('never locks for %s minutes', (minutes) => {
    const { lock } = watch(minutes);
    vi.advanceTimersByTime(24 * 60 * 60_000);
    expect(lock).not.toHaveBeenCalled();
  });
});
