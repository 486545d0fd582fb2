// The settings panel in the built application, on Chromium's own IndexedDB and
// Web Crypto: what each section changes is checked where it lands (the stored
// setting, the vault that opens or refuses, the file served).
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';

import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, launchBrowser, openApp, openTestPage } from './browser';
import { PASSWORD, setUpVault, unlock } from './journeys';

const TERMS = { 'genogramme-cgv-acceptees': ACCEPTED_TERMS };

let browser: Browser;
let context: BrowserContext | undefined;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterEach(async () => {
  await context?.close();
  context = undefined;
});
afterAll(async () => {
  await browser.close();
});

/** A new profile with a vault set up, on the settings panel. */
async function openSettings(
  options: { withRecovery?: boolean; storage?: Record<string, string> } = {},
): Promise<{ page: Page; code: string | null }> {
  const opened = await openApp(browser, { storage: { ...TERMS, ...options.storage } });
  context = opened.context;
  const { page } = opened;
  const code = await setUpVault(page, PASSWORD, options.withRecovery ?? true);
  await page.getByRole('button', { name: 'Réglages' }).click();
  await page.locator('[data-ecran="reglages"]').waitFor();
  return { page, code };
}

/** One entry of the `settings` store, by its key. */
function storedSetting(page: Page, key: string): Promise<unknown> {
  return page.evaluate(
    (name) =>
      new Promise<unknown>((resolve, reject) => {
        const open = indexedDB.open('genogramme-db');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const request = db.transaction('settings', 'readonly').objectStore('settings').get(name);
          request.onsuccess = () => {
            db.close();
            resolve(request.result);
          };
          request.onerror = () => reject(request.error);
        };
      }),
    key,
  );
}

const lockBox = (page: Page) => page.locator('[data-visite="reglages-verrouillage"]');

describe('settings panel', () => {
  it('redraws the panel and the header in the language chosen, and keeps it at the next start', async () => {
    const { page } = await openSettings({ withRecovery: false });
    const titles = () => page.locator('[data-ecran="reglages"] h3').allTextContents();
    expect(await titles()).toEqual([
      'Langue',
      'Sauvegarde automatique sur disque',
      'Verrouillage par mot de passe',
      'Logiciels libres embarqués',
    ]);
    await page.getByRole('combobox', { name: 'Choisir la langue' }).selectOption('en');
    // Nothing else is done: every view on screen follows the choice at once.
    expect(await page.locator('[data-ecran="reglages"] h2').textContent()).toBe('Settings');
    expect(await titles()).toEqual([
      'Language',
      'Automatic backup to disk',
      'Password lock',
      'Open-source software included',
    ]);
    expect(await page.getByRole('button', { name: '+ New record' }).isVisible()).toBe(true);
    expect(await page.locator('.pastille-locale').textContent()).toBe('100% local — no data leaves this device');
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('en');

    await page.reload();
    await page.locator('[data-ecran="verrou"]').waitFor();
    expect(await page.locator('[data-ecran="verrou"] h1').textContent()).toBe('Records locked');
    expect(await page.evaluate(() => localStorage.getItem('genogramme-langue'))).toBe('en');
  });

  it('changes the password: the wrong current one is refused, then only the new one unlocks', async () => {
    const { page } = await openSettings({ withRecovery: false });
    const box = lockBox(page);
    await box.getByRole('button', { name: 'Changer le mot de passe…' }).click();
    const current = box.getByRole('textbox', { name: 'Mot de passe actuel' });
    expect(await current.evaluate((el) => el === document.activeElement)).toBe(true);
    const next = box.getByRole('textbox', { name: 'Nouveau mot de passe (8 caractères minimum)' });
    const confirmation = box.getByRole('textbox', { name: 'Confirmer le mot de passe' });
    const submit = box.getByRole('button', { name: 'Changer le mot de passe', exact: true });

    for (const [currentText, nextText, confirmText, error] of [
      [PASSWORD, 'court', 'court', '8 caractères minimum pour le nouveau mot de passe.'],
      [PASSWORD, 'Neige-Tardive-2044', 'Neige-Tardive-2045', 'Les deux saisies ne correspondent pas.'],
      ['pas-le-bon-mdp', 'Neige-Tardive-2044', 'Neige-Tardive-2044', 'Mot de passe actuel incorrect.'],
    ]) {
      await current.fill(currentText!);
      await next.fill(nextText!);
      await confirmation.fill(confirmText!);
      await submit.click();
      await expect.poll(() => box.getByRole('alert').textContent()).toBe(error);
    }
    await current.fill(PASSWORD);
    await submit.click();
    await box.getByRole('button', { name: 'Changer le mot de passe…' }).waitFor();

    await page.getByRole('button', { name: 'Verrouiller' }).click();
    await page.locator('[data-ecran="verrou"]').waitFor();
    await unlock(page, PASSWORD);
    await expect.poll(() => page.getByRole('alert').textContent()).toBe('Mot de passe incorrect.');
    await unlock(page, 'Neige-Tardive-2044');
    await page.locator('[data-ecran="accueil"]').waitFor();
  });

  it('removes the recovery code, then shows a new one that opens the vault', async () => {
    const { page, code: firstCode } = await openSettings();
    const box = lockBox(page);
    await expect.poll(() => box.getByText('Code de récupération configuré.').count()).toBe(1);
    await box.getByRole('button', { name: 'Supprimer', exact: true }).click();
    expect(await box.locator('.reglages-ambre').textContent()).toBe(
      "Supprimer le code de récupération ? Vous ne pourrez plus rouvrir vos dossiers qu'avec le mot de passe.",
    );
    await box.getByRole('button', { name: 'Supprimer le code' }).click();
    await box.getByRole('button', { name: 'Générer un code…' }).waitFor();

    // With no code stored, the lock screen offers no way around the password.
    await page.getByRole('button', { name: 'Verrouiller' }).click();
    await page.locator('[data-ecran="verrou"]').waitFor();
    expect(await page.getByRole('button', { name: 'Mot de passe oublié ?' }).count()).toBe(0);
    await unlock(page);
    await page.getByRole('button', { name: 'Réglages' }).click();

    await box.getByRole('button', { name: 'Générer un code…' }).click();
    const current = box.getByRole('textbox', { name: 'Mot de passe actuel' });
    await current.fill('pas-le-bon-mdp');
    await box.getByRole('button', { name: 'Générer le code' }).click();
    await expect.poll(() => box.getByRole('alert').textContent()).toBe('Mot de passe incorrect.');
    await current.fill(PASSWORD);
    await box.getByRole('button', { name: 'Générer le code' }).click();
    const dialog = page.locator('[data-ecran="code-recuperation"]');
    await dialog.waitFor();
    const code = (await dialog.locator('.code-boite').textContent()) ?? '';
    expect(code).toMatch(/^[0-9A-Z]{5}(-[0-9A-Z]{5}){5}$/);
    expect(code).not.toBe(firstCode);
    await page.getByRole('button', { name: 'J’ai noté ce code' }).click();
    expect(await box.getByText('Code de récupération configuré.').count()).toBe(1);

    await page.getByRole('button', { name: 'Verrouiller' }).click();
    await page.getByRole('button', { name: 'Mot de passe oublié ?' }).click();
    await page.getByRole('textbox', { name: 'Code de récupération' }).fill(code);
    await page.getByRole('textbox', { name: 'Nouveau mot de passe (8 caractères minimum)' }).fill('Aube-Claire-2050');
    await page.getByRole('textbox', { name: 'Confirmer le nouveau mot de passe' }).fill('Aube-Claire-2050');
    await page.getByRole('button', { name: 'Réinitialiser et déverrouiller' }).click();
    await page.locator('[data-ecran="accueil"]').waitFor();
  });

  it('stores the auto-lock delay, "Jamais" as 0, and a shorter delay locks without a restart', async () => {
    const { page } = await openSettings({ withRecovery: false });
    const select = page.locator('#auto-lock-select');
    expect(await select.inputValue()).toBe('15');
    expect(await select.locator('option').allTextContents()).toEqual([
      '5 minutes',
      '10 minutes',
      '15 minutes',
      '30 minutes',
      'Jamais',
    ]);
    await select.selectOption({ label: 'Jamais' });
    await expect.poll(() => storedSetting(page, 'auto-lock-minutes')).toBe(0);

    // The page's clock is taken over from here: six idle minutes pass at once.
    await page.clock.install();
    await select.selectOption('5');
    await expect.poll(() => storedSetting(page, 'auto-lock-minutes')).toBe(5);
    await page.clock.runFor('06:00');
    await page.locator('[data-ecran="verrou"]').waitFor();
  });

  it('shows the error journal only while it holds entries, downloads it and clears it', async () => {
    const { page: quiet } = await openSettings({ withRecovery: false });
    expect(await quiet.locator('[data-role="journal"]').count()).toBe(0);
    await context?.close();

    const entries = [
      { quand: '2026-12-01T09:00:00.000Z', type: 'erreur', message: 'première panne', pile: '', fois: 3 },
      { quand: '2026-12-01T09:05:00.000Z', type: 'promesse', message: 'seconde panne', pile: 'at x', fois: 1 },
    ];
    const { page } = await openSettings({
      withRecovery: false,
      storage: { 'genogramme-journal-erreurs': JSON.stringify(entries) },
    });
    const section = page.locator('[data-role="journal"]');
    expect(await section.locator('p').textContent()).toMatch(/^4 erreurs techniques ont été enregistrées/);
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      section.getByRole('button', { name: 'Télécharger le journal' }).click(),
    ]);
    expect(download.suggestedFilename()).toMatch(/^genogramme-journal-erreurs-\d{4}-\d{2}-\d{2}\.txt$/);
    const text = await readFile((await download.path())!, 'utf8');
    expect(text).toContain('[2026-12-01T09:00:00.000Z] erreur ×3\npremière panne\n---');
    expect(text).toContain('seconde panne\nat x\n---');

    await section.getByRole('button', { name: 'Effacer' }).click();
    expect(await section.count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('genogramme-journal-erreurs'))).toBeNull();
  });

  it('lists the notices it ships and serves their full texts beside the application', async () => {
    const { page } = await openSettings({ withRecovery: false });
    const about = page.locator('.reglages-apropos');
    const link = about.getByRole('link', { name: 'Lire les licences complètes' });
    expect(await link.getAttribute('target')).toBe('_blank');
    expect(await link.getAttribute('rel')).toBe('noreferrer');
    const href = await link.evaluate((a) => (a as HTMLAnchorElement).href);
    expect(new URL(href).pathname).toBe('/THIRD-PARTY-LICENSES.md');

    const react = JSON.parse(await readFile(resolve(__dirname, '../node_modules/react/package.json'), 'utf8')) as {
      version: string;
    };
    const listed = ((await about.locator('.reglages-avis').textContent()) ?? '').split(' · ');
    expect(listed).toContain(`react ${react.version} [MIT]`);
    const intro = (await about.locator('p').first().textContent()) ?? '';
    expect(intro).toContain(`s’appuie sur ${listed.length} bibliothèques libres`);

    const served = await page.evaluate(async (url) => {
      const response = await fetch(url);
      return { status: response.status, text: await response.text() };
    }, href);
    expect(served.status).toBe(200);
    expect(served.text).toContain(`## react ${react.version}\n\nLicence: MIT\n`);
    expect(served.text).toContain('Permission is hereby granted, free of charge');
    // Every component listed in the panel has its text in the file, and no other.
    expect(served.text.match(/^## .+$/gm)?.map((line) => line.slice(3))).toEqual(
      listed.map((entry) => entry.replace(/ \[.*\]$/, '')),
    );
    expect(await about.getByRole('link', { name: 'support@nordelys.example' }).getAttribute('href')).toBe(
      'mailto:support@nordelys.example',
    );
  });
});

declare global {
  interface Window {
    reglages: { codes: string[]; vault: typeof import('../storage/vault') };
  }
}

describe('turning the lock on from the settings', () => {
  it('waits for the consent, checks the entries, then encrypts and shows the code once', async () => {
    const opened = await openTestPage(browser, 'settings-harness');
    context = opened.context;
    const { page } = opened;
    expect(await page.locator('p').first().textContent()).toMatch(/^Les dossiers sont actuellement lisibles/);
    await page.getByRole('button', { name: 'Activer le verrouillage…' }).click();
    const next = page.getByRole('textbox', { name: 'Mot de passe (8 caractères minimum)' });
    expect(await next.evaluate((el) => el === document.activeElement)).toBe(true);
    const submit = page.getByRole('button', { name: 'Activer et chiffrer les dossiers' });
    expect(await page.locator('.reglages-encart-vert').count()).toBe(1);
    await page.getByRole('checkbox', { name: /^Générer un code de récupération/ }).uncheck();
    expect(await page.locator('.reglages-encart-ambre strong').textContent()).toBe('définitivement illisibles');
    await page.getByRole('checkbox', { name: /^Générer un code de récupération/ }).check();

    await next.fill('Lune-Basse-2038');
    await page.getByRole('textbox', { name: 'Confirmer le mot de passe' }).fill('Lune-Basse-2039');
    expect(await submit.isDisabled()).toBe(true);
    await page.getByRole('checkbox', { name: /^Je comprends/ }).check();
    await submit.click();
    await expect.poll(() => page.getByRole('alert').textContent()).toBe('Les deux saisies ne correspondent pas.');
    await page.getByRole('textbox', { name: 'Confirmer le mot de passe' }).fill('Lune-Basse-2038');
    await submit.click();

    await page.getByText('Code de récupération configuré.').waitFor();
    const codes = await page.evaluate(() => window.reglages.codes);
    expect(codes).toHaveLength(1);
    const opens = await page.evaluate(async (code) => {
      const { vault } = window.reglages;
      return [await vault.isVaultConfigured(), await vault.verifyRecoveryCode(code)];
    }, codes[0]!);
    expect(opens).toEqual([true, true]);
  });
});
