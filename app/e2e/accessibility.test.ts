// An automated accessibility audit (axe-core) of every screen and dialog,
// in the built application in Chromium. Each row of the table brings a fresh
// profile to one screen; no critical or serious finding may remain there.
import { createRequire } from 'node:module';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { chromiumDuFichier, openApp, TERMS_STORAGE } from './browser';
import { FAMILLE_CLAVIER, FAMILLE_CLAVIER_FOYER } from './famille-clavier';
import { PASSWORD, seedPatients, setUpVault } from './journeys';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
/**
 * Rules switched off everywhere, each with its reason. (None: a rule is
 * switched off only when its finding is not a fault of this application.)
 */
const REGLES_ETEINTES: Record<string, string> = {};

/**
 * Elements left out of one rule, each with its reason: colours the design
 * fixes, which are reported rather than changed here.
 */
const EXCLUSIONS: { regle: string; selecteur: string; raison: string }[] = [
  {
    regle: 'color-contrast',
    selecteur: '.fiche-supprimer',
    raison: "the sheets' delete button is drawn in the danger colour #c46b6b on white (3.7:1)",
  },
  {
    regle: 'color-contrast',
    selecteur: '.fiche-sous-titre',
    raison: "the relation sheet's subtitle is in the accent colour #5b8db8 (3.4:1 on the sheet)",
  },
  {
    regle: 'color-contrast',
    selecteur: '.portail-avertissement > h2',
    raison: 'the set-up warning heading is in the danger colour #c46b6b on #fff5f5 (3.5:1)',
  },
  {
    regle: 'color-contrast',
    selecteur: '.halo-pilule > span',
    raison: 'the quick-add pills are white on the accent colour #5b8db8 (3.5:1)',
  },
  {
    regle: 'color-contrast',
    selecteur: '.volet-foyer-retirer',
    raison: "the household panel's remove buttons are in the danger colour #c46b6b on white (3.7:1)",
  },
  {
    regle: 'color-contrast',
    selecteur: '.volet-foyer-dissoudre',
    raison: "the household panel's dissolve button is white on the danger colour #c46b6b (3.7:1)",
  },
  {
    regle: 'label-content-name-mismatch',
    selecteur: '.carte-ouvrir',
    raison:
      'a record card is named "Ouvrir le dossier de {nom}", which holds the visible name; the age beneath is not part of it',
  },
];

interface Constat {
  id: string;
  impact: string | null;
  cibles: string[];
}

let page: Page;

const chromium = chromiumDuFichier();

async function demarrer(storage: Record<string, string> = TERMS_STORAGE): Promise<void> {
  ({ page } = await openApp(chromium.browser, { storage, viewport: { width: 1280, height: 800 } }));
  page.on('dialog', (dialog) => void dialog.accept());
}

/** The family's record open in the editor, nothing selected. */
async function editeur(famille: object = FAMILLE_CLAVIER): Promise<void> {
  await demarrer();
  await seedPatients(page, [famille]);
  await setUpVault(page, PASSWORD, false);
  await page.getByRole('button', { name: 'Ouvrir le dossier de Léa Roux' }).click();
  await page.locator('.react-flow__node[data-id="patient"] .vue-personne-nom').waitFor();
}

async function personneChoisie(): Promise<void> {
  await editeur();
  await page.locator('.react-flow__node[data-id="patient"] .vue-personne-symbole').click();
  await page.locator('.halo-pilule').first().waitFor();
}

async function actions(action?: string): Promise<void> {
  await editeur();
  await page.locator('[data-visite="menu-actions"]').click();
  await page.getByRole('menu').waitFor();
  if (action) await page.locator(`[role="menu"] [data-action="${action}"]`).click();
}

/** Screen → how a fresh profile gets there. */
const ECRANS: [string, () => Promise<void>][] = [
  [
    'terms of use',
    async () => {
      await demarrer({});
      await page.locator('[data-ecran="cgv"]').waitFor();
    },
  ],
  [
    'vault set-up',
    async () => {
      await demarrer();
      await page.locator('[data-ecran="coffre"]').waitFor();
    },
  ],
  [
    'recovery-code dialog',
    async () => {
      await demarrer();
      await page.getByLabel('Mot de passe (8 caractères minimum)').fill(PASSWORD);
      await page.getByLabel('Confirmez le mot de passe').fill(PASSWORD);
      await page.getByRole('button', { name: 'Chiffrer mes dossiers et continuer' }).click();
      await page.locator('[data-ecran="code-recuperation"] .code-boite').waitFor();
    },
  ],
  [
    'unlock',
    async () => {
      await demarrer();
      await setUpVault(page, PASSWORD, false);
      await page.reload();
      await page.locator('[data-ecran="verrou"]').waitFor();
    },
  ],
  [
    'home',
    async () => {
      await demarrer();
      await seedPatients(page, [FAMILLE_CLAVIER]);
      await setUpVault(page, PASSWORD, false);
      await page.getByRole('button', { name: 'Ouvrir le dossier de Léa Roux' }).waitFor();
    },
  ],
  [
    'new-record form',
    async () => {
      await demarrer();
      await setUpVault(page, PASSWORD, false);
      await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
      await page.getByRole('button', { name: 'Créer le dossier' }).waitFor();
    },
  ],
  ['editor with a person selected', personneChoisie],
  [
    'quick-add menu open',
    async () => {
      await personneChoisie();
      await page.locator('.halo-pilule', { hasText: 'Parents / fratrie' }).click();
      await page.getByRole('menuitem').first().waitFor();
    },
  ],
  [
    'member sheet',
    async () => {
      await personneChoisie();
      await page.locator('[data-visite="halo-fiche"]').click();
      await page.getByRole('complementary', { name: 'Fiche du membre' }).waitFor();
    },
  ],
  [
    'relation sheet',
    async () => {
      await editeur();
      const ligne = page.locator('.react-flow__edge[data-id="edge-jp"] .react-flow__edge-interaction');
      const boite = (await ligne.boundingBox())!;
      await page.mouse.click(boite.x + boite.width / 2, boite.y + boite.height / 2);
      await page.locator('.fiche').waitFor();
    },
  ],
  [
    'layers panel',
    async () => {
      await editeur();
      await page.locator('[data-visite="bouton-calques"]').click();
      await page.locator('[data-visite="volet-calques"]').waitFor();
    },
  ],
  ['actions menu', () => actions()],
  [
    'events list',
    async () => {
      await actions('evenementsDossier');
      await page.locator('[data-ecran="recap-evenements"]').waitFor();
    },
  ],
  [
    'print preview',
    async () => {
      await actions('imprimer');
      await page.locator('[data-visite="apercu-impression"] .apercu-dessin svg').waitFor();
    },
  ],
  [
    'duplicate dialog',
    async () => {
      await actions('dupliquer');
      await page.locator('[data-ecran="duplication"]').waitFor();
    },
  ],
  [
    'settings panel',
    async () => {
      await demarrer();
      await setUpVault(page, PASSWORD, false);
      await page.locator('[data-visite="accueil-reglages"]').click();
      await page.locator('[data-ecran="reglages"]').waitFor();
    },
  ],
  [
    'backup status popover',
    async () => {
      await editeur();
      await page.locator('.pastille-bouton').click();
      await page.locator('.pastille-popover').waitFor();
    },
  ],
  [
    'analysis panel with a category shown',
    async () => {
      await editeur();
      await page.locator('[data-visite="bouton-analyse"]').click();
      await page.locator('[data-visite="volet-analyse"] [aria-pressed]').first().click();
      await page.locator('[data-visite="volet-analyse"] [aria-pressed="true"]').waitFor();
    },
  ],
  [
    'search results',
    async () => {
      await editeur();
      await page.getByRole('combobox', { name: 'Rechercher une personne' }).fill('a');
      await page.locator('#search-listbox').waitFor();
    },
  ],
  [
    'household panel',
    async () => {
      await editeur(FAMILLE_CLAVIER_FOYER);
      await page.locator('.vue-foyer-nom', { hasText: 'Roux' }).click();
      await page.getByRole('complementary', { name: 'Gestion du foyer' }).waitFor();
    },
  ],
  [
    'help panel',
    async () => {
      await editeur();
      await page.getByRole('button', { name: 'Aide et légende' }).click();
      await page.locator('[data-ecran="aide"] .aide-legende li').first().waitFor();
    },
  ],
  [
    'user guide, introduction',
    async () => {
      await editeur();
      await page.getByRole('button', { name: 'Aide et légende' }).click();
      await page.locator('[data-ecran="aide"]').getByRole('button', { name: 'Guide d’utilisation' }).click();
      await page.locator('[data-ecran="guide"] .guide-cartes').waitFor();
    },
  ],
  [
    'user guide, a section',
    async () => {
      await editeur();
      await page.getByRole('button', { name: 'Aide et légende' }).click();
      await page.locator('[data-ecran="aide"]').getByRole('button', { name: 'Guide d’utilisation' }).click();
      await page.locator('[data-ecran="guide"]').getByRole('button', { name: 'Remplir la fiche' }).click();
      await page.locator('[data-ecran="guide"] .guide-astuce').waitFor();
    },
  ],
  [
    'guided tour bubble',
    async () => {
      await editeur();
      await page.getByRole('button', { name: 'Aide et légende' }).click();
      await page.locator('[data-ecran="aide"]').getByRole('button', { name: 'Guide d’utilisation' }).click();
      await page.locator('[data-ecran="guide"]').getByRole('button', { name: 'Calques' }).click();
      await page.locator('[data-ecran="guide"]').getByRole('button', { name: 'Un exemple, pas à pas' }).click();
      await page.locator('.visite-cadre').waitFor();
    },
  ],
];

async function audit(): Promise<Constat[]> {
  await page.addScriptTag({ path: AXE });
  const constats = await page.evaluate(
    async ({ eteintes, exclusions }) => {
      const axe = (window as unknown as { axe: typeof import('axe-core') }).axe;
      const resultat = await axe.run(document, {
        resultTypes: ['violations'],
        rules: Object.fromEntries(eteintes.map((id) => [id, { enabled: false }])),
      });
      return resultat.violations.map((v) => ({
        id: v.id,
        impact: v.impact ?? null,
        cibles: v.nodes
          .filter((n) => {
            const el = document.querySelector(String(n.target[0]));
            return !exclusions.some((e) => e.regle === v.id && el?.matches(e.selecteur));
          })
          .map((n) => `${n.target.join(' ')}: ${[...n.any, ...n.all, ...n.none].map((c) => c.message).join(' ')}`),
      }));
    },
    { eteintes: Object.keys(REGLES_ETEINTES), exclusions: EXCLUSIONS },
  );
  return constats.filter((c) => c.cibles.length > 0);
}

describe('accessibility audit', () => {
  it.each(ECRANS)('%s: no critical or serious finding', async (_, amener) => {
    await amener();
    const graves = (await audit()).filter((c) => c.impact === 'critical' || c.impact === 'serious');
    expect(graves).toEqual([]);
  });
});
