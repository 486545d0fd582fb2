import { afterEach, describe, expect, it, vi } from 'vitest';

import { requestPersistentStorage } from './persistence';

afterEach(() => vi.unstubAllGlobals());

describe('requestPersistentStorage', () => {
  it.each([
    ['no storage manager', {}, undefined],
    ['a granted request', { storage: { persist: () => Promise.resolve(true) } }, true],
    ['a refused request', { storage: { persist: () => Promise.resolve(false) } }, false],
  ])('answers the platform reply: %s', async (_, navigator, answer) => {
    vi.stubGlobal('navigator', navigator);
    await expect(requestPersistentStorage()).resolves.toBe(answer);
  });

  it('resolves undefined on a failed request and hands the error over', async () => {
    const error = new DOMException('refusé', 'InvalidStateError');
    vi.stubGlobal('navigator', { storage: { persist: () => Promise.reject(error) } });
    const onFailure = vi.fn(() => {
      throw new Error('le gestionnaire échoue aussi');
    });
    await expect(requestPersistentStorage(onFailure)).resolves.toBeUndefined();
    expect(onFailure).toHaveBeenCalledWith(error);
  });
});
