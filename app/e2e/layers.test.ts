// The layers panel on the engine's branches of small families
// (e2e/layers-harness.html): what it lists, how folding reads, and what
// folding hides from the drawing.
import type { Locator, Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';

import { chromiumDuFichier, openTestPage } from './browser';

interface HarnessCalques {
  journal: Array<{ quoi: string; id?: string }>;
  setLanguage(langue: string): void;
  charger(famille: 'beaux-parents' | 'un-parent' | 'imbriquee' | 'sans-patient'): void;
  etat: { famille: string; replies: string[]; noeuds: string[]; liens: string[] };
}
declare global {
  interface Window {
    calques: HarnessCalques;
  }
}

let page: Page;

const chromium = chromiumDuFichier();

beforeEach(async () => {
  ({ page } = await openTestPage(chromium.browser, 'layers-harness', { viewport: { width: 1000, height: 700 } }));
  await volet().waitFor();
});

const volet = () => page.locator('[data-visite="volet-calques"]');
const branche = (id: string) => volet().locator(`button[data-attache="${id}"]`);
const toutDeplier = () => volet().getByRole('button', { name: 'Tout déplier' });
const etat = () => page.evaluate(() => window.calques.etat);
const charger = async (famille: Parameters<HarnessCalques['charger']>[0]) => {
  await page.evaluate((f) => window.calques.charger(f), famille);
  await page.waitForFunction((f) => window.calques.etat.famille === f, famille);
};

/** Each listed branch as one line: id, pressed, disabled, marker, name, count, tooltip. */
async function lignes(): Promise<string[]> {
  return volet()
    .locator('button[data-attache]')
    .evaluateAll((boutons) =>
      boutons.map((b) =>
        [
          b.getAttribute('data-attache'),
          b.getAttribute('aria-pressed') === 'true' ? 'pressé' : '-',
          (b as HTMLButtonElement).disabled ? 'inactif' : 'actif',
          b.querySelector('.volet-calques-marque')!.textContent,
          b.querySelector('.volet-calques-nom')!.textContent,
          b.querySelector('.volet-calques-compte')!.textContent,
          b.getAttribute('title'),
        ].join(' | '),
      ),
    );
}

async function gauche(locator: Locator): Promise<number> {
  return (await locator.boundingBox())!.x;
}

describe('the panel as it opens', () => {
  it('shows its texts in a 300-pixel column and lists nested branches indented under theirs', async () => {
    expect((await volet().boundingBox())!.width).toBe(300);
    expect(await volet().getAttribute('aria-label')).toBe('Calques');
    expect(await volet().locator('h2').textContent()).toBe('Calques');
    expect(await volet().getByRole('button', { name: 'Fermer le panneau des calques' }).getAttribute('title')).toBe(
      'Fermer le panneau des calques',
    );
    expect(await volet().locator('.volet-calques-description').textContent()).toBe(
      "Replier une branche la retire de la feuille et de l'impression. Le reste du dessin ne bouge pas, et le dossier n'est pas modifié.",
    );
    expect(await volet().locator('h3').textContent()).toBe('Branches repliables');

    expect(await lignes()).toEqual([
      'julie | - | actif | ▾ | Julie Brun | 6 personnes | Replier tout ce qui ne tient au génogramme que par Julie Brun',
      'hugo | - | actif | ▾ | Hugo Brun | 3 personnes | Replier tout ce qui ne tient au génogramme que par Hugo Brun',
      'sara | - | actif | ▾ | Sans nom | 2 personnes | Replier tout ce qui ne tient au génogramme que par Sans nom',
    ]);
    const [julie, hugo, sara] = [
      await gauche(branche('julie')),
      await gauche(branche('hugo')),
      await gauche(branche('sara')),
    ];
    expect([hugo - julie, sara - hugo]).toEqual([14, 14]);
    expect(await toutDeplier().count()).toBe(0);

    await volet().getByRole('button', { name: 'Fermer le panneau des calques' }).click();
    expect(await page.evaluate(() => window.calques.journal)).toEqual([{ quoi: 'fermer' }]);
  });

  it('offers no branch without an index patient, or when a partner brought a single parent', async () => {
    const aucune =
      "Aucune branche ne se détache : dans ce génogramme, chaque groupe tient au reste par plus d'une personne. Une famille rapportée par un·e conjoint·e en fera apparaître une.";
    for (const famille of ['sans-patient', 'un-parent'] as const) {
      await charger(famille);
      expect(await volet().locator('.volet-calques-aucune').textContent(), famille).toBe(aucune);
      expect(await volet().locator('button[data-attache]').count(), famille).toBe(0);
    }
  });

  it('speaks English when the language changes', async () => {
    await page.evaluate(() => window.calques.setLanguage('en'));
    await volet().locator('h2', { hasText: 'Layers' }).waitFor();
    await branche('julie').click();
    expect(await lignes()).toEqual([
      'julie | pressé | actif | ▸ | Julie Brun | 6 people | Expand what came with Julie Brun',
      'hugo | - | inactif | ▾ | Hugo Brun | 3 people | Already collapsed with the branch that contains it',
      'sara | - | inactif | ▾ | Unnamed | 2 people | Already collapsed with the branch that contains it',
    ]);
    expect(await volet().getByRole('button', { name: 'Expand all' }).count()).toBe(1);
    expect(await volet().locator('h3').textContent()).toBe('Collapsible branches');
  });
});

describe('folding', () => {
  it("hides a partner's parents and their lines; the partner and the couple line stay", async () => {
    await charger('beaux-parents');
    expect(await lignes()).toEqual([
      'julie | - | actif | ▾ | Julie Brun | 2 personnes | Replier tout ce qui ne tient au génogramme que par Julie Brun',
    ]);
    const avant = await etat();
    await branche('julie').click();
    const apres = await etat();
    expect(apres.replies).toEqual(['julie']);
    expect(avant.noeuds.filter((id) => !apres.noeuds.includes(id))).toEqual(['pj1', 'u-julie', 'pj2']);
    expect(avant.liens.filter((id) => !apres.liens.includes(id))).toEqual(['c3g', 'c3d', 'f2']);
    expect(apres.noeuds).toContain('julie');
    expect(apres.liens).toEqual(expect.arrayContaining(['c2g', 'c2d']));
    expect(await lignes()).toEqual([
      'julie | pressé | actif | ▸ | Julie Brun | 2 personnes | Déplier ce qui est venu avec Julie Brun',
    ]);

    await branche('julie').click();
    expect((await etat()).noeuds).toEqual(avant.noeuds);
    expect(await toutDeplier().count()).toBe(0);
  });

  it('disables the branches inside a folded one, keeps their own state, and expands everything at once', async () => {
    await branche('sara').click();
    expect((await etat()).noeuds).not.toContain('ps1');
    expect(await toutDeplier().count()).toBe(1);

    await branche('julie').click();
    expect(await lignes()).toEqual([
      'julie | pressé | actif | ▸ | Julie Brun | 6 personnes | Déplier ce qui est venu avec Julie Brun',
      'hugo | - | inactif | ▾ | Hugo Brun | 3 personnes | Déjà repliée avec la branche qui la contient',
      'sara | pressé | inactif | ▸ | Sans nom | 2 personnes | Déjà repliée avec la branche qui la contient',
    ]);
    const replie = await etat();
    expect(replie.noeuds).toEqual(['patient', 'pere', 'mere', 'u-parents', 'julie', 'u-couple']);

    await toutDeplier().click();
    expect((await etat()).replies).toEqual([]);
    expect((await lignes()).every((l) => l.includes(' | - | actif | ▾ | '))).toBe(true);
    expect(await toutDeplier().count()).toBe(0);
    expect(await page.evaluate(() => window.calques.journal.map((e) => e.quoi))).toEqual([
      'bascule',
      'bascule',
      'toutDeplier',
    ]);
  });
});
