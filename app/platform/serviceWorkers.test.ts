import { afterEach, describe, expect, it, vi } from 'vitest';

import { unregisterAllServiceWorkers } from './serviceWorkers';

afterEach(() => vi.unstubAllGlobals());

describe('unregisterAllServiceWorkers', () => {
  it('unregisters every registration even when one refuses', async () => {
    const unregister = [vi.fn(() => Promise.reject(new Error('non'))), vi.fn(() => Promise.resolve(true))];
    vi.stubGlobal('navigator', {
      serviceWorker: { getRegistrations: () => Promise.resolve(unregister.map((fn) => ({ unregister: fn }))) },
    });
    await expect(unregisterAllServiceWorkers()).resolves.toBeUndefined();
    unregister.forEach((fn) => expect(fn).toHaveBeenCalledOnce());
  });

  it.each([
    ['without service workers', {}],
    ['when listing fails', { serviceWorker: { getRegistrations: () => Promise.reject(new Error('non')) } }],
  ])('resolves %s', async (_, navigator) => {
    vi.stubGlobal('navigator', navigator);
    await expect(unregisterAllServiceWorkers()).resolves.toBeUndefined();
  });
});
