// The focus trap every modal view uses (e2e/dialogs-harness.html), driven by
// real key presses: Tab is the browser's own, so its order is what a user gets.
import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';

import { chromiumDuFichier, openTestPage } from './browser';

declare global {
  interface Window {
    dialogues: { echap: string[]; pieger(id: string): void; retirer(id: string): void };
  }
}

let page: Page;

const chromium = chromiumDuFichier();
beforeEach(async () => {
  ({ page } = await openTestPage(chromium.browser, 'dialogs-harness'));
});

/** The page's body, the element `avant` focused. */
async function montrer(html: string): Promise<void> {
  await page.evaluate((contenu) => {
    document.body.innerHTML = `<button id="avant">avant</button>${contenu}`;
    document.getElementById('avant')!.focus();
  }, html);
}

const pieger = (id: string) => page.evaluate((cible) => window.dialogues.pieger(cible), id);
const focusId = () => page.evaluate(() => document.activeElement?.id ?? '');
/** The ids the focus visits, one key press each. */
async function parcours(touche: string, fois: number): Promise<string[]> {
  const vus: string[] = [];
  for (let i = 0; i < fois; i += 1) {
    await page.keyboard.press(touche);
    vus.push(await focusId());
  }
  return vus;
}

describe('trapFocus', () => {
  it('wraps Tab and Shift+Tab inside the dialog, skipping disabled and hidden controls', async () => {
    await montrer(
      '<div id="dialogue"><input id="a"><button disabled>x</button><span hidden><button>y</button></span><a href="#" id="b">b</a><button id="c">c</button></div><button id="apres">après</button>',
    );
    await pieger('dialogue');
    expect(await focusId()).toBe('dialogue');
    expect(await parcours('Tab', 4)).toEqual(['a', 'b', 'c', 'a']);
    expect(await parcours('Shift+Tab', 2)).toEqual(['c', 'b']);
  });

  it('keeps the focus on a dialog without controls, hands Escape over, and gives the focus back', async () => {
    await montrer('<div id="dialogue"><p>texte</p></div>');
    await pieger('dialogue');
    expect(await parcours('Tab', 2)).toEqual(['dialogue', 'dialogue']);
    await page.keyboard.press('Escape');
    expect(await page.evaluate(() => window.dialogues.echap)).toEqual(['dialogue']);
    await page.evaluate(() => window.dialogues.retirer('dialogue'));
    expect(await focusId()).toBe('avant');
  });

  it('acts only for the innermost of two stacked dialogs, then for the outer one again', async () => {
    // A password prompt over another dialog: two separate veils, the prompt last.
    await montrer(
      '<div id="dessous"><button id="d1">un</button><button id="d2">deux</button></div>' +
        '<form id="demande"><input id="mdp" type="password" data-focus-initial><button type="button" id="annuler">Annuler</button><button id="valider">Déchiffrer</button></form>',
    );
    await pieger('dessous');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    expect(await focusId()).toBe('d2');
    // The prompt's field takes the focus as it appears, then the prompt's trap starts.
    await page.locator('#mdp').focus();
    await pieger('demande');
    expect(await focusId()).toBe('mdp');

    expect(await parcours('Tab', 3)).toEqual(['annuler', 'valider', 'mdp']);
    expect(await parcours('Shift+Tab', 1)).toEqual(['valider']);
    await page.keyboard.press('Escape');
    expect(await page.evaluate(() => window.dialogues.echap)).toEqual(['demande']);

    await page.evaluate(() => window.dialogues.retirer('demande'));
    expect(await focusId()).toBe('d2');
    expect(await parcours('Tab', 2)).toEqual(['d1', 'd2']);
    await page.keyboard.press('Escape');
    expect(await page.evaluate(() => window.dialogues.echap)).toEqual(['demande', 'dessous']);
  });
});
