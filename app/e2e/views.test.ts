// The genogram editor's canvas views on a fixed three-generation family
// (e2e/views-harness.html): the cases that are easy to get wrong.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { chromiumDuFichier, openTestPage } from './browser';

interface HarnessVues {
  appels: Record<
    'symbolePersonne' | 'annotationsPersonne' | 'dessinRelationCanevas' | 'dessinsRelationsCanevas',
    number
  >;
  journal: Array<{ quoi: string; id?: string; label?: string; prenom?: string }>;
  setLanguage(langue: string): void;
  editer(id: string | null): void;
  /** Every person's first name in capitals, every line's description the prefix and the line's id. */
  renommer(prefixe: string): void;
}
declare global {
  interface Window {
    vues: HarnessVues;
  }
}

let context: BrowserContext;
let page: Page;

const chromium = chromiumDuFichier();

async function ouvrir() {
  ({ context, page } = await openTestPage(chromium.browser, 'views-harness', {
    viewport: { width: 1000, height: 760 },
  }));
  // Edges are drawn once the canvas has measured the nodes.
  await page.locator('g[data-relation="edge-tw"]').waitFor();
}
const fermer = () => context.close();

const personne = (id: string) => page.locator(`.react-flow__node[data-id="${id}"] .vue-personne`);
const relation = (id: string) => page.locator(`#canevas g[data-relation="${id}"]`);
const libelle = (id: string) => page.locator(`#canevas .vue-relation-libelle[data-relation="${id}"]`);
const opacite = (locator: ReturnType<Page['locator']>) => locator.evaluate((el) => getComputedStyle(el).opacity);
const journal = () => page.evaluate(() => window.vues.journal);

describe('what the views draw', () => {
  // Read only: one page for the whole group.
  beforeAll(ouvrir);
  afterAll(fermer);

  it('dims what the analysis leaves out: a person at 18 %, a relation and its label at 15 %', async () => {
    expect([await opacite(personne('node-hugo')), await personne('node-hugo').getAttribute('data-estompe')]).toEqual([
      '0.18',
      '1',
    ]);
    expect([await opacite(personne('patient')), await personne('patient').getAttribute('data-estompe')]).toEqual([
      '1',
      null,
    ]);
    expect(await personne('patient').getAttribute('data-visite')).toBe('canevas-patient');

    expect(await opacite(relation('edge-vp'))).toBe('0.15');
    expect(await libelle('edge-vp').textContent()).toBe('depuis 2015');
    expect(await opacite(libelle('edge-vp'))).toBe('0.15');
    expect(await opacite(relation('edge-pr'))).toBe('1');
  });

  it('shows the padlock on the pinned person only, 6 outside the top-right corner of its symbol', async () => {
    expect(await page.locator('#canevas .vue-personne-cadenas').count()).toBe(1);
    const ecarts = await personne('node-marc').evaluate((el) => {
      const boite = el.querySelector('.vue-personne-boite')!.getBoundingClientRect();
      const cadenas = el.querySelector('.vue-personne-cadenas')!.getBoundingClientRect();
      const unite = boite.width / 60; // the canvas's zoom
      return [(cadenas.right - boite.right) / unite, (boite.top - cadenas.top) / unite, cadenas.width / unite].map(
        Math.round,
      );
    });
    expect(ecarts).toEqual([6, 6, 13]);
  });

  it('gives persons and union points their named, hidden connection points, none of which starts a line', async () => {
    const points = (id: string) =>
      page.locator(`.react-flow__node[data-id="${id}"] .react-flow__handle`).evaluateAll((handles) =>
        handles.map((h) => {
          const style = getComputedStyle(h);
          const kind = h.classList.contains('source') ? 'source' : 'target';
          return `${h.getAttribute('data-handleid')} ${h.getAttribute('data-handlepos')} ${kind} ${h.classList.contains('connectable')} ${style.visibility} ${style.width}`;
        }),
      );
    const attendus = (table: string[][]) => table.map(([id, side]) => `${id} ${side} source false hidden 1px`);
    expect(await points('patient')).toEqual(
      attendus([
        ['top', 'top'],
        ['bottom', 'bottom'],
        ['left', 'left'],
        ['right', 'right'],
      ]),
    );
    expect(await points('union-2')).toEqual(
      attendus([
        ['union-left', 'left'],
        ['union-right', 'right'],
        ['union-children', 'bottom'],
      ]),
    );
  });

  it('draws a couple label and its slashes on the union-right half only', async () => {
    expect(await relation('edge-pj').locator('line').count()).toBe(0);
    expect(await libelle('edge-pj').count()).toBe(0);
    const slashes = await relation('edge-jp')
      .locator('line')
      .evaluateAll((lines) => lines.map((l) => [l.getAttribute('stroke'), l.getAttribute('stroke-width')]));
    expect(slashes).toEqual([
      ['#1f2937', '2'],
      ['#1f2937', '2'],
    ]);
    expect(await libelle('edge-jp').textContent()).toBe('m 1975 — d 1990');
    expect(await libelle('edge-lm').count()).toBe(0);
    expect(await libelle('edge-ml').textContent()).toBe('u.l. 2010');
  });

  it('draws a close bond as two strokes 4 apart over a transparent main path', async () => {
    const principal = relation('edge-pr').locator('path.vue-relation-principal');
    expect(await principal.evaluate((el) => getComputedStyle(el).stroke)).toBe('rgba(0, 0, 0, 0)');
    const traits = await relation('edge-pr')
      .locator('line')
      .evaluateAll((lines) => lines.map((l) => ['x1', 'y1', 'x2', 'y2', 'stroke'].map((a) => l.getAttribute(a))));
    expect(traits.map((t) => t[4])).toEqual(['#059669', '#059669']);
    const [a, b] = traits.map((t) => t.slice(0, 4).map(Number));
    // Distance from the second stroke's start to the first stroke's line.
    const [dx, dy] = [a![2]! - a![0]!, a![3]! - a![1]!];
    const ecart = Math.abs(dx * (b![1]! - a![1]!) - dy * (b![0]! - a![0]!)) / Math.hypot(dx, dy);
    expect(ecart).toBeCloseTo(4, 1);
  });

  it('puts the arrow of an abuse from target to source at the source end, in the line colour', async () => {
    const principal = relation('edge-vp').locator('path.vue-relation-principal');
    const [debut, fin, couleur] = await principal.evaluate((el) => [
      el.getAttribute('marker-start'),
      el.getAttribute('marker-end'),
      getComputedStyle(el).stroke,
    ]);
    expect([debut, fin]).toEqual(['url(#abuse-arrow-edge-vp)', null]);
    const fleche = relation('edge-vp').locator('marker#abuse-arrow-edge-vp path');
    expect(await fleche.evaluate((el) => getComputedStyle(el).fill)).toBe(couleur);
    expect(couleur).toBe('rgb(185, 28, 28)');
  });

  it('falls back on the canvas points while the nodes have no known position', async () => {
    const chemin = (id: string) => page.locator(`#sans-positions g[data-relation="${id}"] path.vue-relation-principal`);
    // A couple: the horizontal line from the source point to the target point's height.
    expect(await chemin('sp-couple').getAttribute('d')).toBe('M 40,70 L 300,70');
    expect(await chemin('sp-lien').getAttribute('d')).toBe('M 40,30 L 300,70');
  });
});

describe('what the views do', () => {
  beforeEach(ouvrir);
  afterEach(fermer);

  it('hands a click on a close bond to the canvas through its transparent main path', async () => {
    const principal = relation('edge-pr').locator('path.vue-relation-principal');
    const boite = (await principal.boundingBox())!;
    await page.mouse.click(boite.x + boite.width / 2, boite.y + boite.height / 2);
    expect(await journal()).toEqual([{ quoi: 'lien', id: 'edge-pr' }]);
  });

  it('commits the first name on Enter and gives it up on Escape', async () => {
    const champ = page.locator('#canevas input[data-visite="saisie-prenom"]');
    await page.evaluate(() => window.vues.editer('node-noe'));
    // Focused with its whole text selected, so that typing replaces it.
    await expect
      .poll(() =>
        champ.evaluate((el: HTMLInputElement) => [el === document.activeElement, el.selectionStart, el.selectionEnd]),
      )
      .toEqual([true, 0, 3]);
    await page.keyboard.type('Noa');
    // An Enter that ends an accent's composition stays in the field.
    await champ.dispatchEvent('keydown', { key: 'Enter', isComposing: true, bubbles: true });
    expect(await journal()).toEqual([]);
    await page.keyboard.press('Enter');
    await champ.waitFor({ state: 'detached' });

    await page.evaluate(() => window.vues.editer('node-emma'));
    await expect.poll(() => champ.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.type('Zoé');
    await page.keyboard.press('Escape');
    await champ.waitFor({ state: 'detached' });
    expect(await journal()).toEqual([{ quoi: 'prenom', prenom: 'Noa' }, { quoi: 'annule' }]);
  });

  it('selects the household from its name without selecting anything on the canvas', async () => {
    await personne('patient').locator('svg.vue-personne-symbole').click();
    const lueur = (id: string) =>
      personne(id)
        .locator('svg.vue-personne-symbole')
        .evaluate((el) => getComputedStyle(el).filter);
    expect(await lueur('patient')).toContain('drop-shadow');
    expect(await lueur('node-marc')).toBe('none');

    const nom = page.getByRole('button', { name: 'Roux' });
    expect(await nom.getAttribute('title')).toBe('Gérer ce foyer (renommer, dissoudre)');
    await nom.click();
    expect(await journal()).toEqual([
      { quoi: 'noeud', id: 'patient' },
      { quoi: 'foyer', label: 'Roux' },
    ]);
    expect(
      await page
        .locator('#canevas .react-flow__node.selected')
        .evaluateAll((n) => n.map((e) => e.getAttribute('data-id'))),
    ).toEqual(['patient']);
    expect(await nom.evaluate((el) => [getComputedStyle(el).color, getComputedStyle(el).backgroundColor])).toEqual([
      'rgb(255, 255, 255)',
      'rgb(15, 118, 110)',
    ]);
  });

  it('redraws person, relation and frame texts in the new language', async () => {
    const pastilles = personne('patient').locator('.vue-personne-pastilles');
    expect(await pastilles.getAttribute('aria-label')).toBe('Analyse : Conflits, Deuils');
    expect(await pastilles.getAttribute('title')).toBe('Conflits · Deuils');
    await page.evaluate(() => window.vues.setLanguage('en'));
    await expect.poll(() => libelle('edge-ml').textContent()).toBe('LT 2010');
    expect(await pastilles.getAttribute('aria-label')).toBe('Analysis: Conflits, Deuils');
    expect(await page.getByRole('button', { name: 'Roux' }).getAttribute('title')).toBe(
      'Manage this household (rename, dissolve)',
    );
  });

  it('draws again every relation a change touches in one engine call per canvas', async () => {
    const avant = await page.evaluate(() => ({ ...window.vues.appels }));
    // A new language changes every relation's drawing: eleven lines on the canvas, two beside it.
    await page.evaluate(() => window.vues.setLanguage('en'));
    await expect.poll(() => libelle('edge-ml').textContent()).toBe('LT 2010');
    const apres = await page.evaluate(() => window.vues.appels);
    expect(apres.dessinRelationCanevas).toBe(avant.dessinRelationCanevas);
    expect(apres.dessinsRelationsCanevas - avant.dessinsRelationsCanevas).toBe(2);
  });

  it('keeps every line drawn when only the names and the spoken descriptions change', async () => {
    const avant = await page.evaluate(() => ({ ...window.vues.appels }));
    await page.evaluate(() => window.vues.renommer('Code'));
    await expect.poll(() => personne('patient').locator('.vue-personne-nom').textContent()).toContain('LÉA');
    await expect
      .poll(() => page.locator('#canevas [data-testid="rf__edge-edge-ml"]').getAttribute('aria-label'))
      .toBe('Code edge-ml');
    const apres = await page.evaluate(() => window.vues.appels);
    expect(apres.dessinsRelationsCanevas).toBe(avant.dessinsRelationsCanevas);
    expect(apres.dessinRelationCanevas).toBe(avant.dessinRelationCanevas);
  });

  it('does not call the engine again while the view pans or the selection moves', async () => {
    const avant = await page.evaluate(() => ({ ...window.vues.appels }));
    // Selecting redraws the person and every line attached to it, with nothing new to draw.
    await personne('patient').locator('svg.vue-personne-symbole').click();
    await expect.poll(() => page.locator('#canevas .react-flow__node.selected').count()).toBe(1);
    const vue = page.locator('#canevas .react-flow__viewport');
    const transform = () => vue.evaluate((el) => getComputedStyle(el).transform);
    const depart = await transform();
    await page.mouse.move(960, 40);
    await page.mouse.down();
    await page.mouse.move(860, 140, { steps: 8 });
    await page.mouse.up();
    await page.mouse.wheel(0, 200);
    await expect.poll(transform).not.toBe(depart);
    expect(await page.evaluate(() => window.vues.appels)).toEqual(avant);
  });
});

describe('what lies over what', () => {
  afterEach(fermer);

  it("keeps a single parent's children line under the parent's symbol while the child is selected", async () => {
    ({ context, page } = await openTestPage(chromium.browser, 'views-harness', {
      query: '?demi',
      viewport: { width: 1000, height: 760 },
    }));
    await page.locator('g[data-relation="edge-fz"]').waitFor({ state: 'attached' });
    // A new relative comes selected; raised with it, the line would show
    // through the father's square from his union point down to its edge.
    await personne('node-zoe').locator('svg.vue-personne-symbole').click();
    await expect.poll(() => page.locator('#canevas .react-flow__node.selected').count()).toBe(1);
    const dessus = await personne('node-paul')
      .locator('svg.vue-personne-symbole')
      .evaluate((symbole) => {
        const boite = symbole.getBoundingClientRect();
        // On the line, between the union point (46) and the square's bottom side (55).
        return [0.82, 0.88].map((part) => {
          const haut = document.elementFromPoint(boite.left + boite.width / 2, boite.top + boite.height * part);
          return haut?.closest('.react-flow__edges, .react-flow__node')?.className.toString() ?? '';
        });
      });
    for (const classe of dessus) expect(classe).toMatch(/react-flow__node/);
  });
});
