// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

import { readStorage, removeStorage, writeStorage } from './webStorage';

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  localStorage.clear();
});

const refused = () => {
  throw new DOMException('refusé', 'SecurityError');
};

describe('webStorage', () => {
  it('reads, writes and removes', () => {
    expect(writeStorage('k', 'v')).toBe(true);
    expect(readStorage('k')).toBe('v');
    expect(removeStorage('k')).toBe(true);
    expect(readStorage('k')).toBeNull();
  });

  it.each([
    ['getItem', () => readStorage('k'), null],
    ['setItem', () => writeStorage('k', 'v'), false],
    ['removeItem', () => removeStorage('k'), false],
  ] as const)('answers %s throwing with %s', (method, call, answer) => {
    vi.spyOn(Storage.prototype, method).mockImplementation(refused);
    expect(call()).toBe(answer);
  });

  it('answers null or false when the storage is absent', () => {
    vi.stubGlobal('localStorage', undefined);
    expect([readStorage('k'), writeStorage('k', 'v'), removeStorage('k')]).toEqual([null, false, false]);
  });

  it('answers null or false when reaching the storage throws', () => {
    const original = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
    Object.defineProperty(globalThis, 'localStorage', { configurable: true, get: refused });
    try {
      expect([readStorage('k'), writeStorage('k', 'v'), removeStorage('k')]).toEqual([null, false, false]);
    } finally {
      if (original) Object.defineProperty(globalThis, 'localStorage', original);
    }
  });
});
