// Help, user guide and guided tour on the real application: what the help
// lists, how the guide is read, and tours played on the home screen and on the
// example record, with their waiting texts and their ways out.
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';

import type { BrowserContext, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { chromiumDuFichier, openApp, TERMS_STORAGE } from './browser';
import { PASSWORD, setUpVault } from './journeys';

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

const chromium = chromiumDuFichier();

async function freshApp(): Promise<{ context: BrowserContext; page: Page }> {
  const opened = await openApp(chromium.browser, { storage: TERMS_STORAGE, viewport: { width: 1280, height: 800 } });
  await setUpVault(opened.page, undefined, false);
  return opened;
}

const bubble = (page: Page) => page.locator('.visite-bulle');
const frame = (page: Page) => page.locator('.visite-cadre');
const guide = (page: Page) => page.locator('[data-ecran="guide"]');
const help = (page: Page) => page.locator('[data-ecran="aide"]');
const target = (page: Page, name: string) => page.locator(`[data-visite="${name}"]`).first();

async function goHome(page: Page): Promise<void> {
  // A tour may end on a dialog (the print preview): it goes first.
  while ((await page.locator('[aria-modal="true"]').count()) > 0) await page.keyboard.press('Escape');
  if (await page.locator('[data-ecran="editeur"]').isVisible()) {
    await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
  }
  await page.locator('.accueil-dossiers').waitFor();
}

/** The guide from the home screen's welcome panel. */
async function openGuideAtHome(page: Page): Promise<void> {
  await goHome(page);
  if (!(await page.locator('[data-ecran="bienvenue"]').isVisible())) {
    await page.getByRole('button', { name: 'Découvrir' }).click();
  }
  await page.locator('[data-ecran="bienvenue"]').getByRole('button', { name: 'Guide d’utilisation' }).click();
  await guide(page).waitFor();
}

async function startTourFromGuide(page: Page, title: string): Promise<void> {
  await guide(page).locator('.guide-sommaire').getByRole('button', { name: title, exact: true }).click();
  await guide(page).getByRole('button', { name: 'Un exemple, pas à pas' }).click();
  await guide(page).waitFor({ state: 'detached' });
  await bubble(page).waitFor();
}

async function step(page: Page): Promise<string | null> {
  return bubble(page).getAttribute('data-etape');
}

async function waitForStep(page: Page, key: string): Promise<void> {
  await page.waitForFunction((k) => document.querySelector('.visite-bulle')?.getAttribute('data-etape') === k, key);
}

/** The frame stands 6 pixels outside the target on every side. */
async function expectFramed(page: Page, element: Locator): Promise<void> {
  await page.waitForFunction(() => document.querySelector('.visite-cadre') !== null);
  // The target may still be sliding in (the member sheet's entrance): wait for the frame to follow it.
  await expect
    .poll(
      async () => {
        const [a, b] = [await frame(page).boundingBox(), await element.boundingBox()];
        if (!a || !b) return Infinity;
        return Math.max(
          Math.abs(a.x - (b.x - 6)),
          Math.abs(a.y - (b.y - 6)),
          Math.abs(a.width - (b.width + 12)),
          Math.abs(a.height - (b.height + 12)),
        );
      },
      { timeout: 5000 },
    )
    .toBeLessThan(1.5);
}

describe('the example', () => {
  let context: BrowserContext;
  let page: Page;
  beforeAll(async () => {
    ({ context, page } = await openApp(chromium.browser, {
      storage: TERMS_STORAGE,
      viewport: { width: 1700, height: 1000 },
    }));
    await setUpVault(page, undefined, false);
    await page.getByRole('button', { name: 'Voir un exemple' }).click();
    await page.locator('[data-ecran="editeur"]').waitFor();
  });
  afterAll(async () => {
    await context.close();
  });

  type Boite = { quoi: string; x: number; y: number; width: number; height: number };

  /** The couple labels and the symbols as drawn, once the canvas holds still. */
  async function boites(): Promise<{ libelles: Boite[]; symboles: Boite[] }> {
    const lire = () =>
      page.evaluate(() => {
        const boite = (quoi: string, el: Element) => {
          const r = el.getBoundingClientRect();
          return { quoi, x: r.x, y: r.y, width: r.width, height: r.height };
        };
        return {
          libelles: [...document.querySelectorAll('.vue-relation-libelle')].map((el) =>
            boite(el.textContent ?? '', el),
          ),
          symboles: [...document.querySelectorAll('.react-flow__node')]
            .filter((n) => n.querySelector('.vue-personne-symbole'))
            .map((n) => boite(n.getAttribute('data-id') ?? '', n.querySelector('.vue-personne-symbole')!)),
        };
      });
    let avant = JSON.stringify(await lire());
    for (;;) {
      await page.waitForTimeout(300);
      const apres = JSON.stringify(await lire());
      if (apres === avant) return JSON.parse(apres) as { libelles: Boite[]; symboles: Boite[] };
      avant = apres;
    }
  }

  const chevauche = (a: Boite, b: Boite) =>
    a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

  it.each(['fr', 'en'] as const)('draws no couple label over a symbol or another label (%s)', async (langue) => {
    if (langue === 'en') {
      await page.evaluate(() => localStorage.setItem('genogramme-langue', 'en'));
      await page.reload();
      await page.getByRole('textbox', { name: 'Password' }).fill(PASSWORD);
      await page.getByRole('button', { name: 'Unlock' }).click();
      await page.locator('.carte-ouvrir').first().click();
      await page.locator('[data-ecran="editeur"]').waitFor();
    }
    await page.locator('.vue-relation-libelle').first().waitFor();
    const { libelles, symboles } = await boites();
    const collisions: string[] = [];
    libelles.forEach((libelle, i) => {
      for (const autre of [...libelles.slice(i + 1), ...symboles]) {
        if (chevauche(libelle, autre)) collisions.push(`${libelle.quoi} / ${autre.quoi}`);
      }
    });
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.screenshot({ path: join(SCREENSHOTS, `exemple-${langue}.png`) });
    expect(collisions).toEqual([]);
    // A label of one part stands on one line.
    expect(libelles.map((l) => l.quoi)).toContain(langue === 'fr' ? 'u.l. 1987-01-01' : 'LT 1987-01-01');
  });
});

describe('help panel', () => {
  let context: BrowserContext;
  let page: Page;
  beforeAll(async () => {
    ({ context, page } = await freshApp());
    await page.getByRole('button', { name: 'Voir un exemple' }).click();
    await page.locator('[data-ecran="editeur"]').waitFor();
  });
  afterAll(async () => {
    await context.close();
  });

  it('lists ten first steps, four gestures and five things to know, with their emphasis, and the whole legend', async () => {
    await page.getByRole('button', { name: 'Aide et légende' }).click();
    await help(page).waitFor();
    expect(await help(page).locator('h2').textContent()).toBe('💡 Aide & repères');
    const items = (part: string) => help(page).locator(`[data-aide="${part}"] li`);
    expect(await help(page).locator('[data-aide="prise"] ol > li').count()).toBe(10);
    expect(await items('gestes').count()).toBe(4);
    expect(await items('savoir').count()).toBe(5);
    // The marks are read, not shown.
    expect(await help(page).locator('[data-aide="prise"] strong').count()).toBeGreaterThan(0);
    expect(await help(page).locator('.aide-corps').textContent()).not.toContain('*');

    const legend = help(page).locator('.aide-legende li');
    const entries = await legend.evaluateAll((lis) =>
      lis.map((li) => ({
        cle: li.getAttribute('data-cle'),
        height: li.querySelector('svg')!.getAttribute('height'),
        label: li.textContent,
      })),
    );
    // Every entry, not only those the example uses: the ones it has no use for are there too.
    expect(entries.map((e) => e.cle)).toEqual(expect.arrayContaining(['homme', 'femme', 'patient', 'consanguine']));
    expect(entries.length).toBeGreaterThan(30);
    expect(entries.every((e) => e.height === '26' && e.label !== '')).toBe(true);
  });

  it('closes with Escape, giving the focus back to its button, and with a press on the backdrop', async () => {
    const button = page.getByRole('button', { name: 'Aide et légende' });
    if (!(await help(page).isVisible())) await button.click();
    await help(page).waitFor();
    expect(
      await page.evaluate(() => document.querySelector('[data-ecran="aide"]')!.contains(document.activeElement)),
    ).toBe(true);
    await page.keyboard.press('Escape');
    await help(page).waitFor({ state: 'detached' });
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Aide et légende');

    await button.click();
    await help(page).waitFor();
    await page.mouse.click(5, 790);
    await help(page).waitFor({ state: 'detached' });
    // The editor is untouched behind it.
    expect(await page.locator('[data-ecran="editeur"]').isVisible()).toBe(true);
  });

  it('leads to the guide, which closes the help', async () => {
    await page.getByRole('button', { name: 'Aide et légende' }).click();
    await help(page).getByRole('button', { name: 'Guide d’utilisation' }).click();
    await guide(page).waitFor();
    expect(await help(page).count()).toBe(0);
    // Inside a record the guide offers no example: one is already open.
    expect(await guide(page).getByRole('button', { name: 'Voir un exemple' }).count()).toBe(0);
    await guide(page).getByRole('button', { name: 'Fermer le guide' }).click();
    await guide(page).waitFor({ state: 'detached' });
  });
});

describe('user guide', () => {
  let context: BrowserContext;
  let page: Page;
  beforeAll(async () => {
    ({ context, page } = await freshApp());
  });
  afterAll(async () => {
    await context.close();
  });

  const content = () => guide(page).locator('.guide-contenu');
  const footer = () => guide(page).locator('.guide-pied');
  const footerButtons = () => footer().locator('button').allTextContents();

  it('opens on the introduction; a chapter card leads to its first section, and Précédent back to the introduction', async () => {
    await openGuideAtHome(page);
    expect(await content().getAttribute('data-section')).toBe('intro');
    expect(await content().textContent()).toContain('Tout reste sur cet appareil');
    expect(await footerButtons()).toEqual(['Voir un exemple', 'Commencer']);

    await content()
      .getByRole('button', { name: /Fonctions de base/ })
      .click();
    expect(await content().getAttribute('data-section')).toBe('base.dossier');
    expect(await content().locator('.guide-position').textContent()).toBe('Section 1 sur 12');
    expect(await content().locator('h3').textContent()).toBe('Créer un dossier');
    expect(await guide(page).locator('[aria-current="true"]').textContent()).toBe('Créer un dossier');
    expect(await footerButtons()).toEqual(['Voir un exemple', 'Précédent', 'Suivant']);

    await footer().getByRole('button', { name: 'Suivant' }).click();
    expect(await content().locator('.guide-position').textContent()).toBe('Section 2 sur 12');
    await footer().getByRole('button', { name: 'Précédent' }).click();
    await footer().getByRole('button', { name: 'Précédent' }).click();
    expect(await content().getAttribute('data-section')).toBe('intro');
  });

  it('goes across chapters in order, shows no tip where there is none, and ends with Commencer', async () => {
    await guide(page).locator('.guide-sommaire').getByRole('button', { name: 'Restaurer une sauvegarde' }).click();
    expect(await content().locator('.guide-position').textContent()).toBe('Section 6 sur 12');
    expect(await content().locator('.guide-astuce').count()).toBe(0);
    await footer().getByRole('button', { name: 'Suivant' }).click();
    expect(await content().locator('h3').textContent()).toBe('Anonymiser');
    expect(await content().locator('.guide-astuce strong').textContent()).toBe('À savoir');

    await guide(page).locator('.guide-sommaire').getByRole('button', { name: 'Au clavier' }).click();
    await footer().getByRole('button', { name: 'Suivant' }).click();
    expect(await content().locator('.guide-position').textContent()).toBe('Section 12 sur 12');
    expect(await footerButtons()).toEqual(['Voir un exemple', 'Précédent', 'Commencer']);
    // The pressed Suivant is gone: the focus stays in the guide, on Commencer.
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Commencer');
    await footer().getByRole('button', { name: 'Commencer' }).click();
    await guide(page).waitFor({ state: 'detached' });
  });

  it('folds a chapter in the contents, and choosing one of its sections elsewhere opens it again', async () => {
    await openGuideAtHome(page);
    const toggle = guide(page).locator('.guide-sommaire').getByRole('button', { name: 'Fonctions avancées' });
    expect(await toggle.getAttribute('aria-expanded')).toBe('true');
    await toggle.click();
    expect(await toggle.getAttribute('aria-expanded')).toBe('false');
    expect(await guide(page).getByRole('button', { name: 'Anonymiser' }).count()).toBe(0);
    // Suivant from the last basic section lands in the folded chapter, which opens.
    await guide(page).locator('.guide-sommaire').getByRole('button', { name: 'Restaurer une sauvegarde' }).click();
    await footer().getByRole('button', { name: 'Suivant' }).click();
    expect(await toggle.getAttribute('aria-expanded')).toBe('true');
    expect(await guide(page).locator('[aria-current="true"]').textContent()).toBe('Anonymiser');
    await page.keyboard.press('Escape');
    await guide(page).waitFor({ state: 'detached' });
  });
});

describe('guided tour', () => {
  let context: BrowserContext;
  let page: Page;
  beforeAll(async () => {
    ({ context, page } = await freshApp());
  });
  afterAll(async () => {
    await context.close();
  });

  it('starts from the welcome panel on the example: the person in the middle, then the partner button', async () => {
    await goHome(page);
    if (!(await page.locator('[data-ecran="bienvenue"]').isVisible())) {
      await page.getByRole('button', { name: 'Découvrir' }).click();
    }
    await page.getByRole('button', { name: 'Un exemple, pas à pas' }).click();
    await page.locator('[data-ecran="editeur"]').waitFor();
    expect(await step(page)).toBe('base.proches.choisir');
    expect(await bubble(page).locator('.visite-texte').textContent()).toContain('on ajoute un PROCHE');
    await expectFramed(page, target(page, 'canevas-patient'));
    await target(page, 'canevas-patient').click();
    await waitForStep(page, 'base.proches.conjoint');
    await expectFramed(page, target(page, 'halo-conjoint'));
    await bubble(page).getByRole('button', { name: 'Quitter la visite' }).click();
    await bubble(page).waitFor({ state: 'detached' });
  });

  it('plays the layers tour on the example: waits for the Layers button, then points at the panel', async () => {
    await openGuideAtHome(page);
    await startTourFromGuide(page, 'Calques');
    await page.locator('[data-ecran="editeur"]').waitFor();
    expect(await page.locator('.editeur-titre').textContent()).toBe('Camille Exemple');
    expect(await step(page)).toBe('avance.calques.ouvrir');
    expect(await bubble(page).locator('.visite-position').textContent()).toBe('Étape 1 sur 2');
    await expectFramed(page, target(page, 'bouton-calques'));
    // An action step has no button to move on, and a click elsewhere does not move it.
    expect(await bubble(page).getByRole('button').allTextContents()).toEqual(['Quitter la visite']);
    await page.locator('[data-visite="bouton-analyse"]').click();
    await page.locator('[data-visite="volet-analyse"]').waitFor();
    expect(await step(page)).toBe('avance.calques.ouvrir');

    await target(page, 'bouton-calques').click();
    await waitForStep(page, 'avance.calques.replier');
    await expectFramed(page, target(page, 'volet-calques'));
    expect(await bubble(page).textContent()).toContain('Visite terminée');
    await bubble(page).getByRole('button', { name: 'Commencer' }).click();
    await bubble(page).waitFor({ state: 'detached' });
    expect(await frame(page).count()).toBe(0);
    // The example was made once, and only once.
    await goHome(page);
    expect(await page.locator('.carte:not(.carte-illisible)').count()).toBe(1);
  });

  it('shows where a step plays when its screen is not there, at the bottom of the window, and Escape leaves', async () => {
    // A record step played from the home screen.
    await openGuideAtHome(page);
    await startTourFromGuide(page, 'Analyse');
    await page.locator('[data-ecran="editeur"]').waitFor();
    await goHome(page);
    await expect
      .poll(() => bubble(page).locator('.visite-attente').textContent())
      .toBe('Cette étape se joue dans un dossier : ouvrez-en un pour continuer.');
    expect(await frame(page).count()).toBe(0);
    const box = (await bubble(page).boundingBox())!;
    expect(Math.round(800 - (box.y + box.height))).toBe(24);
    expect(Math.round(box.x + box.width / 2)).toBe(640);
    await page.keyboard.press('Escape');
    await bubble(page).waitFor({ state: 'detached' });

    // A home-screen step while a record is open.
    await openGuideAtHome(page);
    await startTourFromGuide(page, 'Restaurer une sauvegarde');
    await expectFramed(page, target(page, 'accueil-restaurer'));
    await page.locator('.carte-ouvrir').first().click();
    await page.locator('[data-ecran="editeur"]').waitFor();
    await expect
      .poll(() => bubble(page).locator('.visite-attente').textContent())
      .toBe('Cette étape se joue sur l’accueil : revenez-y par « ← Dossiers ».');
    await page.keyboard.press('Escape');
    await bubble(page).waitFor({ state: 'detached' });
  });

  it('is left by Escape or its quit button while a dialog is open, and the dialog stays', async () => {
    await openGuideAtHome(page);
    await startTourFromGuide(page, 'Imprimer et sauvegarder');
    await target(page, 'menu-actions').click();
    await waitForStep(page, 'base.rendre.imprimer');
    await target(page, 'menu-imprimer').click();
    await waitForStep(page, 'base.rendre.feuille');
    const preview = page.locator('[data-visite="apercu-impression"]');
    await expectFramed(page, preview);
    // The preview's focus trap takes Escape for itself; the tour hears it first.
    await page.keyboard.press('Escape');
    await bubble(page).waitFor({ state: 'detached' });
    expect(await preview.isVisible()).toBe(true);
    await page.keyboard.press('Escape');
    await preview.waitFor({ state: 'detached' });

    // A tour whose target never appears, over the help dialog: its quit button still answers.
    await goHome(page);
    await openGuideAtHome(page);
    await startTourFromGuide(page, 'Qualifier les liens');
    await page.getByRole('button', { name: 'Aide et légende' }).click();
    await help(page).waitFor();
    expect(await step(page)).toBe('base.liens.choisir');
    await bubble(page).getByRole('button', { name: 'Quitter la visite' }).click();
    await bubble(page).waitFor({ state: 'detached' });
    expect(await help(page).isVisible()).toBe(true);
    await page.keyboard.press('Escape');
    await help(page).waitFor({ state: 'detached' });
  });

  it('is left by Escape while a link waits for its second person, and the link still waits', async () => {
    await openGuideAtHome(page);
    await startTourFromGuide(page, 'Qualifier les liens');
    await target(page, 'canevas-patient').click();
    await waitForStep(page, 'base.liens.ouvrir');
    await target(page, 'halo-lien').click();
    await waitForStep(page, 'base.liens.qualite');
    await target(page, 'menu-lien').getByRole('menuitem', { name: 'Proche', exact: true }).click();
    const banner = page.locator('.bandeau-liaison');
    await banner.waitFor();
    // Linking mode catches Escape before the page; the tour comes before it.
    await page.keyboard.press('Escape');
    await bubble(page).waitFor({ state: 'detached' });
    expect(await banner.isVisible()).toBe(true);
    await page.keyboard.press('Escape');
    await banner.waitFor({ state: 'detached' });
  });

  it('answers the first press on its quit button even when that press closes what it points at', async () => {
    await openGuideAtHome(page);
    await startTourFromGuide(page, 'Imprimer et sauvegarder');
    await target(page, 'menu-actions').click();
    await waitForStep(page, 'base.rendre.imprimer');
    await expectFramed(page, target(page, 'menu-imprimer'));
    // The press outside the actions menu closes it, and its item with it; a
    // person's press lasts a few frames before the button is let go.
    const quit = (await bubble(page).getByRole('button', { name: 'Quitter la visite' }).boundingBox())!;
    await page.mouse.move(quit.x + quit.width / 2, quit.y + quit.height / 2);
    await page.mouse.down();
    await page.evaluate(
      () =>
        new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(done)))),
    );
    await page.mouse.up();
    await bubble(page).waitFor({ state: 'detached', timeout: 2000 });
    expect(await target(page, 'menu-imprimer').count()).toBe(0);
  });

  it('starts a home-screen tour from the help inside a record: the record closes and the tour goes on at home', async () => {
    await goHome(page);
    await page.locator('.carte-ouvrir').first().click();
    await page.getByRole('button', { name: 'Aide et légende' }).click();
    await help(page).getByRole('button', { name: 'Guide d’utilisation' }).click();
    await startTourFromGuide(page, 'Protéger les données');
    await page.locator('.accueil-dossiers').waitFor();
    await expectFramed(page, target(page, 'accueil-reglages'));
    await target(page, 'accueil-reglages').click();
    await waitForStep(page, 'avance.proteger.verrouiller');
    await expectFramed(page, target(page, 'reglages-verrouillage'));
    await bubble(page).getByRole('button', { name: 'Commencer' }).click();
    await bubble(page).waitFor({ state: 'detached' });
    await target(page, 'accueil-reglages').click();
  });

  it.each([
    'Créer un dossier',
    'Ajouter les proches',
    'Remplir la fiche',
    'Qualifier les liens',
    'Imprimer et sauvegarder',
    'Anonymiser',
    'Événements de vie',
    'Calques',
    'Analyse',
    'Au clavier',
    'Protéger les données',
  ])('plays "%s" to its end, every target found on its screen', async (title) => {
    await openGuideAtHome(page);
    await startTourFromGuide(page, title);
    for (;;) {
      const key = (await step(page))!;
      await page.waitForFunction(() => document.querySelector('.visite-cadre') !== null, undefined, { timeout: 5000 });
      expect(await bubble(page).locator('.visite-attente').count(), key).toBe(0);
      const next = bubble(page).locator('.visite-actions .bouton-primaire');
      if ((await next.count()) > 0) {
        const last = (await next.textContent()) === 'Commencer';
        await next.click();
        if (last) break;
      } else {
        // As the user would: a click in the middle of what is highlighted.
        const box = (await frame(page).boundingBox())!;
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      }
      await page.waitForFunction((k) => document.querySelector('.visite-bulle')?.getAttribute('data-etape') !== k, key);
    }
    await bubble(page).waitFor({ state: 'detached' });
  });
});
