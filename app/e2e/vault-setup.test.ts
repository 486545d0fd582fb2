import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { appUrl, chromiumDuFichier, openApp, TERMS_STORAGE } from './browser';
import {
  acceptTerms,
  createRecord,
  expectNoSecret,
  PASSWORD,
  readStore,
  seedPatients,
  setUpVault,
  unlock,
  webStorageText,
} from './journeys';

const chromium = chromiumDuFichier();

const setupButton = (page: Page) => page.getByRole('button', { name: 'Chiffrer mes dossiers et continuer' });

describe('vault set-up', () => {
  it('first start: terms, set-up with a recovery code, home; the record is stored sealed', async () => {
    const { context, page } = await openApp(chromium.browser);
    const logged: string[] = [];
    page.on('console', (message) => logged.push(message.text()));

    await acceptTerms(page);
    const screen = page.locator('[data-ecran="coffre"]');
    await screen.waitFor();
    expect(await screen.locator('h1').textContent()).toBe('Protéger vos dossiers');
    expect(await screen.locator('.portail-existants').count()).toBe(0);

    // Enabled only with 8 characters and a matching confirmation, whatever the score.
    await page.getByLabel('Mot de passe (8 caractères minimum)').fill('kzmwqpr');
    await page.getByLabel('Confirmez le mot de passe').fill('kzmwqpr');
    expect(await screen.locator('.robustesse-texte').textContent()).toBe('Robustesse : Trop court');
    expect(await setupButton(page).isDisabled()).toBe(true);
    await page.getByLabel('Mot de passe (8 caractères minimum)').fill('kzmwqprt');
    expect(await setupButton(page).isDisabled()).toBe(true);
    // The greyed button says why, under the confirmation it is waiting for.
    const ecart = page.getByLabel('Confirmez le mot de passe');
    expect(await ecart.getAttribute('aria-invalid')).toBe('true');
    expect(await screen.locator('.portail-ecart').textContent()).toBe('Les deux saisies ne correspondent pas.');
    await page.getByLabel('Confirmez le mot de passe').fill('kzmwqprt');
    expect(await screen.locator('.portail-ecart').count()).toBe(0);
    expect(await screen.locator('.robustesse-texte').textContent()).toBe('Robustesse : Faible');
    expect(await setupButton(page).isEnabled()).toBe(true);

    const code = await setUpVault(page);
    expect(code).toMatch(/^[0-9A-HJKMNP-TV-Z]{5}(-[0-9A-HJKMNP-TV-Z]{5}){5}$/);
    const home = page.locator('[data-ecran="accueil"]');
    expect(await home.locator('.accueil-vide').innerHTML()).toBe(
      'Aucun dossier pour l’instant. Créez-en un pour commencer, ou ouvrez la présentation par <strong>Découvrir</strong>.',
    );

    await createRecord(page, 'Élodie', 'Le Gall', '12/05/1980');
    expect(await page.getByRole('button', { name: 'Ouvrir le dossier de Élodie Le Gall' }).isVisible()).toBe(true);

    const [stored] = await readStore(page, 'patients');
    expect(stored).toMatchObject({ vault: 1, iv: expect.any(String), data: expect.any(String) });
    expect(Object.keys(stored as object).sort()).toEqual(['data', 'id', 'iv', 'updatedAt', 'vault']);
    expect(JSON.stringify(stored)).not.toMatch(/Élodie|Gall|1980/);
    const [config] = await readStore(page, 'settings');
    expect(config).toMatchObject({ version: 2, iterations: 600000, recovery: { salt: expect.any(String) } });

    expectNoSecret(
      [await webStorageText(page), logged.join('\n'), JSON.stringify(config)],
      [PASSWORD, code!, code!.replaceAll('-', '')],
    );
    await context.close();
  });

  it('without a recovery code goes straight home, and the unlock screen then offers no recovery', async () => {
    const { context, page } = await openApp(chromium.browser, { storage: TERMS_STORAGE });
    expect(await setUpVault(page, PASSWORD, false)).toBeNull();
    const [config] = await readStore(page, 'settings');
    expect(config).toMatchObject({ version: 2, recovery: null });

    await page.reload();
    await page.locator('[data-ecran="verrou"]').waitFor();
    expect(await page.getByRole('button', { name: 'Mot de passe oublié ?' }).count()).toBe(0);
    await context.close();
  });

  it('counts, migrates once and seals the genogram an older version left in Web Storage', async () => {
    const legacy = JSON.stringify({
      nodes: [
        {
          id: 'patient',
          type: 'genogram',
          position: { x: 0, y: 0 },
          data: { metadata: { identity: { gender: 'homme' }, isPatient: true } },
        },
        {
          id: 'node-2',
          type: 'genogram',
          position: { x: 100, y: 0 },
          data: { metadata: { identity: { firstName: 'Mère' } } },
        },
      ],
      edges: [],
      nextId: 3,
    });
    const { context, page } = await openApp(chromium.browser, {
      storage: { ...TERMS_STORAGE, 'genogram-app-data': legacy },
    });
    await page.locator('.portail-existants').waitFor();
    expect(await page.locator('.portail-existants').textContent()).toBe(
      'Vos 1 dossiers déjà enregistrés seront chiffrés maintenant. Rien n’est perdu et rien ne change à l’écran.',
    );
    expect(await page.evaluate(() => localStorage.getItem('genogram-app-data'))).toBeNull();

    await setUpVault(page, PASSWORD, false);
    const cards = page.locator('.carte');
    expect(await cards.count()).toBe(1);
    expect(await cards.locator('.carte-nom').textContent()).toBe('Dossier importé');
    const stored = await readStore(page, 'patients');
    expect(stored).toHaveLength(1);
    expect(JSON.stringify(stored)).not.toMatch(/Mère|Dossier/);

    await page.reload();
    await unlock(page);
    await page.locator('[data-ecran="accueil"]').waitFor();
    expect(await page.locator('.carte').count()).toBe(1);
    await context.close();
  });

  it('refuses to start when a stored record cannot be read, and changes nothing', async () => {
    const { context, page } = await openApp(chromium.browser, { storage: TERMS_STORAGE });
    const plain = {
      id: 'patient-1-a',
      firstName: 'Léa',
      lastName: 'Roux',
      birthDate: '',
      createdAt: '2026-01-01T00:00:00.000Z',
      updatedAt: '2026-01-01T00:00:00.000Z',
      nodes: [],
      edges: [],
      nextId: 1,
    };
    const sealedElsewhere = {
      id: 'patient-2-b',
      updatedAt: '2026-01-02T00:00:00.000Z',
      vault: 1,
      iv: 'AAAAAAAAAAAAAAAA',
      data: 'AAAAAAAAAAAAAAAAAAAAAAAAAAAA',
    };
    await seedPatients(page, [plain, sealedElsewhere]);
    await page.goto(appUrl());
    await page.locator('.portail-existants').waitFor();
    expect(await page.locator('.portail-existants').textContent()).toContain('Vos 2 dossiers');

    await page.getByLabel('Mot de passe (8 caractères minimum)').fill(PASSWORD);
    await page.getByLabel('Confirmez le mot de passe').fill(PASSWORD);
    await setupButton(page).click();
    await expect
      .poll(() => page.getByRole('alert').textContent())
      .toBe(
        'Le chiffrement n’a pas pu être mis en place. Vos dossiers sont intacts. Fermez puis rouvrez le logiciel, et réessayez.',
      );
    expect(await setupButton(page).isEnabled()).toBe(true);
    expect(await readStore(page, 'settings')).toEqual([]);
    expect(await readStore(page, 'patients')).toEqual([plain, sealedElsewhere]);
    await context.close();
  });
});
