import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, launchBrowser, openApp } from './browser';
import { createRecord, PASSWORD, readStore, setUpVault, unlock } from './journeys';

let browser: Browser;
let context: BrowserContext;
let page: Page;
let code: string;

beforeAll(async () => {
  browser = await launchBrowser();
  ({ context, page } = await openApp(browser, { storage: { 'genogramme-cgv-acceptees': ACCEPTED_TERMS } }));
  code = (await setUpVault(page))!;
  await createRecord(page, 'Léa', 'Roux');
});
afterAll(async () => {
  await context.close();
  await browser.close();
});

const lockScreen = () => page.locator('[data-ecran="verrou"]');
const home = () => page.locator('[data-ecran="accueil"]');
const alert = () => page.getByRole('alert');

describe('unlocking', () => {
  it('asks at every start; a wrong password is refused and emptied, the right one opens', async () => {
    await page.reload();
    await lockScreen().waitFor();
    expect(await lockScreen().locator('h1').textContent()).toBe('Dossiers verrouillés');

    await unlock(page, 'pas le bon');
    await expect.poll(() => alert().textContent()).toBe('Mot de passe incorrect.');
    const field = page.getByRole('textbox', { name: 'Mot de passe' });
    expect(await field.inputValue()).toBe('');
    expect(await field.getAttribute('aria-invalid')).toBe('true');
    await field.fill('x');
    expect(await alert().textContent()).toBe('Mot de passe incorrect.');

    await unlock(page);
    await home().waitFor();
    expect(await page.getByRole('button', { name: 'Ouvrir le dossier de Léa Roux' }).isVisible()).toBe(true);
  });

  it('locks with the home button, and resets the password with the code typed loosely', async () => {
    await page.getByRole('button', { name: 'Verrouiller' }).click();
    await lockScreen().waitFor();
    await page.getByRole('button', { name: 'Mot de passe oublié ?' }).click();
    expect(await lockScreen().locator('h1').textContent()).toBe("Récupération d'accès");

    const codeField = page.getByRole('textbox', { name: 'Code de récupération' });
    const next = page.getByRole('textbox', { name: 'Nouveau mot de passe (8 caractères minimum)' });
    const confirmation = page.getByRole('textbox', { name: 'Confirmer le nouveau mot de passe' });
    const reset = page.getByRole('button', { name: 'Réinitialiser et déverrouiller' });
    await codeField.fill('   ');
    await next.fill('Nouveau-Sel-2040');
    await confirmation.fill('Nouveau-Sel-2040');
    expect(await reset.isDisabled()).toBe(true);

    const wrong = code.replace(/^./, (c) => (c === '7' ? '8' : '7'));
    await codeField.fill(wrong);
    await reset.click();
    await expect.poll(() => alert().textContent()).toBe('Code de récupération incorrect.');

    await codeField.fill(code.toLowerCase().replaceAll('-', ' '));
    await reset.click();
    await home().waitFor();
    expect(await page.locator('.carte').count()).toBe(1);

    await page.reload();
    await unlock(page);
    await expect.poll(() => alert().textContent()).toBe('Mot de passe incorrect.');
    await unlock(page, 'Nouveau-Sel-2040');
    await home().waitFor();
    const [config] = await readStore(page, 'settings');
    expect(config).toMatchObject({ version: 2, recovery: { salt: expect.any(String) } });
  });

  it('has the recovery code retyped on the home screen until it has been checked', async () => {
    const toggleSettings = async () => {
      await page.getByRole('button', { name: 'Réglages' }).click();
      await page.locator('[data-ecran="reglages"]').waitFor();
      await page.getByRole('button', { name: 'Réglages' }).click();
      await page.locator('.accueil-dossiers').waitFor();
    };
    const panel = page.locator('[data-ecran="epreuve-code"]');
    await panel.waitFor();
    expect(await panel.locator('p').first().textContent()).toMatch(/^Vous n’avez jamais vérifié/);
    await page.getByRole('button', { name: 'Plus tard' }).click();
    expect(await panel.count()).toBe(0);
    // The choice holds while the home screen is shown, settings opened and closed included.
    await toggleSettings();
    expect(await panel.count()).toBe(0);

    await page.reload();
    await unlock(page, 'Nouveau-Sel-2040');
    await panel.waitFor();
    const field = panel.getByLabel('Votre code de récupération');
    await field.fill(code.slice(0, -1));
    await panel.getByRole('button', { name: 'Vérifier' }).click();
    await expect.poll(() => panel.getByRole('status').textContent()).toMatch(/^Ce code n’ouvre pas ce coffre/);
    await field.fill(code);
    expect(await panel.getByRole('status').textContent()).toBe('');
    await panel.getByRole('button', { name: 'Vérifier' }).click();
    await expect
      .poll(() => panel.getByRole('status').textContent())
      .toBe('C’est bien votre code. Rangez-le là où vous l’avez trouvé.');
    expect(await panel.locator('p').first().textContent()).toBe('Code vérifié il y a 0 jours. Rien à faire.');
    expect(await field.inputValue()).toBe('');
    await toggleSettings();
    expect(await panel.getByRole('status').textContent()).toBe(
      'C’est bien votre code. Rangez-le là où vous l’avez trouvé.',
    );
    const settings = (await readStore(page, 'settings')) as unknown[];
    expect(settings).toContainEqual(expect.stringMatching(/^\d{4}-\d\d-\d\dT.*Z$/));

    await page.reload();
    await unlock(page, 'Nouveau-Sel-2040');
    await home().waitFor();
    expect(await panel.count()).toBe(0);
  });

  it('locks by itself after 15 minutes without activity', async () => {
    const { context: clocked, page: other } = await openApp(browser, {
      storage: { 'genogramme-cgv-acceptees': ACCEPTED_TERMS },
    });
    await clocked.clock.install();
    await other.reload();
    await setUpVault(other, PASSWORD, false);
    await other.clock.fastForward('14:50');
    expect(await other.locator('[data-ecran="accueil"]').isVisible()).toBe(true);
    await other.clock.fastForward('00:30');
    await other.locator('[data-ecran="verrou"]').waitFor();
    await clocked.close();
  });
});
