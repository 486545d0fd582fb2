import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { ACCEPTED_TERMS, launchBrowser, openApp, openHarness } from './browser';
import { setUpVault } from './journeys';

let browser: Browser;
let context: BrowserContext;
let page: Page;
let files: Record<'plain' | 'otherName' | 'encrypted' | 'damagedEnvelope' | 'noIterations' | 'moved', string>;
// Where the file `moved` has its index patient, set by hand after its layout.
let movedAt: { x: number; y: number };

/** Record files as another installation writes them, one of them encrypted under its own password. */
async function writeFiles(): Promise<typeof files> {
  const { context: other, page: harness } = await openHarness(browser);
  const written = await harness.evaluate(async () => {
    const { engine, vault } = window.harness;
    const person = (id: string, firstName: string, lastName: string, isPatient: boolean) => ({
      id,
      type: 'genogram',
      position: { x: 0, y: 0 },
      data: { metadata: { identity: { firstName, lastName, gender: 'femme' }, isPatient } },
    });
    const build = (firstName: string, lastName: string) =>
      engine.moteur.buildRecordFile(
        'patient-1700000000000-abcdef',
        { firstName, lastName, birthDate: '1975' },
        {
          nodes: [person('patient', firstName, lastName, true), person('node-2', 'Mère', lastName, false)],
          edges: [],
          nextId: 3,
        },
        '2026-11-30T08:00:00.000Z',
      );
    const plain = build('Inès', 'Dupont');
    // Laid out by an editor, then the patient moved by hand: the file keeps
    // the digest of the structure its positions were laid out for.
    const session = engine.SessionEditeur.ouvrir({
      nodes: [person('patient', 'Lou', 'Moreau', true), person('node-2', 'Mère', 'Moreau', false)],
      edges: [],
      nextId: 3,
    });
    const laid = session.dossier();
    session.fermer();
    const nodes = laid.nodes as Array<{ position: { x: number; y: number } }>;
    nodes[0]!.position = { x: nodes[0]!.position.x + 400, y: nodes[0]!.position.y + 150 };
    const moved = engine.moteur.buildRecordFile(
      'patient-1700000000000-mmmmmm',
      null,
      { nodes: laid.nodes as never, edges: [], nextId: laid.nextId, structureSignature: laid.structureSignature },
      '2026-11-30T08:00:00.000Z',
    );
    await vault.activateVault('autre-mdp');
    const encrypted = await vault.encryptExport(build('Paul', 'Martin'));
    const envelope = JSON.parse(encrypted);
    const damagedEnvelope = JSON.stringify({ ...envelope, data: `${envelope.data.slice(0, -6)}AAAAAA` });
    const noIterations = JSON.stringify({ ...envelope, kdf: { iterations: 0 } });
    return {
      plain,
      encrypted,
      damagedEnvelope,
      noIterations,
      otherName: plain.replaceAll('Inès', 'Agnès'),
      moved,
      movedAt: nodes[0]!.position,
    };
  });
  await other.close();
  movedAt = written.movedAt;
  return written;
}

beforeAll(async () => {
  browser = await launchBrowser();
  files = await writeFiles();
  ({ context, page } = await openApp(browser, { storage: { 'genogramme-cgv-acceptees': ACCEPTED_TERMS } }));
  await setUpVault(page);
});
afterAll(async () => {
  await context.close();
  await browser.close();
});

const names = () => page.locator('.carte-nom').allTextContents();
const errorLine = () => page.locator('.accueil-dossiers .ligne-erreur');

async function restore(text: string): Promise<void> {
  await page.locator('input[data-role="restaurer"]').setInputFiles({
    name: 'genogramme-sauvegarde.json',
    mimeType: 'application/json',
    buffer: Buffer.from(text, 'utf8'),
  });
}

describe('restoring a record file', () => {
  it('adds a plain file as a new record each time it is restored', async () => {
    await restore(files.plain);
    await expect.poll(names).toEqual(['Inès Dupont']);
    await restore(files.plain);
    await expect.poll(names).toEqual(['Inès Dupont', 'Inès Dupont']);
  });

  it('asks before restoring a file whose checksum does not match', async () => {
    page.once('dialog', (dialog) => void dialog.dismiss());
    const question = page.waitForEvent('dialog');
    await restore(files.otherName);
    expect((await question).message()).toBe(
      'La somme de contrôle de ce fichier ne correspond pas : il a peut-être été modifié ou abîmé depuis son export. Le restaurer quand même ?',
    );
    expect(await names()).toHaveLength(2);
    expect(await errorLine().count()).toBe(0);

    page.once('dialog', (dialog) => void dialog.accept());
    await restore(files.otherName);
    await expect.poll(names).toContain('Agnès Dupont');
  });

  it('asks for the password of a file encrypted elsewhere, and refuses a wrong one', async () => {
    const prompt = page.locator('[data-ecran="demande-mot-de-passe"]');
    await restore(files.encrypted);
    await prompt.waitFor();
    expect(await prompt.locator('p').textContent()).toBe('Cette sauvegarde est chiffrée. Mot de passe :');
    expect(await prompt.getByRole('button', { name: 'Déchiffrer' }).isDisabled()).toBe(true);
    await prompt.getByLabel('Mot de passe').fill('mauvais');
    await prompt.getByRole('button', { name: 'Déchiffrer' }).click();
    await expect
      .poll(() => errorLine().textContent())
      .toBe(
        'Ce fichier n’a pas pu être lu. Vérifiez qu’il s’agit bien d’une sauvegarde exportée par ce logiciel — et, s’il est chiffré, que le mot de passe est le bon.',
      );

    await restore(files.encrypted);
    await prompt.getByLabel('Mot de passe').fill('autre-mdp');
    await prompt.getByRole('button', { name: 'Déchiffrer' }).click();
    await expect.poll(names).toContain('Paul Martin');
    expect(await errorLine().count()).toBe(0);
  });

  it.each([
    ['text that is not JSON', () => 'pas du json', false],
    ['a damaged envelope', () => files.damagedEnvelope, true],
    ['an envelope with 0 iterations', () => files.noIterations, true],
  ])('stores nothing from %s', async (_, text, asksPassword) => {
    const before = await names();
    await restore(text());
    if (asksPassword) {
      const prompt = page.locator('[data-ecran="demande-mot-de-passe"]');
      await prompt.getByLabel('Mot de passe').fill('autre-mdp');
      await prompt.getByRole('button', { name: 'Déchiffrer' }).click();
    }
    await expect.poll(() => errorLine().textContent()).toMatch(/^Ce fichier n’a pas pu être lu/);
    expect(await names()).toEqual(before);
  });

  it('shows the reason of a file the checks refuse', async () => {
    const before = await names();
    await restore(JSON.stringify({ version: 5, firstName: 'X', nodes: 'pas une liste', edges: [] }));
    await expect.poll(() => errorLine().textContent()).toMatch(/^Restauration impossible : .+/);
    expect(await names()).toEqual(before);
  });

  it('opens a restored record with the positions it was exported with', async () => {
    await restore(files.moved);
    await page.getByRole('button', { name: 'Ouvrir le dossier de Lou Moreau' }).click();
    const patient = page.locator('.react-flow__node[data-id="patient"]');
    await patient.locator('.vue-personne-nom').waitFor();
    expect(await patient.evaluate((el) => (el as HTMLElement).style.transform)).toBe(
      `translate(${movedAt.x}px, ${movedAt.y}px)`,
    );
  });
});
