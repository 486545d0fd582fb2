// The print preview of an open record, opened from the actions menu, on the
// development server where the editor is reachable as `window.editeurEssai`:
// the sheet it shows, what it leaves out, and what reaches paper (Chromium's
// own PDF of the page).
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { chromiumDuFichier } from './browser';
import { ouvrirCarte, ouvrirPageDev } from './dossier-ouvert';
import { PASSWORD, seedPatients, setUpVault } from './journeys';
import { lien, union } from './fixtures';

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');

const personne = (
  id: string,
  firstName: string,
  lastName: string,
  gender: string,
  extra: { patient?: boolean; clinical?: string[]; household?: string; deceased?: boolean } = {},
) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: {
    metadata: {
      identity: {
        firstName,
        lastName,
        gender,
        birthDate: '1970',
        clinical: extra.clinical ?? [],
        isDeceased: extra.deceased ?? false,
      },
      isPatient: extra.patient ?? false,
      household: extra.household ?? '',
    },
  },
});

// Léa (the index patient, with an addiction mark) and her partner Julie, whose
// parents hold to the genogram through her alone (a branch that folds). Léa's
// parents live in one household; her brother's and his partner's names mix
// scripts, an emoji and a control character.
const NOM_RTL = 'مريم';
const NOM_EMOJI = 'Zoé 🌻';
const NOM_CONTROLE = 'Ana\u0007bel';
const FAMILLE = {
  id: 'patient-1765000000000-apercu',
  firstName: 'Léa',
  lastName: 'Roux',
  birthDate: '1980',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 30,
  nodes: [
    personne('node-paul', 'Paul', 'Roux', 'homme', { household: 'Maison Roux' }),
    personne('node-jeanne', 'Jeanne', 'Morel', 'femme', { household: 'Maison Roux', deceased: true }),
    union('union-1'),
    personne('patient', 'Léa', 'Roux', 'femme', { patient: true, clinical: ['addiction'] }),
    personne('node-hugo', NOM_EMOJI, NOM_RTL, 'homme'),
    personne('node-ana', NOM_CONTROLE, 'Vidal', 'femme'),
    union('union-h'),
    personne('node-julie', 'Julie', 'Brun', 'femme'),
    union('union-2'),
    personne('node-louis', 'Louis', 'Brun', 'homme'),
    personne('node-rose', 'Rose', 'Brun', 'femme'),
    union('union-3'),
  ],
  edges: [
    lien('edge-1', 'node-paul', 'right', 'union-1', 'union-left', { structuralType: 'mariage' }),
    lien('edge-2', 'node-jeanne', 'left', 'union-1', 'union-right', { structuralType: 'mariage' }),
    lien('edge-3', 'union-1', 'union-children', 'patient', 'top', { structuralType: 'filiation' }),
    lien('edge-4', 'union-1', 'union-children', 'node-hugo', 'top', { structuralType: 'filiation' }),
    lien('edge-5', 'node-hugo', 'right', 'union-h', 'union-left', { structuralType: 'union-libre' }),
    lien('edge-6', 'node-ana', 'left', 'union-h', 'union-right', { structuralType: 'union-libre' }),
    lien('edge-7', 'patient', 'right', 'union-2', 'union-left', { structuralType: 'mariage' }),
    lien('edge-8', 'node-julie', 'left', 'union-2', 'union-right', { structuralType: 'mariage' }),
    lien('edge-9', 'node-louis', 'right', 'union-3', 'union-left', { structuralType: 'mariage' }),
    lien('edge-10', 'node-rose', 'left', 'union-3', 'union-right', { structuralType: 'mariage' }),
    lien('edge-11', 'union-3', 'union-children', 'node-julie', 'top', { structuralType: 'filiation' }),
    lien('edge-12', 'node-hugo', 'right', 'patient', 'left', {
      structuralType: 'normal',
      emotionalType: 'conflictuelle',
    }),
  ],
};
const VIDE = { ...FAMILLE, id: 'patient-1765000000001-vide01', firstName: '', lastName: '', nodes: [], edges: [] };

let page: Page;
let erreursConsole: string[];

const chromium = chromiumDuFichier();

/** A fresh profile in `langue` holding the two records, the vault set up, `dossier` open. */
async function ouvrir(dossier: typeof FAMILLE, langue: 'fr' | 'en' = 'fr'): Promise<void> {
  ({ page, erreurs: erreursConsole } = await ouvrirPageDev(chromium.browser, {
    langue,
    viewport: { width: 1280, height: 900 },
  }));
  await seedPatients(page, [FAMILLE, VIDE]);
  if (langue === 'fr') await setUpVault(page, PASSWORD, false);
  else await setUpVaultEn(page);
  await ouvrirCarte(page, dossier.id);
}

async function setUpVaultEn(p: Page): Promise<void> {
  await p.locator('[data-ecran="coffre"]').waitFor();
  await p.getByLabel('Password (at least 8 characters)').fill(PASSWORD);
  await p.getByLabel('Confirm the password').fill(PASSWORD);
  const box = p.locator('[data-ecran="coffre"]').getByRole('checkbox');
  if (await box.isChecked()) await box.click();
  await p.getByRole('button', { name: 'Encrypt my records and continue' }).click();
  await p.locator('[data-ecran="accueil"]').waitFor();
}

const apercu = () => page.locator('[data-visite="apercu-impression"]');
/** Through the actions menu, as the user does. */
const ouvrirApercu = async () => {
  await page.locator('[data-visite="menu-actions"]').click();
  await page.locator('[data-action="imprimer"]').click();
  await apercu().waitFor();
};
/** The names written in the drawing. */
const textesDessin = () => apercu().locator('.apercu-dessin svg text').allTextContents();

describe('the sheet', () => {
  it('shows the header, the date, the drawing with every name, the legend and the count', async () => {
    await ouvrir(FAMILLE);
    await ouvrirApercu();
    await expect.poll(() => apercu().locator('.apercu-dessin svg').count()).toBe(1);

    expect(await apercu().getByRole('dialog').getAttribute('aria-labelledby')).toBeTruthy();
    expect(await apercu().locator('.apercu-barre h2').textContent()).toBe('Aperçu avant impression');
    expect(await apercu().locator('.apercu-entete').textContent()).toBe('Ziridarivo — Léa Roux');
    // Two-digit day, full month name and year, in the interface's language.
    expect(await apercu().locator('.apercu-date').textContent()).toMatch(
      /^Établi le \d{2} (janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre) \d{4}$/,
    );
    expect(await apercu().locator('.apercu-mention').count()).toBe(0);
    expect(await apercu().locator('.apercu-pied').textContent()).toBe(
      'Document généré localement — aucune donnée transmise. 8 personnes.',
    );

    const textes = (await textesDessin()).join('\n');
    for (const nom of ['Léa', 'Julie', 'Louis', 'Rose', 'Zoé 🌻', NOM_RTL, 'Maison Roux'])
      expect(textes).toContain(nom);
    // The control character is not drawn; the letters around it are.
    expect(textes).not.toContain('\u0007');
    expect(textes).toMatch(/Ana.?bel/u);

    const legende = apercu().locator('.apercu-legende li');
    const cles = await legende.evaluateAll((items) => items.map((li) => li.getAttribute('data-cle')));
    // What the family uses, in legend order.
    expect(cles).toEqual([
      'homme',
      'femme',
      'patient',
      'deces',
      'addiction',
      'union-filiation',
      'union-libre',
      'foyer',
      'conflictuelle',
    ]);
    expect(await apercu().locator('.apercu-legende h2').textContent()).toBe('Légende');
    // Every swatch is 26 high, and 30 wide unless its entry says otherwise.
    const tailles = await legende
      .locator('svg')
      .evaluateAll((svgs) => svgs.map((s) => [s.getAttribute('width'), s.getAttribute('height')]));
    expect(new Set(tailles.map(([, h]) => h))).toEqual(new Set(['26']));
    expect(tailles.map(([w]) => w)).toContain('30');
    expect(await legende.first().locator('span').textContent()).not.toBe('');
    // The development server's own socket, refused on purpose, is no fault of the page.
    expect(erreursConsole.filter((texte) => !/WebSocket|\[vite\]/.test(texte))).toEqual([]);
  });

  it('gives the drawing names of its own: the canvas behind holds the same clip paths', async () => {
    await ouvrir(FAMILLE);
    await ouvrirApercu();
    await apercu().locator('.apercu-dessin svg').waitFor();
    const ids = await page.evaluate(() => {
      const tous = [...document.querySelectorAll('[id]')].map((e) => e.id);
      const doubles = tous.filter((id, i) => tous.indexOf(id) !== i);
      // Every reference of the drawing resolves to an element of the drawing.
      const dessin = document.querySelector('.apercu-dessin svg')!;
      const references = [...dessin.querySelectorAll('*')].flatMap((e) =>
        [...e.attributes].flatMap((a) => [...a.value.matchAll(/url\(#([^)]+)\)/g)].map((m) => m[1]!)),
      );
      return {
        doubles,
        references: references.length,
        dehors: references.filter((id) => !dessin.contains(document.getElementById(id))),
      };
    });
    expect(ids.doubles).toEqual([]);
    expect(ids.references).toBeGreaterThan(0);
    expect(ids.dehors).toEqual([]);
  });

  it('keeps the focus inside, closes on Escape and on its close button, and gives the focus back to the menu', async () => {
    await ouvrir(FAMILLE);
    for (const fermer of [
      () => page.keyboard.press('Escape'),
      () => apercu().getByRole('button', { name: 'Fermer' }).click(),
    ]) {
      await ouvrirApercu();
      // The focus is kept inside.
      for (let i = 0; i < 4; i += 1) await page.keyboard.press('Tab');
      expect(await page.evaluate(() => document.activeElement?.closest('.apercu-impression') !== null)).toBe(true);
      await fermer();
      await apercu().waitFor({ state: 'detached' });
      expect(await page.evaluate(() => window.editeurEssai!.controleur.getSnapshot().apercuOuvert)).toBe(false);
      expect(await page.evaluate(() => document.activeElement?.getAttribute('data-visite'))).toBe('menu-actions');
    }
  });

  it('takes the Escape that closes it: the person selected on the canvas stays selected', async () => {
    await ouvrir(FAMILLE);
    await page.evaluate(() => window.editeurEssai!.controleur.surClicNoeud('node-julie'));
    await ouvrirApercu();
    await page.keyboard.press('Escape');
    await apercu().waitFor({ state: 'detached' });
    expect(await page.evaluate(() => window.editeurEssai!.controleur.getSnapshot().personne)).toBe('node-julie');
  });

  it('keeps the genogram behind it as it is: the undo key changes nothing while it is open', async () => {
    await ouvrir(FAMILLE);
    await page.evaluate(() => window.editeurEssai!.controleur.operations.actions.reorganiser());
    const historique = () =>
      page.evaluate(() => {
        const { canUndo, canRedo } = window.editeurEssai!.controleur.getSnapshot();
        return { canUndo, canRedo };
      });
    expect(await historique()).toEqual({ canUndo: true, canRedo: false });
    await ouvrirApercu();
    await page.keyboard.press('Control+z');
    expect(await historique()).toEqual({ canUndo: true, canRedo: false });
    await page.keyboard.press('Escape');
    await apercu().waitFor({ state: 'detached' });
    await page.keyboard.press('Control+z');
    await expect.poll(historique).toEqual({ canUndo: false, canRedo: true });
  });

  it('carries the anonymity notice in italics under an anonymity mode', async () => {
    await ouvrir(FAMILLE);
    await page.locator('[data-visite="menu-actions"]').click();
    await page.locator('[data-action="anonymat-initiales"]').click();
    await ouvrirApercu();
    expect(await apercu().locator('.apercu-mention em').textContent()).toBe(
      'Document anonymisé — noms remplacés. Structure familiale et dates conservées.',
    );
  });

  it('leaves folded branches out of the drawing and the count', async () => {
    await ouvrir(FAMILLE);
    const attache = await page.evaluate(() => {
      const { controleur } = window.editeurEssai!;
      const branche = controleur.branches().find((b) => b.attacheId === 'node-julie')!;
      controleur.operations.calques.basculer(branche.attacheId);
      return branche.attacheId;
    });
    expect(attache).toBe('node-julie');
    await ouvrirApercu();
    await apercu().locator('.apercu-dessin svg').waitFor();
    const textes = (await textesDessin()).join('\n');
    expect(textes).toContain('Léa');
    for (const nom of ['Louis', 'Rose']) expect(textes).not.toContain(nom);
    const pied = await apercu().locator('.apercu-pied').textContent();
    expect(pied).toMatch(/ [56] personnes\.$/);
    expect(pied).not.toContain(' 8 ');
  });

  it('says there is nothing to print for a record without persons', async () => {
    await ouvrir(VIDE);
    await ouvrirApercu();
    expect(await apercu().locator('.apercu-vide').textContent()).toBe('Aucune personne à imprimer.');
    expect(await apercu().locator('.apercu-dessin').count()).toBe(0);
    expect(await apercu().locator('.apercu-entete').textContent()).toBe('Ziridarivo — Sans nom');
    expect(await apercu().locator('.apercu-pied').textContent()).toBe(
      'Document généré localement — aucune donnée transmise. 0 personne.',
    );
  });
});

describe('on paper', () => {
  it('prints the sheet alone: A4, drawing, legend and footer on the first page', async () => {
    await ouvrir(FAMILLE);
    await ouvrirApercu();
    await apercu().locator('.apercu-dessin svg').waitFor();

    await page.emulateMedia({ media: 'print' });
    const visibles = await page.evaluate(() => ({
      application: getComputedStyle(document.getElementById('root')!).display,
      barre: getComputedStyle(document.querySelector('.apercu-barre')!).display,
      position: getComputedStyle(document.querySelector('.apercu-impression')!).position,
      etiquette: getComputedStyle(document.querySelector('.apercu-legende li')!).fontSize,
    }));
    expect(visibles).toEqual({ application: 'none', barre: 'none', position: 'static', etiquette: '10.5px' });
    // Back to what printing itself chooses.
    await page.emulateMedia({ media: null });

    const dossier = mkdtempSync(join(tmpdir(), 'zir-apercu-'));
    try {
      const pdf = join(dossier, 'apercu.pdf');
      writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
      const premiere = execFileSync('pdftotext', ['-f', '1', '-l', '1', '-layout', pdf, '-'], { encoding: 'utf8' });
      for (const texte of [
        'Ziridarivo — Léa Roux',
        'Établi le',
        'Légende',
        'Document généré localement',
        '8 personnes',
      ])
        expect(premiere).toContain(texte);
      expect(premiere).not.toContain('Aperçu avant impression');
      const infos = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
      // A4 portrait: 595 × 842 points.
      const [, largeur, hauteur] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(infos) ?? [];
      expect([Math.round(Number(largeur)), Math.round(Number(hauteur))]).toEqual([595, 842]);
      mkdirSync(SCREENSHOTS, { recursive: true });
      execFileSync('pdftoppm', [
        '-png',
        '-r',
        '60',
        '-f',
        '1',
        '-l',
        '1',
        '-singlefile',
        pdf,
        join(SCREENSHOTS, 'apercu-page'),
      ]);
    } finally {
      rmSync(dossier, { recursive: true, force: true });
    }
  });

  it('asks the browser to print from its print button', async () => {
    await ouvrir(FAMILLE);
    await ouvrirApercu();
    await page.evaluate(() => {
      window.addEventListener('beforeprint', () => document.documentElement.setAttribute('data-impression', 'oui'));
    });
    await apercu().getByRole('button', { name: 'Imprimer / Enregistrer en PDF' }).click();
    await page.waitForFunction(() => document.documentElement.getAttribute('data-impression') === 'oui');
  });
});

describe('in both languages', () => {
  it.each([
    ['fr', 'Aperçu avant impression', 'Légende', /^Établi le \d{2} \p{L}+ \d{4}$/u],
    ['en', 'Print preview', 'Legend', /^Drawn up on \p{L}+ \d{2}, \d{4}$/u],
  ] as const)('%s', async (langue, titre, legende, date) => {
    await ouvrir(FAMILLE, langue);
    await ouvrirApercu();
    await apercu().locator('.apercu-dessin svg').waitFor();
    expect(await apercu().locator('.apercu-barre h2').textContent()).toBe(titre);
    expect(await apercu().locator('.apercu-legende h2').textContent()).toBe(legende);
    expect(await apercu().locator('.apercu-date').textContent()).toMatch(date);
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.screenshot({ path: join(SCREENSHOTS, `apercu-${langue}.png`), fullPage: false });
  });
});
