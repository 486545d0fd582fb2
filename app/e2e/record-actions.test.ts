// The editor's top bar and actions menu: opening and closing the menu with
// the pointer and the keyboard, the anonymity modes on the canvas, the title
// and the picture, and the PNG picture itself (read back from the download).
// On the development server, where the open editor is `window.editeurEssai`.
import { readFile } from 'node:fs/promises';

import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';

import { chromiumDuFichier, openApp, TERMS_STORAGE } from './browser';
import { etatEditeur } from './dossier-ouvert';
import { PASSWORD, seedPatients, setUpVault } from './journeys';
import { lien, union } from './fixtures';

const personne = (id: string, firstName: string, lastName: string, gender: string, extra: object = {}) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { firstName, lastName, gender, birthDate: '1980' }, ...extra } },
});

// Léa Roux (the index patient) and Marc Bastide, married, living in the
// household "Maison Roux", with their daughter Emma; Léa's event carries a
// description that names her brother.
const FAMILLE = {
  id: 'patient-1765000000000-roux02',
  firstName: 'Léa',
  lastName: 'Roux',
  birthDate: '1980',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 20,
  nodes: [
    {
      ...personne('patient', 'Léa', 'Roux', 'femme', {
        isPatient: true,
        household: 'Maison Roux',
        timeline: [{ date: '2001', type: 'deuil', description: 'Décès de Hugo Roux' }],
      }),
    },
    personne('node-marc', 'Marc', 'Bastide', 'homme', { household: 'Maison Roux' }),
    union('union-1'),
    personne('node-emma', 'Emma', 'Bastide', 'femme'),
  ],
  edges: [
    lien('edge-lm', 'patient', 'right', 'union-1', 'union-left', { structuralType: 'mariage' }),
    lien('edge-ml', 'node-marc', 'left', 'union-1', 'union-right', { structuralType: 'mariage' }),
    lien('edge-fe', 'union-1', 'union-children', 'node-emma', 'top', { structuralType: 'filiation' }),
  ],
};
const NOMS_SAISIS = ['Léa', 'Roux', 'Marc', 'Bastide', 'Emma', 'Maison Roux', 'Hugo'];

const ACTIONS = [
  'reorganiser',
  'demiFratries',
  'evenements',
  'anonymat-aucun',
  'anonymat-initiales',
  'anonymat-codes',
  'exporter',
  'dupliquer',
  'importer',
  'image',
  'evenementsDossier',
  'imprimer',
];

let page: Page;
let dialogues: string[];

const chromium = chromiumDuFichier();

/**
 * A fresh profile holding `dossier`, the vault set up, the record open;
 * `sansRepos`: in a browser without idle callbacks, as some web views are.
 */
async function ouvrir(dossier: object = FAMILLE, locale = 'fr-FR', sansRepos = false): Promise<void> {
  dialogues = [];
  ({ page } = await openApp(chromium.browser, {
    storage: TERMS_STORAGE,
    locale,
    viewport: { width: 1280, height: 800 },
    url: inject('devUrl'),
    beforeLoad: (p) => void (sansRepos && p.addInitScript(() => Reflect.deleteProperty(window, 'requestIdleCallback'))),
  }));
  page.on('dialog', (dialog) => {
    dialogues.push(dialog.message());
    void dialog.accept();
  });
  await seedPatients(page, [dossier]);
  await setUpVault(page, PASSWORD, false);
  await page
    .getByRole('button', { name: /^Ouvrir le dossier de/ })
    .first()
    .click();
  await page.locator('[data-ecran="editeur"]').waitFor();
  await page.waitForFunction(() => window.editeurEssai !== undefined);
  await page.locator('.react-flow__node[data-id="patient"] .vue-personne-nom').waitFor();
}

const declencheur = () => page.locator('[data-visite="menu-actions"]');
const menu = () => page.getByRole('menu');
const item = (action: string) => page.locator(`[role="menu"] [data-action="${action}"]`);
const focalise = () => page.evaluate(() => document.activeElement?.getAttribute('data-action') ?? null);
const etat = () => etatEditeur(page);
const nomSurCanevas = async (id: string) =>
  (await page.locator(`.react-flow__node[data-id="${id}"] .vue-personne-nom > div`).allTextContents()).join(' ');
const titre = () => page.locator('.editeur-titre').textContent();
/** Every text of the canvas, spoken labels included. */
const texteDuCanevas = () =>
  page
    .locator('.react-flow')
    .evaluate((el) =>
      [el.textContent, ...[...el.querySelectorAll('[aria-label]')].map((e) => e.getAttribute('aria-label'))].join('\n'),
    );

async function choisir(action: string): Promise<void> {
  await declencheur().click();
  await item(action).click();
  await menu().waitFor({ state: 'detached' });
}

/** The markup the picture is drawn from, as the editor builds it now. */
const documentImage = () =>
  page.evaluate(() => window.editeurEssai!.controleur.documentImage()) as Promise<{
    markup: string;
    width: number;
    height: number;
  } | null>;

/** Chooses the picture item and reads the downloaded file back. */
async function telechargerImage(delai = 30_000): Promise<{ nom: string; octets: Buffer }> {
  const attente = page.waitForEvent('download', { timeout: delai });
  await choisir('image');
  const telechargement = await attente;
  return { nom: telechargement.suggestedFilename(), octets: await readFile((await telechargement.path())!) };
}

/** Width and height from a PNG's IHDR chunk, after checking the signature. */
function taillePng(octets: Buffer): { width: number; height: number } {
  expect([...octets.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  expect(octets.subarray(12, 16).toString('latin1')).toBe('IHDR');
  return { width: octets.readUInt32BE(16), height: octets.readUInt32BE(20) };
}

describe('the actions menu', () => {
  it('opens below its button with every item and tour target, and closes on Escape and on an outside press', async () => {
    await ouvrir();
    const bouton = declencheur();
    expect(await bouton.getAttribute('aria-haspopup')).toBe('menu');
    expect(await bouton.getAttribute('aria-expanded')).toBe('false');
    expect(await bouton.getAttribute('aria-label')).toBe("Plus d'actions");

    await bouton.click();
    expect(await bouton.getAttribute('aria-expanded')).toBe('true');
    expect(await menu().getAttribute('aria-label')).toBe('Actions du génogramme');
    expect(
      await menu()
        .locator('[data-action]')
        .evaluateAll((els) => els.map((e) => e.dataset.action)),
    ).toEqual(ACTIONS);
    expect(await item('anonymat-initiales').getAttribute('data-visite')).toBe('menu-anonymat-initiales');
    expect(await item('imprimer').getAttribute('data-visite')).toBe('menu-imprimer');
    // Radio items carry their state; only the chosen mode is checked.
    expect(
      await menu()
        .getByRole('menuitemradio')
        .evaluateAll((els) => els.map((e) => e.getAttribute('aria-checked'))),
    ).toEqual(['true', 'false', 'false']);
    // Opened below the button, its right edge on the button's.
    const b = (await bouton.boundingBox())!;
    const m = (await menu().boundingBox())!;
    expect(m.y).toBeGreaterThanOrEqual(b.y + b.height);
    expect(Math.abs(m.x + m.width - (b.x + b.width))).toBeLessThan(1);
    expect(m.width).toBeGreaterThanOrEqual(234);
    // Every action of the menu is there to be run.
    expect(await menu().locator('[aria-disabled="true"]').count()).toBe(0);

    await page.keyboard.press('Escape');
    await menu().waitFor({ state: 'detached' });
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-visite'))).toBe('menu-actions');
    expect(await bouton.getAttribute('aria-expanded')).toBe('false');

    await bouton.click();
    await page.locator('.react-flow__pane').click({ position: { x: 300, y: 400 } });
    await menu().waitFor({ state: 'detached' });
  });

  it('is operated from the keyboard: arrows, Home and End move, Enter chooses, Escape gives the focus back', async () => {
    await ouvrir();
    await declencheur().focus();
    await page.keyboard.press('Enter');
    await menu().waitFor();
    expect(await focalise()).toBe('reorganiser');
    await page.keyboard.press('ArrowUp');
    expect(await focalise()).toBe('imprimer');
    await page.keyboard.press('ArrowDown');
    expect(await focalise()).toBe('reorganiser');
    await page.keyboard.press('End');
    expect(await focalise()).toBe('imprimer');
    await page.keyboard.press('Home');
    for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowDown');
    expect(await focalise()).toBe('anonymat-codes');
    await page.keyboard.press('Enter');
    await menu().waitFor({ state: 'detached' });
    expect((await etat()).anonymat).toBe('codes');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-visite'))).toBe('menu-actions');
    // The button stands out while a mode is on.
    expect(await declencheur().getAttribute('class')).toContain('bouton-barre-actif');

    // Space on the events item hides the letters; the item then offers to show them.
    await page.keyboard.press('ArrowDown');
    await menu().waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    expect(await focalise()).toBe('evenements');
    expect(await item('evenements').textContent()).toBe('Masquer les événements');
    await page.keyboard.press(' ');
    await menu().waitFor({ state: 'detached' });
    expect((await etat()).evenements).toBe(false);
    await declencheur().click();
    expect(await item('evenements').textContent()).toBe('Afficher les événements');
  });
});

describe('the top bar', () => {
  it('shows the title with the age, and every control enabled', async () => {
    await ouvrir();
    expect(await titre()).toBe('Léa Roux');
    expect(await page.locator('.editeur-entete').textContent()).toBe('Léa Roux · ~46 ans');
    const aide = page.getByRole('button', { name: 'Aide et légende', exact: true });
    expect(await aide.isEnabled()).toBe(true);
    expect(await aide.getAttribute('title')).toBe('Aide et légende');
    expect(await page.getByRole('combobox', { name: 'Rechercher une personne' }).isEnabled()).toBe(true);
    expect(await page.locator('[data-visite="bouton-calques"]').isEnabled()).toBe(true);
    expect(await page.locator('[data-visite="bouton-analyse"]').isEnabled()).toBe(true);
  });
});

describe('anonymity', () => {
  it('replaces the names on the canvas, the title and the picture under each mode, and restores them', async () => {
    await ouvrir();
    await choisir('anonymat-codes');
    await expect.poll(() => nomSurCanevas('patient')).toBe('P1');
    expect(await nomSurCanevas('node-emma')).toBe('P2');
    expect(await nomSurCanevas('node-marc')).toBe('P3');
    expect(await titre()).toBe('P1');
    expect(await page.getByRole('region', { name: 'Ziridarivo de P1 — schéma interactif' }).count()).toBe(1);
    // The age stays.
    expect(await page.locator('.editeur-entete').textContent()).toBe('P1 · ~46 ans');
    let svg = (await documentImage())!;
    for (const nom of NOMS_SAISIS) expect(svg.markup).not.toContain(nom);
    expect(svg.markup).toContain('>Document anonymisé — noms<');

    await choisir('anonymat-initiales');
    await expect.poll(() => nomSurCanevas('patient')).toBe('L. R.');
    expect(await titre()).toBe('L. R.');
    svg = (await documentImage())!;
    for (const nom of NOMS_SAISIS) expect(svg.markup).not.toContain(nom);

    await choisir('anonymat-aucun');
    await expect.poll(() => nomSurCanevas('patient')).toBe('Léa Roux');
    expect(await titre()).toBe('Léa Roux');
    svg = (await documentImage())!;
    expect(svg.markup).toContain('Léa');
    expect(svg.markup).not.toContain('Document anonymisé');
    // Nothing was stored: the record holds the names as entered.
    expect(await declencheur().getAttribute('class')).not.toContain('bouton-barre-actif');
  });

  it('leaves the record as it is, though a name on two lines takes one under the mode', async () => {
    await ouvrir({
      ...FAMILLE,
      nodes: FAMILLE.nodes.map((n) =>
        n.id === 'node-emma' ? personne('node-emma', 'Emma', 'Bastide-Lacoste', 'femme') : n,
      ),
    });
    const hauteur = () =>
      page.locator('.react-flow__node[data-id="node-emma"]').evaluate((el) => el.getBoundingClientRect().height);
    // The canvas reports a size it measured after a frame.
    const images = () =>
      page.evaluate(
        () => new Promise((fin) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(fin, 100)))),
      );
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('Emma Bastide-Lacoste');
    await images();
    const avant = await etat();
    const surDeuxLignes = await hauteur();

    await choisir('anonymat-codes');
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('P2');
    expect(await hauteur()).toBeLessThan(surDeuxLignes);
    await images();
    expect((await etat()).revision).toBe(avant.revision);

    await choisir('anonymat-aucun');
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('Emma Bastide-Lacoste');
    await images();
    expect((await etat()).revision).toBe(avant.revision);
    expect((await etat()).canUndo).toBe(avant.canUndo);
  });

  it('keeps the real data where it is edited: the sheet, the household chosen on its frame, the first name typed on the canvas', async () => {
    await ouvrir();
    await choisir('anonymat-codes');
    await expect.poll(() => nomSurCanevas('patient')).toBe('P1');

    // The frame reads "Foyer A"; choosing it selects the stored household.
    const cadre = page.locator('.vue-foyer-nom');
    expect(await cadre.textContent()).toBe('Foyer A');
    await cadre.click();
    expect((await etat()).foyer).toBe('Maison Roux');

    // The sheets read the names as entered.
    const lue = await page.evaluate(() => {
      const c = window.editeurEssai!.controleur;
      return c.vueReelle().nodes.find((n) => n.id === 'patient')?.data;
    });
    expect(JSON.stringify(lue)).toContain('Léa');

    // The first-name field edits the first name as stored, while the canvas keeps the code.
    await page.evaluate(() => {
      const c = window.editeurEssai!.controleur;
      c.surClicNoeud('node-emma');
      c.operations.halo.onRename();
    });
    const champ = page.locator('.react-flow__node[data-id="node-emma"] .saisie-prenom');
    await champ.waitFor();
    expect(await champ.inputValue()).toBe('Emma');
    await champ.press('End');
    await champ.press('Backspace');
    await champ.pressSequentially('y');
    await champ.press('Enter');
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('P2');
    const prenomEnregistre = () =>
      page.evaluate(() => {
        const emma = window.editeurEssai!.controleur.vueReelle().nodes.find((n) => n.id === 'node-emma');
        return emma?.type === 'genogram' ? emma.data.metadata.identity.firstName : null;
      });
    expect(await prenomEnregistre()).toBe('Emmy');
    await choisir('anonymat-aucun');
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('Emmy Bastide');

    // The deletion question names nobody under a mode.
    await choisir('anonymat-initiales');
    await page.evaluate(() => window.editeurEssai!.controleur.surClicNoeud('node-emma'));
    page.removeAllListeners('dialog');
    let question = '';
    page.once('dialog', (dialog) => {
      question = dialog.message();
      void dialog.dismiss();
    });
    await page.evaluate(() => window.editeurEssai!.controleur.operations.halo.onDeletePerson());
    expect(question).toContain('cette personne');
    expect(question).not.toContain('E. B.');
  });

  it('draws under a mode chosen again the changes made meanwhile with the names shown, and no name', async () => {
    await ouvrir();
    await choisir('anonymat-codes');
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('P2');
    await choisir('anonymat-aucun');
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('Emma Bastide');

    // Emma renamed and given a son while the names are shown.
    await page.evaluate(() => {
      const c = window.editeurEssai!.controleur;
      c.surClicNoeud('node-emma');
      c.operations.ficheMembre.onUpdateMetadata('identity', 'firstName', 'Zoé');
      c.operations.ficheMembre.onAddRelation('enfant', { firstName: 'Noé', lastName: 'Bastide', gender: 'homme' });
    });
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('Zoé Bastide');
    await expect.poll(() => page.locator('.vue-personne-nom').count()).toBe(4);

    await choisir('anonymat-codes');
    await expect.poll(() => nomSurCanevas('patient')).toBe('P1');
    const noms = await page.locator('.vue-personne-nom').allTextContents();
    expect(noms.toSorted()).toEqual(['P1', 'P2', 'P3', 'P4']);
    // Nothing typed shows on the canvas, spoken labels included.
    const canevas = await texteDuCanevas();
    for (const nom of [...NOMS_SAISIS, 'Zoé', 'Noé']) expect(canevas).not.toContain(nom);

    await choisir('anonymat-aucun');
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('Zoé Bastide');
    expect(await page.locator('.vue-personne-nom').allTextContents()).toContain('Noé Bastide');
  });

  it.each([
    ['with the browser', false],
    ['where the browser offers no idle callbacks', true],
  ])(
    'has each mode drawn ahead while idle (%s), from the genogram as it is, and an edit under a mode redraws only what it changed',
    async (_, sansRepos) => {
      await ouvrir(FAMILLE, 'fr-FR', sansRepos);
      expect(await page.evaluate(() => 'requestIdleCallback' in window)).toBe(!sansRepos);
      // Every view the editor asks of the engine: the mode, and how many nodes the answer carries.
      await page.evaluate(() => {
        const w = window as unknown as { vuesDemandees: { mode: string; noeuds: number }[] };
        w.vuesDemandees = [];
        const session = (window.editeurEssai!.controleur as unknown as { session: Record<string, unknown> }).session;
        const vueDepuis = session.vueDepuis as (
          options: { anonymat?: string },
          depuis: number,
        ) => { nodes: { elements: unknown[] } };
        session.vueDepuis = (options: { anonymat?: string }, depuis: number) => {
          const reponse = vueDepuis.call(session, options, depuis);
          w.vuesDemandees.push({ mode: options.anonymat ?? 'aucun', noeuds: reponse.nodes.elements.length });
          return reponse;
        };
      });
      const demandees = () =>
        page.evaluate(() =>
          (window as unknown as { vuesDemandees: { mode: string }[] }).vuesDemandees.map((v) => v.mode),
        );
      /** Chooses `mode` and reads the lists the canvas then draws: what the engine was asked meanwhile. */
      const choisirEtLire = (mode: string) =>
        page.evaluate((m) => {
          const w = window as unknown as { vuesDemandees: { mode: string }[] };
          w.vuesDemandees = [];
          const c = window.editeurEssai!.controleur;
          c.operations.actions.choisirAnonymat(m as 'initiales' | 'codes');
          c.vueAffichee();
          return w.vuesDemandees.map((v) => v.mode);
        }, mode);

      // An edit with the names shown: the modes are made again once the changes pause.
      await page.evaluate(() => {
        const c = window.editeurEssai!.controleur;
        c.surClicNoeud('node-emma');
        c.operations.ficheMembre.onUpdateMetadata('identity', 'firstName', 'Zoé');
      });
      await expect.poll(() => nomSurCanevas('node-emma')).toBe('Zoé Bastide');
      await expect
        .poll(async () => (await demandees()).filter((m) => m !== 'aucun').toSorted(), { timeout: 10_000 })
        .toEqual(['codes', 'initiales']);

      // Chosen now, each mode is drawn from what was made, the edit included.
      expect(await choisirEtLire('initiales')).toEqual([]);
      await expect.poll(() => nomSurCanevas('node-emma')).toBe('Z. B.');
      expect(await titre()).toBe('L. R.');
      expect(await choisirEtLire('codes')).toEqual([]);
      await expect.poll(() => nomSurCanevas('node-emma')).toBe('P2');

      // Under initials, once the engine holds their answer again (it holds one
      // for both modes), a change to Marc crosses the seam alone and leaves
      // every other drawn element as it was but his lines, whose spoken
      // descriptions name him.
      await choisir('anonymat-initiales');
      await expect.poll(() => nomSurCanevas('node-emma')).toBe('Z. B.');
      await expect
        .poll(
          () =>
            page.evaluate(() => {
              const c = window.editeurEssai!.controleur as unknown as {
                vuesParMode: Map<string, { version: number }>;
                versionsEnvoyees: number[];
              };
              return c.versionsEnvoyees.includes(c.vuesParMode.get('initiales')!.version);
            }),
          { timeout: 10_000 },
        )
        .toBe(true);
      const { changes, envoyes } = await page.evaluate(() => {
        const w = window as unknown as { vuesDemandees: { mode: string; noeuds: number }[] };
        w.vuesDemandees = [];
        const c = window.editeurEssai!.controleur;
        const avant = c.vue();
        c.surClicNoeud('node-marc');
        c.operations.ficheMembre.onUpdateMetadata('identity', 'firstName', 'Yves');
        const apres = c.vue();
        const parId = new Map<string, object>([...avant.nodes, ...avant.edges].map((e) => [e.id, e]));
        return {
          changes: [...apres.nodes, ...apres.edges].filter((e) => parId.get(e.id) !== e).map((e) => e.id),
          envoyes: w.vuesDemandees.filter((v) => v.mode === 'initiales').map((v) => v.noeuds),
        };
      });
      expect(envoyes).toEqual([1]);
      expect(changes.toSorted()).toEqual(['edge-fe', 'edge-lm', 'edge-ml', 'node-marc']);
      await expect.poll(() => nomSurCanevas('node-marc')).toBe('Y. B.');
      const canevas = await texteDuCanevas();
      for (const nom of [...NOMS_SAISIS, 'Zoé', 'Yves']) expect(canevas).not.toContain(nom);
    },
  );

  it('titles an index patient without names "Dossier anonymisé" under a mode, the age kept', async () => {
    const sansNom = {
      ...FAMILLE,
      id: 'patient-1765000000000-sansno',
      // The index patient has no name fields; the record keeps the names it was created with.
      nodes: [
        {
          id: 'patient',
          type: 'genogram',
          position: { x: 0, y: 0 },
          data: { metadata: { identity: { gender: 'femme', birthDate: '1980' }, isPatient: true } },
        },
        ...FAMILLE.nodes.filter((n) => n.id !== 'patient'),
      ],
    };
    await ouvrir(sansNom);
    await choisir('anonymat-codes');
    await expect.poll(() => nomSurCanevas('node-emma')).toBe('P2');
    expect(await titre()).toBe('Dossier anonymisé');
    expect(await page.locator('.editeur-entete').textContent()).toBe('Dossier anonymisé · ~46 ans');
  });
});

describe('the picture', () => {
  it('is a PNG twice the size of its SVG document, named after the patient, or anonymous under a mode', async () => {
    await ouvrir();
    const svg = (await documentImage())!;
    expect(svg.markup).toContain('Léa');
    const { nom, octets } = await telechargerImage();
    expect(nom).toBe(`genogramme-Léa-Roux-${new Date().toISOString().slice(0, 10)}.png`);
    expect(taillePng(octets)).toEqual({ width: Math.round(svg.width * 2), height: Math.round(svg.height * 2) });
    // What the browser decodes from the file is the document drawn over white at that size.
    const comparaison = await page.evaluate(
      async ({ png, markup }) => {
        const fichier = await createImageBitmap(
          new Blob([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))], { type: 'image/png' }),
        );
        const { width, height } = fichier;
        const pixels = (dessiner: (g: CanvasRenderingContext2D) => void) => {
          const toile = document.createElement('canvas');
          toile.width = width;
          toile.height = height;
          const g = toile.getContext('2d')!;
          g.fillStyle = '#fff';
          g.fillRect(0, 0, width, height);
          dessiner(g);
          return g.getImageData(0, 0, width, height).data;
        };
        const image = new Image();
        image.src = URL.createObjectURL(new Blob([markup], { type: 'image/svg+xml' }));
        await image.decode();
        const attendus = pixels((g) => g.drawImage(image, 0, 0, width, height));
        const lus = pixels((g) => g.drawImage(fichier, 0, 0));
        let ecarts = 0;
        let encre = 0;
        for (let i = 0; i < lus.length; i += 4) {
          const ecart = Math.max(...[0, 1, 2].map((k) => Math.abs(lus[i + k]! - attendus[i + k]!)));
          if (ecart > 64) ecarts += 1;
          if (lus[i]! < 128) encre += 1;
        }
        return { pixels: lus.length / 4, ecarts, encre, coin: [...lus.slice(0, 4)] };
      },
      { png: octets.toString('base64'), markup: svg.markup },
    );
    expect(comparaison.coin).toEqual([255, 255, 255, 255]);
    expect(comparaison.encre).toBeGreaterThan(1000);
    // Edges of shapes may be smoothed a shade apart; nothing more.
    expect(comparaison.ecarts).toBeLessThan(comparaison.pixels / 1000);

    await choisir('anonymat-codes');
    const anonyme = (await documentImage())!;
    const image = await telechargerImage();
    expect(image.nom).toMatch(/^genogramme-anonyme-\d{4}-\d{2}-\d{2}\.png$/);
    expect(taillePng(image.octets)).toEqual({ width: anonyme.width * 2, height: anonyme.height * 2 });
    expect(dialogues).toEqual([]);
  });

  it('of a genogram too large for twice its size is made at the largest size a canvas holds', async () => {
    // Two pinned persons far apart keep their places through the automatic layout.
    const large = {
      ...FAMILLE,
      id: 'patient-1765000000000-large1',
      nodes: [
        {
          ...personne('patient', 'Léa', 'Roux', 'femme', { isPatient: true, pinned: true }),
          position: { x: 0, y: 0 },
        },
        { ...personne('node-loin', 'Loin', 'Roux', 'homme', { pinned: true }), position: { x: 8500, y: 8500 } },
      ],
      edges: [],
    };
    await ouvrir(large);
    const svg = (await documentImage())!;
    // Twice the size would be past the area a canvas can draw into.
    expect(svg.width * 2 * svg.height * 2).toBeGreaterThan(16384 * 16384);
    // A quarter of a billion pixels to draw and encode: slow on a busy machine.
    const { octets } = await telechargerImage(240_000);
    const { width, height } = taillePng(octets);
    expect(width * height).toBeLessThanOrEqual(16384 * 16384);
    expect(width).toBeGreaterThan(svg.width * 1.8);
    expect(Math.abs(width / height - svg.width / svg.height)).toBeLessThan(0.01);
    expect(dialogues).toEqual([]);
  }, 300_000);

  it('is made whatever characters the names hold', async () => {
    const etrange = {
      ...FAMILLE,
      id: 'patient-1765000000000-etrang',
      firstName: 'Zoé 🌿\u0001',
      lastName: 'حداد\u202E<&>',
      nodes: FAMILLE.nodes.map((n) =>
        n.id === 'patient'
          ? personne('patient', 'Zoé 🌿\u0001\u0007', 'حداد\u202E<&>\uFFFF', 'femme', { isPatient: true })
          : n.id === 'node-marc'
            ? personne('node-marc', '\uD800Marc', '"\'\u0000', 'homme', { household: '\u0008Foyer\u001F' })
            : n,
      ),
    };
    await ouvrir(etrange);
    const svg = (await documentImage())!;
    const { nom, octets } = await telechargerImage();
    expect(taillePng(octets)).toEqual({ width: svg.width * 2, height: svg.height * 2 });
    expect(nom).toBe(`genogramme-Zoé 🌿-حداد&-${new Date().toISOString().slice(0, 10)}.png`);
    expect(dialogues).toEqual([]);
  });
});
