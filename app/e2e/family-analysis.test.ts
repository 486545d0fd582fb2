// The analysis panel on a seeded family: what it counts and reads, an item
// projected on the canvas (its persons bright, the rest dimmed and out of
// the pointer's reach), Escape, and a change of the genogram read again.
// None of it reaches the print preview or the picture.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { etatEditeur, FAMILLE_ANALYSE, dossierOuvertAChaqueTest } from './dossier-ouvert';

let page: Page;
dossierOuvertAChaqueTest(FAMILLE_ANALYSE, (ouvert) => ({ page } = ouvert));

const PERSONNES = ['node-jean', 'node-rose', 'node-anne', 'node-luc', 'patient', 'node-tom'];
const bouton = () => page.locator('[data-visite="bouton-analyse"]');
const volet = () => page.getByRole('complementary', { name: 'Analyse familiale' });
const item = (cle: string) => volet().locator(`button[data-cle="${cle}"]`);
const rubrique = (nom: string) => volet().locator(`[data-rubrique="${nom}"]`);

/** Each person's computed opacity, and whether it says it is dimmed. */
const personnes = () =>
  page.evaluate(
    (ids) =>
      Object.fromEntries(
        ids.map((id) => {
          const vue = document.querySelector<HTMLElement>(`.react-flow__node[data-id="${id}"] .vue-personne`)!;
          return [id, `${getComputedStyle(vue).opacity}${vue.dataset.estompe === '1' ? ' estompe' : ''}`];
        }),
      ),
    PERSONNES,
  );
/** The computed opacity and pointer reach of a node's box. */
const boite = (id: string) =>
  page.locator(`.react-flow__node[data-id="${id}"]`).evaluate((el) => {
    const style = getComputedStyle(el);
    return `${style.opacity} ${style.pointerEvents}`;
  });
const ligne = (id: string) =>
  page.locator(`g.vue-relation[data-relation="${id}"]`).evaluate((el) => getComputedStyle(el).opacity);
const pastilles = (id: string) =>
  page.locator(`.react-flow__node[data-id="${id}"] .vue-personne-pastilles`).getAttribute('aria-label');

describe('family analysis panel', () => {
  it('counts and reads the family, with the dots under the persons while it is open', async () => {
    expect(await bouton().getAttribute('title')).toBe(
      'Compteurs de répétitions, schémas transgénérationnels, chronologie familiale',
    );
    await bouton().click();
    expect(await bouton().getAttribute('aria-pressed')).toBe('true');
    expect((await volet().boundingBox())!.width).toBe(300);
    expect(await volet().locator('.volet-analyse-description').textContent()).toBe(
      "Calculée depuis le schéma, à la volée — rien n'est enregistré, rien ne part à l'impression ni à l'export.",
    );
    expect(await rubrique('repetitions').getByRole('button').allInnerTexts()).toEqual([
      'Abus de substances\n1',
      'Trouble psychique\n2',
      'Décès\n1',
      'Séparations / divorces\n1',
      'Liens rompus\n1',
    ]);
    expect(await item('illnessMental').getAttribute('title')).toBe('Isoler les personnes concernées sur le schéma');
    expect(await rubrique('incoherences').count()).toBe(0);
    expect(
      await rubrique('manques')
        .locator('button')
        .evaluateAll((bs) => bs.map((b) => b.getAttribute('data-cle'))),
    ).toEqual(['manque-naissance', 'manque-ordre-fratrie']);
    const manque = rubrique('manques').locator('li').first();
    expect(await manque.locator('button').getAttribute('title')).toBe(
      await manque.locator('.volet-analyse-aide').textContent(),
    );
    expect(await rubrique('schemas').locator('li').allInnerTexts()).toEqual([
      'Trouble psychique sur 2 générations\nRose (G-2) → Éloïse (G0)',
    ]);
    expect(await rubrique('liens').locator('li').allTextContents()).toEqual([
      'Divorce : Luc et Anne',
      'Lien rompu : Luc et Anne',
    ]);
    expect(await rubrique('chronologie').locator('li').allTextContents()).toEqual(['1990 — Décès de Rose']);

    expect(await pastilles('node-rose')).toBe('Analyse : Trouble psychique, Décès');
    expect(await pastilles('node-jean')).toBe('Analyse : Abus de substances');
    expect(await page.locator('.vue-personne-pastilles').count()).toBe(5);

    await bouton().click();
    expect(await volet().count()).toBe(0);
    expect(await page.locator('.vue-personne-pastilles').count()).toBe(0);
  });

  it('keeps the active item bright and dims the rest, until the item is pressed again', async () => {
    await bouton().click();
    await item('illnessMental').click();
    expect(await item('illnessMental').getAttribute('aria-pressed')).toBe('true');
    expect(await item('illnessMental').getAttribute('title')).toBe('Rendre toute la famille visible');
    expect(await personnes()).toEqual({
      'node-jean': '0.18 estompe',
      'node-rose': '1',
      'node-anne': '0.18 estompe',
      'node-luc': '0.18 estompe',
      patient: '1',
      'node-tom': '0.18 estompe',
    });
    expect(await boite('union-2')).toBe('0.15 none');
    expect(await ligne('edge-fe')).toBe('0.15');

    // A separation holds the union point and both partners: their couple line stays bright.
    await item('separation').click();
    expect(await item('illnessMental').getAttribute('aria-pressed')).toBe('false');
    expect(await boite('union-2')).toBe('1 all');
    expect(await ligne('edge-la')).toBe('1');
    expect(await ligne('edge-fe')).toBe('0.15');
    expect((await personnes())['node-luc']).toBe('1');

    await item('separation').click();
    expect(Object.values(await personnes())).toEqual(['1', '1', '1', '1', '1', '1']);
    expect(await ligne('edge-fe')).toBe('1');
    expect((await etatEditeur(page)).analyseCle).toBeNull();
  });

  it('clears the active item on Escape, then closes; reads a change again while open', async () => {
    await bouton().click();
    await item('addiction').click();
    await page.keyboard.press('Escape');
    expect((await etatEditeur(page)).analyseCle).toBeNull();
    expect(await volet().count()).toBe(1);
    expect(Object.values(await personnes())).toEqual(['1', '1', '1', '1', '1', '1']);
    await page.keyboard.press('Escape');
    expect(await volet().count()).toBe(0);

    await bouton().click();
    await page.evaluate(() => {
      const { operations } = window.editeurEssai!.controleur;
      operations.recherche.onSelect('node-tom');
      operations.ficheMembre.onUpdateMetadata('identity', 'clinical', ['addiction']);
    });
    await expect.poll(() => item('addiction').innerText()).toBe('Abus de substances\n2');
    expect(await pastilles('node-tom')).toBe('Analyse : Abus de substances');
  });

  it('leaves the print preview and the picture without dots or dimming', async () => {
    await bouton().click();
    await item('illnessMental').click();
    await page.evaluate(() => window.editeurEssai!.controleur.operations.actions.ouvrirApercu());
    const apercu = page.locator('[role="dialog"][aria-modal="true"]');
    await apercu.locator('svg').first().waitFor();
    const dessin = await apercu
      .locator('svg')
      .first()
      .evaluate((svg) => svg.outerHTML);
    expect(dessin).toContain('Rose');
    expect(dessin).not.toMatch(/opacity="0\.1[58]"|data-estompe|vue-personne-pastille/);
    // Escape belongs to the preview while it is open: the active item stays.
    await page.keyboard.press('Escape');
    expect((await etatEditeur(page)).analyseCle).toBe('illnessMental');

    const image = await page.evaluate(() => window.editeurEssai!.controleur.documentImage()!.markup);
    expect(image).toContain('Rose');
    expect(image).not.toMatch(/opacity="0\.1[58]"|data-estompe/);
  });
});
