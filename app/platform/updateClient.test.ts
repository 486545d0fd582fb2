import { afterEach, describe, expect, it, vi } from 'vitest';

import { check, downloadAndInstall, type AvailableUpdate } from './updateClient';

/** A bridge answering every command with `answer` (an Error rejects), recording the calls. */
function installBridge(answer: unknown) {
  const calls: [string, Record<string, unknown>][] = [];
  vi.stubGlobal('window', {
    __ziridarivoNatif: {
      invoke: async (commande: string, args: Record<string, unknown>) => {
        calls.push([commande, args]);
        if (answer instanceof Error) throw answer;
        return answer;
      },
    },
  });
  return calls;
}

afterEach(() => vi.unstubAllGlobals());

const MANIFESTE = {
  version: '0.12.0',
  notes: 'Corrections',
  pub_date: '2026-12-01T10:00:00Z',
  platforms: { 'linux-x86_64': { url: 'https://exemple.fr/z', signature: 'x' } },
};
const UPDATE: AvailableUpdate = {
  version: '0.12.0',
  currentVersion: '0.11.1',
  date: '2026-12-01T10:00:00Z',
  body: 'Corrections',
  manifeste: MANIFESTE,
};

describe('check', () => {
  it('asks the shell and gives its update, or null when there is none', async () => {
    const calls = installBridge(UPDATE);
    await expect(check()).resolves.toEqual(UPDATE);
    expect(calls).toEqual([['maj_verifier', {}]]);
    installBridge(null);
    await expect(check()).resolves.toBeNull();
  });

  it.each<[string, unknown]>([
    ['a text', '0.12.0'],
    ['nothing at all', undefined],
    ['no version', { ...UPDATE, version: undefined }],
    ['an empty version', { ...UPDATE, version: '' }],
    ['a version as a number', { ...UPDATE, version: 12 }],
    ['no notes', { ...UPDATE, body: undefined }],
    ['no date', { ...UPDATE, date: null }],
    ['no current version', { ...UPDATE, currentVersion: undefined }],
    ['the manifest as text', { ...UPDATE, manifeste: JSON.stringify(MANIFESTE) }],
    ['the manifest as a list', { ...UPDATE, manifeste: [MANIFESTE] }],
  ])('refuses an answer with %s', async (_, answer) => {
    installBridge(answer);
    await expect(check()).rejects.toThrow(/maj_verifier/);
  });

  it("passes the updater's failure on with its message", async () => {
    installBridge(new Error('maj.err.statut 503'));
    await expect(check()).rejects.toThrow(new Error('maj.err.statut 503'));
  });
});

describe('downloadAndInstall', () => {
  it('names the version to install and resolves once the shell says it is done', async () => {
    const calls = installBridge(null);
    await expect(downloadAndInstall(UPDATE)).resolves.toBeUndefined();
    expect(calls).toEqual([['maj_telecharger_installer', { version: '0.12.0' }]]);
  });

  it('fails on an answer other than nothing, and with the updater message', async () => {
    installBridge(true);
    await expect(downloadAndInstall(UPDATE)).rejects.toThrow(/maj_telecharger_installer/);
    installBridge(new Error('maj.err.signature'));
    await expect(downloadAndInstall(UPDATE)).rejects.toThrow(new Error('maj.err.signature'));
  });
});
