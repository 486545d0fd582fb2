// The password and recovery-code operations, on Chromium's own Web Crypto and
// IndexedDB, called through the storage modules (no screen offers them yet).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { chromiumDuFichier, openHarness } from './browser';

const chromium = chromiumDuFichier();

describe('changing the password and the recovery code', () => {
  it('keeps the recovery code and the exported files working after a password change', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const result = await page.evaluate(async () => {
      const { vault } = window.harness;
      const code = (await vault.activateVault('premier-mdp', { withRecovery: true }))!;
      const exported = await vault.encryptExport('{"version":5}');
      const changed = await vault.changeVaultPassword('premier-mdp', 'second-mdp');
      const wrongCurrent = await vault.changeVaultPassword('premier-mdp', 'autre');
      // Same data key: the file opens without any question while unlocked.
      const reopened = await vault.decryptImport(JSON.parse(exported), () => Promise.reject(new Error('asked')));
      vault.lockVault();
      const oldPassword = await vault.unlockVault('premier-mdp');
      const newPassword = await vault.unlockVault('second-mdp');
      vault.lockVault();
      const reset = await vault.resetPasswordWithRecoveryCode(code.toLowerCase().replaceAll('-', ' '), 'troisieme-mdp');
      const resetAgain = await vault.resetPasswordWithRecoveryCode(code, 'quatrieme-mdp');
      return {
        changed,
        wrongCurrent,
        reopened,
        oldPassword,
        newPassword,
        reset,
        resetAgain,
        unlocked: vault.isVaultUnlocked(),
        exported,
      };
    });
    expect(result).toMatchObject({
      changed: true,
      wrongCurrent: false,
      reopened: { version: 5 },
      oldPassword: false,
      newPassword: true,
      reset: true,
      resetAgain: true,
      unlocked: true,
    });
    expect(Object.keys(JSON.parse(result.exported))).toEqual([
      'app',
      'vault',
      'kdf',
      'password',
      'iv',
      'data',
      'recovery',
    ]);
    await context.close();

    // On another installation the file asks for the password it was exported under.
    const other = await openHarness(chromium.browser);
    const answers = await other.page.evaluate(async (text) => {
      const { vault } = window.harness;
      const attempt = (password: string | null) =>
        vault
          .decryptImport(JSON.parse(text), async () => password)
          .then(
            (value) => value,
            (error: Error) => error.message,
          );
      const damaged = JSON.parse(text);
      damaged.data = `${damaged.data[0] === 'A' ? 'B' : 'A'}${damaged.data.slice(1)}`;
      const openDamaged = await vault
        .decryptImport(damaged, async () => 'premier-mdp')
        .catch((error: Error) => error.message);
      return {
        none: await attempt(null),
        wrong: await attempt('second-mdp'),
        right: await attempt('premier-mdp'),
        damaged: openDamaged,
      };
    }, result.exported);
    expect(answers).toEqual({
      none: 'import annulé : ce fichier est chiffré, le mot de passe est requis.',
      wrong: 'mot de passe incorrect ou fichier altéré.',
      right: { version: 5 },
      damaged: 'mot de passe incorrect ou fichier altéré.',
    });
    await other.context.close();
  });

  it('makes the previous recovery code useless once a new one is generated, and removes it without a password', async () => {
    const { context, page } = await openHarness(chromium.browser);
    const result = await page.evaluate(async () => {
      const { vault } = window.harness;
      const first = (await vault.activateVault('premier-mdp', { withRecovery: true }))!;
      const refused = await vault.regenerateRecoveryCode('faux');
      const second = (await vault.regenerateRecoveryCode('premier-mdp'))!;
      const checks = {
        firstVerifies: await vault.verifyRecoveryCode(first),
        firstResets: await vault.resetPasswordWithRecoveryCode(first, 'autre-mdp'),
        secondVerifies: await vault.verifyRecoveryCode(second.replaceAll('0', 'O').replaceAll('1', 'l')),
      };
      const removed = await vault.removeRecoveryCode();
      const removedTwice = await vault.removeRecoveryCode();
      return {
        refused,
        different: first !== second,
        ...checks,
        removed,
        removedTwice,
        has: await vault.hasRecoveryCode(),
      };
    });
    expect(result).toEqual({
      refused: null,
      different: true,
      firstVerifies: false,
      firstResets: false,
      secondVerifies: true,
      removed: true,
      removedTwice: false,
      has: false,
    });
    await context.close();
  });

  describe('an imported file whose iteration count is out of bounds', () => {
    let harness: Awaited<ReturnType<typeof openHarness>>;
    beforeAll(async () => {
      harness = await openHarness(chromium.browser);
      await harness.page.evaluate(() => {
        const derive = crypto.subtle.deriveKey.bind(crypto.subtle);
        (window as unknown as { derivations: number }).derivations = 0;
        crypto.subtle.deriveKey = (...args: Parameters<SubtleCrypto['deriveKey']>) => {
          (window as unknown as { derivations: number }).derivations += 1;
          return derive(...args);
        };
      });
    });
    afterAll(async () => {
      await harness.context.close();
    });

    it.each([
      ['0', 0],
      ['2000001', 2000001],
      ['1.5', 1.5],
      ['a text', 'abc'],
      ['missing', undefined],
    ])('%s is refused before any derivation', async (_, iterations) => {
      const outcome = await harness.page.evaluate(async (count) => {
        const file = {
          app: 'genogramme',
          vault: 2,
          kdf: { iterations: count },
          password: { salt: 'AAAAAAAAAAAAAAAAAAAAAA==', wrapped: { iv: 'AAAAAAAAAAAAAAAA', data: 'AAAA' } },
          iv: 'AAAAAAAAAAAAAAAA',
          data: 'AAAA',
        };
        const message = await window.harness.vault
          .decryptImport(file, async () => 'un-mot-de-passe')
          .then(
            () => 'opened',
            (error: Error) => error.message,
          );
        return { message, derivations: (window as unknown as { derivations: number }).derivations };
      }, iterations);
      expect(outcome).toEqual({ message: 'mot de passe incorrect ou fichier altéré.', derivations: 0 });
    });
  });
});
