// Steps shared by the journeys: setting up and opening the vault through the
// screens, and looking at what the database really holds.
import type { Page } from 'playwright-core';
import { expect } from 'vitest';

import { seedRecords } from './seed-records.mjs';

export const PASSWORD = 'Rivière-Gel-2031';

/** Ticks the terms screen's box and accepts them. */
export async function acceptTerms(page: Page): Promise<void> {
  await page.getByRole('checkbox').check();
  await page.getByRole('button', { name: 'Accepter et ouvrir le logiciel' }).click();
}

/** Fills the set-up screen and submits it; answers the recovery code shown, if any. */
export async function setUpVault(page: Page, password = PASSWORD, withRecovery = true): Promise<string | null> {
  await page.locator('[data-ecran="coffre"]').waitFor();
  await page.getByLabel('Mot de passe (8 caractères minimum)').fill(password);
  await page.getByLabel('Confirmez le mot de passe').fill(password);
  const box = page.getByLabel('Générer un code de récupération (vivement conseillé)');
  if ((await box.isChecked()) !== withRecovery) await box.click();
  await page.getByRole('button', { name: 'Chiffrer mes dossiers et continuer' }).click();
  if (!withRecovery) {
    await page.locator('[data-ecran="accueil"]').waitFor();
    return null;
  }
  const dialog = page.locator('[data-ecran="code-recuperation"]');
  await dialog.waitFor();
  const code = (await dialog.locator('.code-boite').textContent()) ?? '';
  await page.getByRole('button', { name: 'J’ai noté ce code' }).click();
  await page.locator('[data-ecran="accueil"]').waitFor();
  return code;
}

export async function unlock(page: Page, password = PASSWORD): Promise<void> {
  await page.getByRole('textbox', { name: 'Mot de passe' }).fill(password);
  await page.getByRole('button', { name: 'Déverrouiller' }).click();
}

/** Creates a record from the home screen and comes back to the list from the editor. */
export async function createRecord(page: Page, firstName: string, lastName: string, birthDate = ''): Promise<void> {
  await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
  await page.getByLabel('Prénom').fill(firstName);
  await page.getByLabel('Nom', { exact: true }).fill(lastName);
  await page.getByLabel('Date de naissance').fill(birthDate);
  await page.getByRole('button', { name: 'Créer le dossier' }).click();
  await page.locator('[data-ecran="editeur"]').waitFor();
  await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
  await page.locator('[data-ecran="accueil"]').waitFor();
}

/** The raw content of a store of `genogramme-db`, as the platform keeps it. */
export function readStore(page: Page, store: 'patients' | 'settings' | 'state'): Promise<unknown[]> {
  return page.evaluate(
    (name) =>
      new Promise<unknown[]>((resolve, reject) => {
        const open = indexedDB.open('genogramme-db');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const request = db.transaction(name, 'readonly').objectStore(name).getAll();
          request.onsuccess = () => {
            db.close();
            resolve(request.result);
          };
          request.onerror = () => reject(request.error);
        };
      }),
    store,
  );
}

/** Writes raw entries into `patients` before the application reads them (version 3 layout). */
export const seedPatients: (page: Page, entries: unknown[]) => Promise<void> = seedRecords;

/** Every text the page keeps in Web Storage, joined. */
export function webStorageText(page: Page): Promise<string> {
  return page.evaluate(() =>
    Object.keys(localStorage)
      .map((k) => `${k}=${localStorage.getItem(k)}`)
      .join('\n'),
  );
}

export function expectNoSecret(texts: readonly string[], secrets: readonly string[]): void {
  for (const secret of secrets) {
    for (const text of texts) expect(text.includes(secret), `"${secret.slice(0, 3)}…" found`).toBe(false);
  }
}
