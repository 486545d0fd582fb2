// The canvas worked from the keyboard alone and read by a screen reader: the
// spoken structure as Chromium's accessibility tree holds it, the focus order,
// the arrows, Enter, Escape and Delete, and keys where they must do nothing.
import type { BrowserContext, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, chromiumDuFichier, openApp } from './browser';
import { FAMILLE_CLAVIER } from './famille-clavier';
import { PASSWORD, seedPatients, setUpVault } from './journeys';

let context: BrowserContext;
let page: Page;
let questions: string[];

const chromium = chromiumDuFichier();

async function ouvrir(langue: 'fr' | 'en' = 'fr'): Promise<void> {
  questions = [];
  ({ context, page } = await openApp(chromium.browser, {
    storage: { 'genogramme-cgv-acceptees': ACCEPTED_TERMS },
    viewport: { width: 1280, height: 800 },
  }));
  page.on('dialog', (dialog) => {
    questions.push(dialog.message());
    void dialog.accept();
  });
  await seedPatients(page, [FAMILLE_CLAVIER]);
  await setUpVault(page, PASSWORD, false);
  if (langue === 'en') {
    // The vault is set up through the French screens, then the page comes back in English.
    await page.evaluate(() => localStorage.setItem('genogramme-langue', 'en'));
    await page.reload();
    await page.getByRole('textbox', { name: 'Password' }).fill(PASSWORD);
    await page.getByRole('button', { name: 'Unlock' }).click();
  }
  await page
    .getByRole('button', { name: /Léa Roux/ })
    .first()
    .click();
  await page.locator('.react-flow__node[data-id="patient"] .vue-personne-nom').waitFor();
}

/** What holds the focus: a node's or a line's id, else the element's tag. */
const focus = () =>
  page.evaluate(() => {
    const el = document.activeElement;
    return el?.closest('.react-flow__node, .react-flow__edge')?.getAttribute('data-id') ?? el?.tagName ?? null;
  });

/** Presses Tab until a node of the canvas holds the focus (the top bar comes first). */
async function tabulerJusquAuCanevas(): Promise<string | null> {
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press('Tab');
    const ici = await page.evaluate(() => document.activeElement?.closest('.react-flow') !== null);
    if (ici) return focus();
  }
  return null;
}

describe('spoken structure of the canvas', () => {
  it.each([
    [
      'fr' as const,
      [
        'Paul Roux, homme, né avant 1930',
        'Jeanne Roux, femme, née vers 1950, décédée en 2010',
        'Léa Roux, femme',
        'Lien de couple entre Paul Roux et Jeanne Roux, m 1975',
        'Filiation : Léa Roux, enfant de Paul Roux et Jeanne Roux',
        'Point d’union du couple',
      ],
    ],
    [
      'en' as const,
      [
        'Paul Roux, man, born before 1930',
        'Jeanne Roux, woman, born about 1950, died in 2010',
        'Léa Roux, woman',
        'Couple line between Paul Roux and Jeanne Roux, m 1975',
        'Parentage: Léa Roux, child of Paul Roux and Jeanne Roux',
        'Couple union point',
      ],
    ],
  ])('every person and line is named in the accessibility tree (%s)', async (langue, attendus) => {
    await ouvrir(langue);
    const cdp = await context.newCDPSession(page);
    const { nodes } = (await cdp.send('Accessibility.getFullAXTree')) as {
      nodes: { name?: { value?: string }; role?: { value?: string } }[];
    };
    const noms = nodes.map((n) => String(n.name?.value ?? ''));
    for (const attendu of attendus) expect(noms).toContain(attendu);
    // The canvas library's own wording never reaches the reader.
    expect(noms.filter((n) => n.startsWith('Edge from'))).toEqual([]);
  });
});

describe('keyboard on the canvas', () => {
  it('Tab meets the persons first, one stop per couple line, and never a union point', async () => {
    await ouvrir();
    expect(await tabulerJusquAuCanevas()).toBe('node-paul');
    const arrets = ['node-paul'];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      arrets.push((await focus())!);
    }
    expect(arrets).toEqual(['node-paul', 'node-jeanne', 'patient', 'edge-jp', 'edge-fl']);
    await page.keyboard.press('Shift+Tab');
    expect(await focus()).toBe('edge-jp');
  });

  it('arrows move by rows, Enter selects, the selection follows, Escape releases, Delete asks and deletes', async () => {
    await ouvrir();
    await tabulerJusquAuCanevas();
    await page.keyboard.press('ArrowDown');
    expect(await focus()).toBe('patient');
    await page.keyboard.press('ArrowDown'); // bottom row: the focus stays
    expect(await focus()).toBe('patient');
    await page.keyboard.press('ArrowUp');
    const parent = await focus();
    expect(['node-paul', 'node-jeanne']).toContain(parent);
    // Nothing selected yet: the arrows moved the focus only.
    expect(await page.locator('.vue-personne-symbole.selectionne').count()).toBe(0);

    await page.keyboard.press('Enter');
    await page.locator('.halo-pilule').first().waitFor();
    await page.locator(`.react-flow__node[data-id="${parent}"]`).focus();
    await page.keyboard.press('ArrowDown');
    expect(await focus()).toBe('patient');
    await expect
      .poll(() => page.locator('.react-flow__node:has(.vue-personne-symbole.selectionne)').getAttribute('data-id'))
      .toBe('patient');

    await page.keyboard.press('Escape');
    expect(await page.locator('.vue-personne-symbole.selectionne').count()).toBe(0);
    expect(await focus()).toBe('patient');

    await page.keyboard.press('Enter');
    await page.locator(`.react-flow__node[data-id="patient"]`).focus();
    await page.keyboard.press('Delete');
    await expect.poll(() => page.locator('.react-flow__node[data-id="patient"]').count()).toBe(0);
    expect(questions).toHaveLength(1);
    expect(questions[0]).toContain('Léa Roux');
    expect(await page.evaluate(() => document.activeElement !== document.body)).toBe(true);
  });

  it('Backspace in the member sheet edits the first name and deletes nobody', async () => {
    await ouvrir();
    await page.locator('.react-flow__node[data-id="patient"] .vue-personne-symbole').click();
    await page.locator('[data-visite="halo-fiche"]').click();
    const prenom = page.getByRole('complementary', { name: 'Fiche du membre' }).getByLabel('Prénom');
    await prenom.focus();
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    expect(await prenom.inputValue()).toBe('Lé');
    expect(questions).toEqual([]);
    expect(await page.locator('.react-flow__node[data-id="patient"]').count()).toBe(1);
  });
});
