// The top bar's search box on a seeded family: accents and case set aside,
// arrows that wrap around, Enter that selects the person and brings the view
// to her, and the stored names found under an anonymity mode.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { etatEditeur, FAMILLE_FOYERS, dossierOuvertAChaqueTest } from './dossier-ouvert';

let page: Page;
dossierOuvertAChaqueTest(FAMILLE_FOYERS, (ouvert) => ({ page } = ouvert));

const champ = () => page.getByRole('combobox', { name: 'Rechercher une personne' });
const liste = () => page.getByRole('listbox', { name: 'Résultats de la recherche' });
const options = () => liste().getByRole('option').allTextContents();
const surligne = async () => {
  const id = await champ().getAttribute('aria-activedescendant');
  const selectionnees = await liste()
    .locator('[role="option"][aria-selected="true"]')
    .evaluateAll((els) => els.map((e) => e.id));
  return { id, selectionnees };
};

/** How far the person's box stands from the middle of the canvas, and the zoom. */
const ecartAuCentre = (id: string) =>
  page.evaluate((personne) => {
    const canevas = document.querySelector('.react-flow')!.getBoundingClientRect();
    const boite = document.querySelector(`.react-flow__node[data-id="${personne}"]`)!.getBoundingClientRect();
    const vue = document.querySelector<HTMLElement>('.react-flow__viewport')!.style.transform;
    return {
      dx: boite.left + boite.width / 2 - (canevas.left + canevas.width / 2),
      dy: boite.top + boite.height / 2 - (canevas.top + canevas.height / 2),
      zoom: Number(/scale\(([\d.]+)\)/.exec(vue)?.[1]),
    };
  }, id);

describe('person search', () => {
  it('finds Éloïse with "elo", wraps with the arrows, and centres the view on her with Enter', async () => {
    expect(await champ().getAttribute('placeholder')).toBe('Rechercher une personne…');
    expect((await champ().boundingBox())!.width).toBe(220);
    expect(await champ().getAttribute('aria-expanded')).toBe('false');
    const avant = await ecartAuCentre('node-eloise');
    expect(Math.hypot(avant.dx, avant.dy)).toBeGreaterThan(20);

    await champ().fill('elo');
    expect(await options()).toEqual(['Éloïse Martin', 'Marcelo Diaz', 'Élodie Roux']);
    expect(await champ().getAttribute('aria-expanded')).toBe('true');
    expect(await champ().getAttribute('aria-controls')).toBe('search-listbox');
    expect(await surligne()).toEqual({ id: 'search-opt-0', selectionnees: ['search-opt-0'] });

    await champ().press('ArrowUp');
    expect(await surligne()).toEqual({ id: 'search-opt-2', selectionnees: ['search-opt-2'] });
    await champ().press('ArrowDown');
    expect(await surligne()).toEqual({ id: 'search-opt-0', selectionnees: ['search-opt-0'] });
    await champ().press('ArrowDown');
    expect(await surligne()).toEqual({ id: 'search-opt-1', selectionnees: ['search-opt-1'] });
    await champ().press('ArrowUp');

    await champ().press('Enter');
    expect(await liste().count()).toBe(0);
    expect(await champ().inputValue()).toBe('');
    expect((await etatEditeur(page)).personne).toBe('node-eloise');
    // The view settles once the centring is over: at zoom 1.1, on her.
    await page.waitForFunction(() =>
      document.querySelector<HTMLElement>('.react-flow__viewport')!.style.transform.endsWith('scale(1.1)'),
    );
    const apres = await ecartAuCentre('node-eloise');
    expect(Math.abs(apres.dx)).toBeLessThan(1);
    expect(Math.abs(apres.dy)).toBeLessThan(1);
    expect(
      await page.locator('.react-flow__node[data-id="node-eloise"] .vue-personne-symbole.selectionne').count(),
    ).toBe(1);
  });

  it('finds the stored names under an anonymity mode, and chooses with the pointer while the field keeps the focus', async () => {
    await page.evaluate(() => window.editeurEssai!.controleur.operations.actions.choisirAnonymat('initiales'));
    const nomDessine = page.locator('.react-flow__node[data-id="node-eloise"] .vue-personne-nom');
    await expect.poll(() => nomDessine.textContent()).not.toContain('Éloïse');

    await champ().fill('ÉLOÏSE');
    expect(await options()).toEqual(['Éloïse Martin']);
    // Escape closes the list and nothing else: the selection stays.
    await page.evaluate(() => window.editeurEssai!.controleur.operations.recherche.onSelect('node-hugo'));
    await champ().focus();
    await champ().press('Escape');
    expect(await liste().count()).toBe(0);
    expect(await champ().getAttribute('aria-expanded')).toBe('false');
    expect((await etatEditeur(page)).personne).toBe('node-hugo');

    await champ().fill('roux');
    expect(await options()).toEqual(['Léa Roux', 'Hugo Roux', 'Élodie Roux']);
    const derniere = liste().getByRole('option').nth(2);
    await derniere.hover();
    expect(await surligne()).toEqual({ id: 'search-opt-2', selectionnees: ['search-opt-2'] });
    await derniere.click();
    expect((await etatEditeur(page)).personne).toBe('node-elodie');
    expect(await champ().evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await liste().count()).toBe(0);

    await champ().fill('   ');
    expect(await liste().count()).toBe(0);
    expect(await champ().getAttribute('aria-expanded')).toBe('false');
  });
});
