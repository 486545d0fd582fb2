// The updates section of the settings: absent from the browser, and in the
// desktop shell's settings panel the whole flow against a stand-in for the
// shell's bridge (the real updater's journey runs with the shell's own tests).
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

import type { Browser, BrowserContext, Locator, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, launchBrowser, openApp, openTestPage } from './browser';
import { setUpVault } from './journeys';

let browser: Browser;
let context: BrowserContext | undefined;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterEach(async () => {
  await context?.close();
  context = undefined;
});
afterAll(async () => {
  await browser.close();
});

const UPDATE = {
  version: '0.12.0',
  currentVersion: '0.11.1',
  date: '2026-12-01T10:00:00Z',
  body: 'Corrections',
  manifeste: { version: '0.12.0', notes: 'Corrections', pub_date: '2026-12-01T10:00:00Z', platforms: {} },
};

const SCREENSHOTS = resolve(__dirname, '../../build/screenshots');
const RED = 'rgb(220, 38, 38)';
const GREEN = 'rgb(22, 101, 52)';
const GREY = 'rgb(55, 65, 81)';

interface Bridge {
  appels: [string, Record<string, unknown>][];
  attente: { commande: string }[];
  repondre(value: unknown): void;
  echouer(message: string): void;
}
declare global {
  interface Window {
    pont: Bridge;
  }
}

const calls = (page: Page) => page.evaluate(() => window.pont.appels);
/** Answers the native call waiting, once it has come. */
async function answer(page: Page, commande: string, value: unknown): Promise<void> {
  await page.waitForFunction((name) => window.pont.attente[0]?.commande === name, commande);
  await page.evaluate((v) => window.pont.repondre(v), value);
}
async function fail(page: Page, commande: string, message: string): Promise<void> {
  await page.waitForFunction((name) => window.pont.attente[0]?.commande === name, commande);
  await page.evaluate((m) => window.pont.echouer(m), message);
}

function parts(page: Page) {
  const section = page.locator('[data-role="mises-a-jour"]');
  return {
    section,
    status: section.getByRole('status'),
    check: section.getByRole('button', { name: 'Vérifier maintenant' }),
    install: section.getByRole('button', { name: 'Télécharger et installer' }),
  };
}

async function statusLine(status: Locator): Promise<[string, string]> {
  return [(await status.textContent()) ?? '', await status.evaluate((el) => getComputedStyle(el).color)];
}

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

/** Critical and serious accessibility findings inside the updates section, by rule. */
async function auditSection(page: Page): Promise<string[]> {
  await page.addScriptTag({ path: AXE });
  return page.evaluate(async () => {
    const axe = (window as unknown as { axe: typeof import('axe-core') }).axe;
    const { violations } = await axe.run('[data-role="mises-a-jour"]', { resultTypes: ['violations'] });
    return violations
      .filter((v) => v.impact === 'critical' || v.impact === 'serious')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

type JournalRow = { type: string; message: string; fois: number };
const journal = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('genogramme-journal-erreurs') ?? '[]') as JournalRow[]);

describe('updates section', () => {
  it('is absent from the settings panel in a browser', async () => {
    const opened = await openApp(browser, { storage: { 'genogramme-cgv-acceptees': ACCEPTED_TERMS } });
    context = opened.context;
    const { page } = opened;
    await setUpVault(page, undefined, false);
    await page.getByRole('button', { name: 'Réglages' }).click();
    await page.locator('[data-ecran="reglages"]').waitFor();
    // The panel is drawn in full: the about section, which comes after, is there.
    await page.getByRole('heading', { name: 'Logiciels libres embarqués' }).waitFor();
    expect(await page.getByRole('heading', { name: 'Mises à jour', exact: true }).count()).toBe(0);
    expect(await page.locator('[data-role="mises-a-jour"]').count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Vérifier maintenant' }).count()).toBe(0);
  });

  it('checks, offers the update, installs it, and tells to reopen the application', async () => {
    const opened = await openTestPage(browser, 'updates-harness');
    context = opened.context;
    const { page } = opened;
    const { section, status, check, install } = parts(page);

    expect(await page.locator('[data-ecran="reglages"] h3').allTextContents()).toEqual([
      'Langue',
      'Sauvegarde automatique sur disque',
      'Verrouillage par mot de passe',
      'Mises à jour',
      'Logiciels libres embarqués',
    ]);
    expect(await section.textContent()).toContain('Version installée : 0.11.1.');
    // Nothing is asked of the shell before the click.
    expect(await status.isVisible()).toBe(false);
    expect(await calls(page)).toEqual([]);

    await check.click();
    expect(await statusLine(status)).toEqual(['Vérification en cours…', GREY]);
    expect(await check.isDisabled()).toBe(true);
    await answer(page, 'maj_verifier', UPDATE);
    await expect.poll(() => statusLine(status)).toEqual(['Version 0.12.0 disponible.', GREY]);
    expect(await check.isEnabled()).toBe(true);
    expect(await auditSection(page)).toEqual([]);

    await install.click();
    expect(await statusLine(status)).toEqual(['Téléchargement et installation…', GREY]);
    expect(await check.isDisabled()).toBe(true);
    expect(await install.count()).toBe(0);
    // Closing the settings and opening them again, the home screen still shows where it is: no second check meanwhile.
    const toggle = page.getByRole('button', { name: 'basculer' });
    await toggle.click();
    expect(await status.count()).toBe(0);
    await toggle.click();
    expect(await statusLine(status)).toEqual(['Téléchargement et installation…', GREY]);
    expect(await check.isDisabled()).toBe(true);
    await answer(page, 'maj_telecharger_installer', null);
    await expect
      .poll(() => statusLine(status))
      .toEqual(["Mise à jour 0.12.0 installée — fermez et rouvrez l'application pour l'utiliser.", GREEN]);
    expect(await check.isEnabled()).toBe(true);
    expect(await install.count()).toBe(0);

    // A second check finds nothing more.
    await check.click();
    await answer(page, 'maj_verifier', null);
    await expect.poll(() => statusLine(status)).toEqual(['Vous avez la dernière version.', GREY]);

    expect(await calls(page)).toEqual([
      ['maj_verifier', {}],
      ['maj_telecharger_installer', { version: '0.12.0' }],
      ['maj_verifier', {}],
    ]);
    expect(await journal(page)).toEqual([]);
  });

  it('shows a failure in red, translated, and keeps it in the error journal', async () => {
    const opened = await openTestPage(browser, 'updates-harness');
    context = opened.context;
    const { page } = opened;
    const { status, check, install } = parts(page);
    const journalTitle = page.getByRole('heading', { name: "Journal d'erreurs" });
    expect(await journalTitle.count()).toBe(0);

    await check.click();
    await fail(page, 'maj_verifier', 'maj.err.statut 503');
    await expect
      .poll(() => statusLine(status))
      .toEqual(['La vérification a échoué : le serveur de mises à jour a répondu par une erreur (503).', RED]);
    expect(await check.isEnabled()).toBe(true);
    expect(await auditSection(page)).toEqual([]);
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.locator('[data-role="mises-a-jour"]').screenshot({ path: join(SCREENSHOTS, 'mises-a-jour-erreur.png') });
    // The journal keeps the shell's own words; its section shows up at once.
    expect(await journal(page)).toMatchObject([{ type: 'mise-a-jour', message: 'maj.err.statut 503', fois: 1 }]);
    await journalTitle.waitFor();

    // An installation refused: the update offered before is gone with it.
    await check.click();
    await answer(page, 'maj_verifier', UPDATE);
    await install.click();
    await fail(page, 'maj_telecharger_installer', 'maj.err.signature');
    await expect
      .poll(() => statusLine(status))
      .toEqual([
        'La vérification a échoué : la signature de la mise à jour n’est pas valide ; rien n’a été installé.',
        RED,
      ]);
    expect(await install.count()).toBe(0);

    // An answer of the wrong shape is a failure too, shown as it is.
    await check.click();
    await answer(page, 'maj_verifier', { version: '0.12.0' });
    await expect
      .poll(() => status.textContent())
      .toMatch(/^La vérification a échoué : Unexpected answer .*maj_verifier/);
    expect(await install.count()).toBe(0);

    expect((await journal(page)).map(({ type, message }) => [type, message.slice(0, 40)])).toEqual([
      ['mise-a-jour', 'maj.err.statut 503'],
      ['mise-a-jour', 'maj.err.signature'],
      ['mise-a-jour', 'Unexpected answer of the native command '],
    ]);
    expect(await page.getByText(/3 erreurs techniques/).count()).toBe(1);
  });
});
