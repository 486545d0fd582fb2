// The household panel on a seeded family: opened from a frame (also an
// anonymised one), it renames, merges, takes members out and dissolves,
// each change one undo step, and closes once the household is empty.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { etatEditeur, FAMILLE_FOYERS, dossierOuvertAChaqueTest } from './dossier-ouvert';

let page: Page;
dossierOuvertAChaqueTest(FAMILLE_FOYERS, (ouvert) => ({ page } = ouvert));

const volet = () => page.getByRole('complementary', { name: 'Gestion du foyer' });
const cadres = () => page.locator('.vue-foyer-nom').allTextContents();
const cadre = (nom: string) => page.locator('.vue-foyer-nom', { hasText: new RegExp(`^${nom}$`) });
const membres = () => volet().locator('.volet-foyer-nom').allTextContents();
const annuler = () => page.getByRole('button', { name: 'Annuler la dernière action' }).click();
/** Each person's household as stored, by id (persons without one left out). */
const foyersStockes = () =>
  page.evaluate(() =>
    Object.fromEntries(
      window
        .editeurEssai!.controleur.vueReelle()
        .nodes.filter((n) => n.type === 'genogram')
        .map((n) => [n.id, (n.data.metadata as { household?: string }).household ?? ''])
        .filter(([, foyer]) => foyer !== ''),
    ),
  ) as Promise<Record<string, string>>;
const AU_DEPART = {
  'node-paul': 'Martin',
  'node-eloise': 'Martin',
  patient: 'Roux',
  'node-hugo': 'Roux',
  'node-marcelo': 'Diaz ',
};

describe('household panel', () => {
  it('shows the household chosen on its frame, and renaming it to a name in use merges both in one undo step', async () => {
    expect((await cadres()).sort()).toEqual(['Diaz', 'Martin', 'Roux']);
    await cadre('Roux').click();
    await volet().waitFor();
    expect(await volet().locator('h2').textContent()).toBe('Foyer');
    expect(await volet().locator('.volet-foyer-compte').textContent()).toBe('2 personnes sous le même toit.');
    const nom = volet().getByLabel('Nom du foyer');
    expect(await nom.getAttribute('id')).toBe('hh-name');
    expect(await nom.inputValue()).toBe('Roux');
    expect(await membres()).toEqual(['Léa Roux', 'Hugo Roux']);
    const retirer = volet().getByRole('button', { name: 'Retirer Hugo Roux du foyer' });
    expect(await retirer.textContent()).toBe('Retirer');
    expect(await retirer.getAttribute('title')).toBe('Retirer cette personne du foyer');
    expect(await page.locator('.vue-foyer.selectionne .vue-foyer-nom').textContent()).toBe('Roux');

    await nom.fill('Martin');
    expect(await membres()).toEqual(['Paul Martin', 'Éloïse Martin', 'Léa Roux', 'Hugo Roux']);
    expect(await volet().locator('.volet-foyer-compte').textContent()).toBe('4 personnes sous le même toit.');
    await expect.poll(async () => (await cadres()).sort()).toEqual(['Diaz', 'Martin']);
    expect((await etatEditeur(page)).foyer).toBe('Martin');

    await annuler();
    expect(await foyersStockes()).toEqual(AU_DEPART);
    await expect.poll(async () => (await cadres()).sort()).toEqual(['Diaz', 'Martin', 'Roux']);
    expect((await etatEditeur(page)).canUndo).toBe(false);
  });

  it('closes and takes the frame away when its only member is removed, which one undo brings back', async () => {
    // Marcelo's label carries a trailing space: he is a member all the same.
    await cadre('Diaz').click();
    expect(await volet().locator('.volet-foyer-compte').textContent()).toBe('1 personne sous le même toit.');
    expect(await membres()).toEqual(['Marcelo Diaz']);
    await volet().getByRole('button', { name: 'Retirer Marcelo Diaz du foyer' }).click();
    expect(await volet().count()).toBe(0);
    await expect.poll(async () => (await cadres()).sort()).toEqual(['Martin', 'Roux']);
    expect((await foyersStockes())['node-marcelo']).toBeUndefined();

    await annuler();
    expect(await foyersStockes()).toEqual(AU_DEPART);
    await expect.poll(async () => (await cadres()).sort()).toEqual(['Diaz', 'Martin', 'Roux']);
    expect((await etatEditeur(page)).canUndo).toBe(false);
  });

  it('opens an anonymised frame with the stored name, and dissolves the household in one undo step', async () => {
    await page.evaluate(() => window.editeurEssai!.controleur.operations.actions.choisirAnonymat('initiales'));
    await expect.poll(async () => (await cadres()).sort()).toEqual(['Foyer A', 'Foyer B', 'Foyer C']);
    await cadre('Foyer B').click();
    expect(await volet().getByLabel('Nom du foyer').inputValue()).toBe('Martin');
    expect(await membres()).toEqual(['Paul Martin', 'Éloïse Martin']);

    await volet().getByRole('button', { name: 'Dissoudre le foyer' }).click();
    expect(await volet().count()).toBe(0);
    expect((await etatEditeur(page)).foyer).toBeNull();
    await expect.poll(async () => (await cadres()).length).toBe(2);
    expect(await foyersStockes()).toEqual({ patient: 'Roux', 'node-hugo': 'Roux', 'node-marcelo': 'Diaz ' });

    await annuler();
    expect(await foyersStockes()).toEqual(AU_DEPART);
    expect((await etatEditeur(page)).canUndo).toBe(false);
  });

  it('closes when its name is cleared or on its close button, leaving the members as they are', async () => {
    await cadre('Roux').click();
    await volet().getByRole('button', { name: 'Fermer' }).click();
    expect(await volet().count()).toBe(0);
    expect(await foyersStockes()).toEqual(AU_DEPART);

    await cadre('Roux').click();
    await volet().getByLabel('Nom du foyer').fill('');
    expect(await volet().count()).toBe(0);
    expect(await foyersStockes()).toEqual({ 'node-paul': 'Martin', 'node-eloise': 'Martin', 'node-marcelo': 'Diaz ' });
  });
});
