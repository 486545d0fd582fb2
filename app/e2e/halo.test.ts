// The quick-add toolbar around the selected person, with the member and
// relation sheets, in the real editor opened from the home screen. The
// genogram is built and qualified through these controls only; the journeys
// read the editor's state (on the development server) but never change the
// document through it.
import type { Locator, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { chromiumDuFichier } from './browser';
import { etatEditeur, ouvrirDossier, ouvrirPageDev } from './dossier-ouvert';
import { PASSWORD, seedPatients, setUpVault } from './journeys';

// Paul and Jeanne, married, parents of Léa, the index patient.
const personne = (id: string, firstName: string, gender: string, patient = false) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { firstName, lastName: 'Roux', gender }, isPatient: patient } },
});
const lien = (
  id: string,
  source: string,
  sourceHandle: string,
  target: string,
  targetHandle: string,
  structuralType: string,
) => ({
  id,
  source,
  sourceHandle,
  target,
  targetHandle,
  type: 'relation',
  data: { structuralType },
});
const FAMILLE = {
  id: 'patient-1765000000000-roux02',
  firstName: 'Léa',
  lastName: 'Roux',
  birthDate: '',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 10,
  nodes: [
    personne('node-paul', 'Paul', 'homme'),
    // Born about 1950 and dead in 2010: her years stand on two lines.
    {
      ...personne('node-jeanne', 'Jeanne', 'femme'),
      data: {
        metadata: {
          identity: {
            firstName: 'Jeanne',
            lastName: 'Roux',
            gender: 'femme',
            birthDate: 'vers 1950',
            deathDate: '2010',
            isDeceased: true,
          },
          isPatient: false,
        },
      },
    },
    { id: 'union-1', type: 'union', position: { x: 0, y: 0 }, data: {} },
    personne('patient', 'Léa', 'femme', true),
  ],
  edges: [
    lien('edge-pj', 'node-paul', 'right', 'union-1', 'union-left', 'mariage'),
    lien('edge-jp', 'node-jeanne', 'left', 'union-1', 'union-right', 'mariage'),
    lien('edge-fl', 'union-1', 'union-children', 'patient', 'top', 'filiation'),
  ],
};

let page: Page;
let erreurs: string[];

const chromium = chromiumDuFichier();

async function ouvrirDev(langue?: string, viewport = { width: 1400, height: 900 }): Promise<void> {
  ({ page, erreurs } = await ouvrirPageDev(chromium.browser, langue ? { langue, viewport } : { viewport }));
}

// ---- Reading the page --------------------------------------------------------

const noeud = (id: string) => page.locator(`.react-flow__node[data-id="${id}"]`);
const selectionner = (id: string) => noeud(id).locator('.vue-personne-symbole').click();
const etat = () => etatEditeur(page);
const pilule = (nom: string) => page.locator('.halo-pilule', { hasText: nom });
const entree = (nom: string) => page.getByRole('menuitem', { name: nom, exact: true });
const actions = () => page.getByRole('toolbar', { name: 'Actions sur la personne' });
const membre = () => page.getByRole('complementary', { name: 'Fiche du membre' });
const relation = () => page.getByRole('complementary', { name: 'Fiche de la relation' });
// The linking banner; the backup chip's status line is the page's other status.
const banniere = () => page.locator('.bandeau-liaison[role="status"]');
/** The labels drawn on the lines, one text line per line of the label. */
const libellesTraits = () =>
  page.locator('.vue-relation-libelle').evaluateAll((els) => els.map((e) => (e as HTMLElement).innerText));

/** The persons as stored, by first name. */
async function personnes(): Promise<Record<string, string>> {
  return page.evaluate(() =>
    Object.fromEntries(
      window
        .editeurEssai!.controleur.vue()
        .nodes.filter((n) => n.type === 'genogram')
        .map((n) => [(n.data as { metadata: { identity: { firstName: string } } }).metadata.identity.firstName, n.id]),
    ),
  );
}

/** The lines as stored. */
function lignes(): Promise<
  Array<{ id: string; source: string; target: string; targetHandle: string; data: Record<string, unknown> }>
> {
  return page.evaluate(() =>
    window.editeurEssai!.controleur.vue().edges.map(({ id, source, target, targetHandle, data }) => ({
      id,
      source,
      target,
      targetHandle,
      data: data as Record<string, unknown>,
    })),
  );
}

/** Where the canvas draws each node it shows (folded ones are not there). */
function positionsCanevas(): Promise<Record<string, string>> {
  return page
    .locator('.react-flow__node')
    .evaluateAll((els) =>
      Object.fromEntries(els.map((el) => [el.getAttribute('data-id')!, (el as HTMLElement).style.transform])),
    );
}

/** What the document holds, without the sizes and selection flags the canvas reports. */
function documentStocke(): Promise<unknown> {
  return page.evaluate(() => {
    const { nodes, edges } = window.editeurEssai!.controleur.vue();
    return {
      nodes: nodes.map(({ id, type, position, data }) => ({ id, type, position, data })),
      edges: edges.map(({ id, source, sourceHandle, target, targetHandle, data }) => ({
        id,
        source,
        sourceHandle,
        target,
        targetHandle,
        data,
      })),
    };
  });
}

/** Adds a relative from the halo of the person shown and names it on the canvas; gives its id. */
async function nommerNouvelle(prenom: string): Promise<string> {
  const champ = page.locator('.saisie-prenom');
  await champ.waitFor();
  await champ.fill(prenom);
  await champ.press('Enter');
  await champ.waitFor({ state: 'detached' });
  return (await etat()).personne!;
}

async function ajouterParHaut(de: string, type: string, prenom: string): Promise<string> {
  await selectionner(de);
  await pilule('Parents / fratrie').click();
  await entree(type).click();
  return nommerNouvelle(prenom);
}

/**
 * Opens the link menu of the person shown. On a loaded machine a press that
 * comes while the halo of a newly selected person is still being placed was
 * seen not to open it once; the press is then made again, never twice on an
 * open menu.
 */
async function ouvrirMenuLien(): Promise<void> {
  await expect
    .poll(
      async () => {
        if ((await pilule('Lien').getAttribute('aria-expanded')) !== 'true') await pilule('Lien').click();
        return entree('Mettre en couple').isVisible();
      },
      { timeout: 15000, interval: 300 },
    )
    .toBe(true);
}

const fermerPanneaux = () => page.locator('.react-flow__pane').click({ position: { x: 20, y: 500 } });

/** The sections of the member sheet are closed at first. */
async function section(titre: string): Promise<Locator> {
  const bouton = membre().getByRole('button', { name: titre, exact: true });
  if ((await bouton.getAttribute('aria-expanded')) === 'false') await bouton.click();
  return membre();
}

/** A fresh profile holding the small family, its record open. */
async function ouvrirFamille(viewport = { width: 1400, height: 900 }): Promise<void> {
  ({ page, erreurs } = await ouvrirDossier(chromium.browser, FAMILLE, viewport));
}

const focalise = () =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    return el?.closest('.react-flow__node')?.getAttribute('data-id') ?? el?.textContent ?? null;
  });

// ---- Journeys -------------------------------------------------------------------

describe('quick-add toolbar', () => {
  it('builds and qualifies a three-generation genogram through the halo and the sheets, then undoes and redoes it all', async () => {
    await ouvrirDev();
    await setUpVault(page, PASSWORD, false);
    await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
    await page.getByLabel('Prénom').fill('Léa');
    await page.getByLabel('Nom', { exact: true }).fill('Roux');
    await page.getByRole('button', { name: 'Créer le dossier' }).click();
    await page.locator('[data-ecran="editeur"]').waitFor();
    await page.waitForFunction(() => window.editeurEssai !== undefined);
    await noeud('patient').locator('.vue-personne-nom').waitFor();
    const depart = await documentStocke();

    // Alone on the canvas: no link pill; without parents, no half-sibling.
    await selectionner('patient');
    await pilule('Parents / fratrie').waitFor();
    expect(await page.locator('[data-visite="halo-lien"]').count()).toBe(0);
    await pilule('Parents / fratrie').click();
    for (const demi of ['Demi-frère', 'Demi-sœur']) {
      expect(await entree(demi).getAttribute('aria-disabled')).toBe('true');
      expect(await entree(demi).getAttribute('title')).toBe("Ajoutez d'abord un père ou une mère à cette personne.");
    }
    await entree('Demi-sœur').click({ force: true });
    expect(await entree('Demi-sœur').isVisible()).toBe(true);
    expect((await etat()).personne).toBe('patient');
    await pilule('Parents / fratrie').click();
    expect(await entree('Père').count()).toBe(0);

    const paul = await ajouterParHaut('patient', 'Père', 'Paul');
    const jeanne = await ajouterParHaut('patient', 'Mère', 'Jeanne');
    await selectionner('patient');
    await pilule('Parents / fratrie').click();
    for (const parent of ['Père', 'Mère']) {
      expect(await entree(parent).getAttribute('aria-disabled')).toBe('true');
      expect(await entree(parent).getAttribute('title')).toBe('Cette personne a déjà deux parents renseignés.');
    }
    await entree('Frère').click();
    const hugo = await nommerNouvelle('Hugo');

    // A half-sister: on whose side?
    await selectionner('patient');
    await pilule('Parents / fratrie').click();
    await entree('Demi-sœur').click();
    const question = page.getByRole('menu', { name: 'Du côté de qui ?' });
    expect(await question.getByRole('menuitem').allTextContents()).toEqual(['Paul Roux', 'Jeanne Roux', 'Annuler']);
    await question.getByRole('menuitem', { name: 'Paul Roux' }).click();
    const zoe = await nommerNouvelle('Zoé');

    await selectionner('patient');
    await pilule('Conjoint·e').click();
    const marc = await nommerNouvelle('Marc');

    // The first child asks with whom; the second too.
    const enfants: string[] = [];
    for (const prenom of ['Emma', 'Noé']) {
      await selectionner('patient');
      await pilule('Enfant').click();
      const avecQui = page.getByRole('menu', { name: 'Avec qui ?' });
      expect(await avecQui.getByRole('menuitem').allTextContents()).toEqual([
        'Avec Marc',
        'Avec un·e autre partenaire (hors génogramme)',
        'Annuler',
      ]);
      await avecQui.getByRole('menuitem', { name: 'Avec Marc' }).click();
      enfants.push(await nommerNouvelle(prenom));
    }
    const [emma, noe] = enfants as [string, string];
    expect(await personnes()).toEqual({
      Léa: 'patient',
      Paul: paul,
      Jeanne: jeanne,
      Hugo: hugo,
      Zoé: zoe,
      Marc: marc,
      Emma: emma,
      Noé: noe,
    });

    // Zoé hangs from a union of Paul alone; Emma and Noé from Léa and Marc's.
    const parEnfant = async (id: string) => {
      const edges = await lignes();
      const union = edges.find((e) => e.target === id && e.data.structuralType === 'filiation')!.source;
      return edges
        .filter((e) => e.target === union && e.targetHandle.startsWith('union-'))
        .map((e) => e.source)
        .sort();
    };
    expect(await parEnfant(zoe)).toEqual([paul]);
    expect(await parEnfant('patient')).toEqual([jeanne, paul].sort());
    expect(await parEnfant(emma)).toEqual([marc, 'patient'].sort());
    expect(await parEnfant(noe)).toEqual([marc, 'patient'].sort());

    // Twins, from Emma's sheet; the sheet hides the actions bar but not the pills.
    await selectionner(emma);
    await actions().getByRole('button', { name: 'Fiche' }).click();
    await membre().waitFor();
    expect(await actions().count()).toBe(0);
    expect(await pilule('Enfant').isVisible()).toBe(true);
    await section('Ajouter ou relier une personne');
    await membre().getByRole('button', { name: '+ Relier à une personne du génogramme' }).click();
    await membre().getByLabel('Personne à relier').selectOption({ label: 'Noé Roux' });
    await membre().getByLabel('Nature du lien').selectOption('jumeaux');
    await membre().getByRole('button', { name: 'Créer le lien' }).click();
    await expect.poll(async () => (await lignes()).some((e) => e.data.structuralType === 'jumeaux')).toBe(true);
    const jumeaux = (await lignes()).find((e) => e.data.structuralType === 'jumeaux')!;
    expect([jumeaux.source, jumeaux.target].sort()).toEqual([emma, noe].sort());

    // A clinical condition and an event for Léa, in her sheet.
    await selectionner('patient');
    await (await section('Conditions cliniques')).getByLabel('Trouble psychique').check();
    await (await section('Chronologie')).getByRole('button', { name: '+ Ajouter un événement' }).click();
    await membre().getByLabel("Date de l'événement 1").fill('2001');
    await membre().getByLabel("Description de l'événement 1").fill('Déménagement à Lyon');
    await expect
      .poll(async () => {
        const nodes = (await documentStocke()) as {
          nodes: Array<{ id: string; data: { metadata: { identity: { clinical: string[] }; timeline: unknown[] } } }>;
        };
        const lea = nodes.nodes.find((n) => n.id === 'patient')!.data.metadata;
        return { clinical: lea.identity.clinical, timeline: lea.timeline };
      })
      .toEqual({
        clinical: ['illnessMental'],
        timeline: [expect.objectContaining({ date: '2001', description: 'Déménagement à Lyon' })],
      });

    // Léa and Marc divorced: the union point selects the couple line.
    await fermerPanneaux();
    const unionCouple = (await lignes()).find((e) => e.source === marc && e.targetHandle.startsWith('union-'))!.target;
    await noeud(unionCouple).click();
    await relation().waitFor();
    await relation().getByLabel('Type de relation (structurel)').selectOption('divorce');
    await relation().getByLabel('Mariage').fill('1985');
    await relation().getByLabel('Divorce').fill('1996');
    await expect.poll(libellesTraits).toContain('m 1985\nd 1996');
    expect(await relation().getByText('Sur le trait : « m 1985 — d 1996 »').count()).toBe(1);

    // Physical violence suffered by Emma from her mother: started from Emma as the victim.
    await selectionner(emma);
    await ouvrirMenuLien();
    await entree('Violence physique').click();
    expect(await page.getByRole('group', { name: 'Violence physique — rôle de Emma' }).count()).toBe(1);
    await entree('Victime').click();
    expect(await banniere().locator('strong').textContent()).toBe('Violence physique');
    await selectionner('patient');
    await banniere().waitFor({ state: 'detached' });
    const violence = (await lignes()).find((e) => e.data.emotionalType === 'violence-physique')!;
    // Drawn from the mother down to the child, the arrow at its end: on Emma.
    expect(violence).toMatchObject({ source: 'patient', target: emma, data: { direction: 'aToB' } });
    const trace = page.locator(`.react-flow__edge[data-id="${violence.id}"] path[marker-end]`);
    expect(await trace.count()).toBe(1);
    expect(await page.locator(`.react-flow__edge[data-id="${violence.id}"] path[marker-start]`).count()).toBe(0);

    // Back to the patient alone, then forward to everything again.
    const fin = await documentStocke();
    const annuler = page.getByRole('button', { name: 'Annuler la dernière action' });
    const retablir = page.getByRole('button', { name: "Rétablir l'action annulée" });
    let pas = 0;
    while (await annuler.isEnabled()) {
      await annuler.click();
      pas += 1;
    }
    expect(await documentStocke()).toEqual(depart);
    expect(await page.locator('.react-flow__node-genogram').count()).toBe(1);
    for (let i = 0; i < pas; i += 1) await retablir.click();
    expect(await retablir.isDisabled()).toBe(true);
    expect(await documentStocke()).toEqual(fin);
    await expect.poll(libellesTraits).toContain('m 1985\nd 1996');
    expect(erreurs).toEqual([]);
  });

  it('closes its menus on Escape before the selection is released, and leaves Escape to linking mode first', async () => {
    await ouvrirFamille();
    await selectionner('patient');
    await pilule('Lien').click();
    await entree('Mettre en couple').waitFor();
    await page.keyboard.press('Escape');
    expect(await entree('Mettre en couple').count()).toBe(0);
    expect((await etat()).personne).toBe('patient');
    await page.keyboard.press('Escape');
    expect((await etat()).personne).toBeNull();
    expect(await pilule('Lien').count()).toBe(0);
    expect(await focalise()).toBe('patient');

    // The sheet closes first and keeps the person; then the person is released.
    await selectionner('patient');
    await actions().getByRole('button', { name: 'Fiche' }).click();
    await membre().waitFor();
    // The sheet shows the stored value: an undo shows at once.
    const prenom = membre().getByLabel('Prénom', { exact: true });
    await prenom.fill('Léana');
    await page.getByRole('button', { name: 'Annuler la dernière action' }).click();
    expect(await prenom.inputValue()).toBe('Léa');
    await prenom.press('Escape');
    expect(await membre().count()).toBe(0);
    expect(await etat()).toMatchObject({ personne: 'patient', ficheOuverte: false });
    await page.keyboard.press('Escape');
    expect((await etat()).personne).toBeNull();

    // From the keyboard: Enter on a focused person selects it and the halo takes the focus.
    await noeud('node-jeanne').focus();
    await page.keyboard.press('Enter');
    expect((await etat()).personne).toBe('node-jeanne');
    await expect.poll(focalise).toBe('+Parents / fratrie');
    await page.keyboard.press('Enter');
    await expect.poll(focalise).toBe('Père');
    await page.keyboard.press('Escape');
    expect(await entree('Père').count()).toBe(0);
    expect((await etat()).personne).toBe('node-jeanne');

    // Abuse: the role of the starting person gives the direction.
    await selectionner('patient');
    await pilule('Lien').click();
    await entree('Violence physique').click();
    expect(await entree('Mettre en couple').count()).toBe(0);
    await entree('Retour').click();
    await entree('Violence physique').click();
    await entree('Victime').click();
    expect(await banniere().locator('.bandeau-liaison-texte').textContent()).toBe(
      'Touchez la 2ᵉ personne à relier — Violence physique.',
    );
    expect((await etat()).liaison?.demande).toEqual({
      value: 'violence-physique',
      label: 'Violence physique',
      direction: 'bToA',
    });

    // Linking mode has Escape before an open menu of the halo.
    await pilule('Lien').click();
    await entree('Mettre en couple').waitFor();
    await page.keyboard.press('Escape');
    expect(await banniere().count()).toBe(0);
    expect(await entree('Mettre en couple').count()).toBe(1);
    await page.keyboard.press('Escape');
    expect(await entree('Mettre en couple').count()).toBe(0);
    expect((await etat()).personne).toBe('patient');
    expect(erreurs).toEqual([]);
  });

  it('cycles the gender H, F, ?, H and pins the person, each one undo step; stands higher over a two-line date label', async () => {
    await ouvrirFamille();
    // Pixels between the person's box and the bottom of the top pill, and the canvas zoom.
    const ecartHaut = async (id: string) => {
      await selectionner(id);
      const boite = (await noeud(id).boundingBox())!;
      const haut = (await pilule('Parents / fratrie').boundingBox())!;
      const zoom = await page
        .locator('.react-flow__viewport')
        .evaluate((el) => new DOMMatrixReadOnly(getComputedStyle(el).transform).a);
      return { ecart: boite.y - (haut.y + haut.height), zoom };
    };
    const simple = await ecartHaut('node-paul');
    expect(simple.ecart).toBeCloseTo(14, 0);
    const empile = await ecartHaut('node-jeanne');
    expect(empile.ecart).toBeCloseTo(14 + 12 * empile.zoom, 0);

    await selectionner('node-paul');
    const genre = () => actions().locator('.halo-genre');
    const lu = async () => [await genre().textContent(), await genre().getAttribute('aria-label')];
    expect(await lu()).toEqual(['H', 'Genre : homme. Cliquer pour changer.']);
    await genre().click();
    expect(await lu()).toEqual(['F', 'Genre : femme. Cliquer pour changer.']);
    // A pause longer than the coalescing window: each press is its own step.
    await page.waitForTimeout(850);
    await genre().click();
    expect(await lu()).toEqual(['?', 'Genre : indéterminé. Cliquer pour changer.']);
    await page.waitForTimeout(850);
    await genre().click();
    expect(await lu()).toEqual(['H', 'Genre : homme. Cliquer pour changer.']);

    const epingle = actions().getByRole('button', { name: 'Fixer la position de cette personne' });
    await epingle.click();
    const fixee = actions().getByRole('button', { name: 'Position fixée. Libérer la position de cette personne' });
    expect(await fixee.getAttribute('aria-pressed')).toBe('true');
    expect(await noeud('node-paul').locator('.vue-personne-cadenas').count()).toBe(1);

    await page.getByRole('button', { name: 'Annuler la dernière action' }).click();
    expect(await fixee.count()).toBe(0);
    await page.getByRole('button', { name: 'Annuler la dernière action' }).click();
    expect(await lu()).toEqual(['?', 'Genre : indéterminé. Cliquer pour changer.']);
    // No branch hangs from anyone yet: no branch button.
    expect(await actions().getByRole('button').count()).toBe(5);
  });
  it('writes the gender letters of the interface language', async () => {
    await ouvrirDev('en');
    await seedPatients(page, [FAMILLE]);
    await page.locator('[data-ecran="coffre"]').waitFor();
    await page.getByLabel('Password (at least 8 characters)').fill(PASSWORD);
    await page.getByLabel('Confirm the password').fill(PASSWORD);
    await page.getByLabel('Generate a recovery code (strongly recommended)').uncheck();
    await page.getByRole('button', { name: 'Encrypt my records and continue' }).click();
    await page.getByRole('button', { name: 'Open the record of Léa Roux' }).click();
    await noeud('patient').locator('.vue-personne-nom').waitFor();

    const genre = page.locator('.halo-genre');
    const lu = async () => [await genre.textContent(), await genre.getAttribute('aria-label')];
    await selectionner('node-paul');
    expect(await lu()).toEqual(['M', 'Gender: man. Click to change.']);
    await selectionner('node-jeanne');
    expect(await lu()).toEqual(['F', 'Gender: woman. Click to change.']);
  });

  it('stays within reach: inside the canvas for a person of the top row, and off the union point', async () => {
    // Short enough for the fitted view to put the grandparents' row against the top bar.
    await ouvrirFamille({ width: 1000, height: 560 });
    const canevas = (await page.locator('.react-flow').boundingBox())!;
    const dedans = (r: { x: number; y: number; width: number; height: number }) =>
      r.y >= canevas.y &&
      r.x >= canevas.x &&
      r.y + r.height <= canevas.y + canevas.height &&
      r.x + r.width <= canevas.x + canevas.width;
    for (const id of ['node-paul', 'node-jeanne']) {
      await selectionner(id);
      for (const partie of [
        actions(),
        pilule('Parents / fratrie'),
        pilule('Conjoint·e'),
        pilule('Lien'),
        pilule('Enfant'),
      ]) {
        await expect.poll(async () => dedans((await partie.boundingBox())!), { message: id }).toBe(true);
      }
    }

    // Jeanne selected, her partner pill must leave the couple's union point to the pointer.
    const point = (await noeud('union-1').locator('.vue-union').boundingBox())!;
    const personnesAvant = Object.keys(await personnes()).length;
    await page.mouse.click(point.x + point.width / 2, point.y + point.height / 2);
    expect(await etat()).toMatchObject({ personne: null, lien: 'edge-jp' });
    expect(Object.keys(await personnes()).length).toBe(personnesAvant);
  });

  it('brings a new parent into sight with its first-name field, zoom unchanged', async () => {
    await ouvrirFamille({ width: 1000, height: 560 });
    const zoom = () =>
      page.locator('.react-flow__viewport').evaluate((el) => new DOMMatrixReadOnly(getComputedStyle(el).transform).a);
    const avant = await zoom();
    await selectionner('node-paul');
    await pilule('Parents / fratrie').click();
    await entree('Père').click();
    const champ = page.locator('.saisie-prenom');
    await champ.waitFor();
    const canevas = (await page.locator('.react-flow').boundingBox())!;
    await expect
      .poll(async () => {
        const r = (await champ.boundingBox())!;
        const n = (await noeud((await etat()).personne!).boundingBox())!;
        return [r, n].every((b) => b.y >= canevas.y && b.y + b.height <= canevas.y + canevas.height);
      })
      .toBe(true);
    expect(await zoom()).toBe(avant);
    await champ.fill('Henri');
    await champ.press('Enter');
    expect(Object.keys(await personnes())).toContain('Henri');
  });

  it('folds the family a partner brought, from the toolbar and the layers panel, moving nobody and storing nothing', async () => {
    await ouvrirFamille();
    await selectionner('patient');
    await pilule('Conjoint·e').click();
    const marc = await nommerNouvelle('Marc');
    const henri = await ajouterParHaut(marc, 'Père', 'Henri');
    const rose = await ajouterParHaut(marc, 'Mère', 'Rose');
    const positionsAvant = await positionsCanevas();
    const stocke = await documentStocke();

    await selectionner(marc);
    const branche = actions().getByRole('button', { name: 'Replier la branche de cette personne' });
    expect(await branche.getAttribute('title')).toBe(
      'Replier les 2 personnes qui ne tiennent au génogramme que par elle. Le reste du dessin ne bouge pas.',
    );
    await branche.click();
    await noeud(henri).waitFor({ state: 'detached' });
    expect(await noeud(rose).count()).toBe(0);
    // Marc stays, selected, and so do the others, where they were.
    const positionsPliees = await positionsCanevas();
    const retires = Object.keys(positionsAvant).filter((id) => !(id in positionsPliees));
    // The two parents and their union point.
    expect(retires).toHaveLength(3);
    expect(retires).toEqual(expect.arrayContaining([henri, rose]));
    for (const [id, position] of Object.entries(positionsPliees)) expect(position).toEqual(positionsAvant[id]);
    expect((await etat()).personne).toBe(marc);
    const deplier = actions().getByRole('button', { name: 'Branche repliée. Déplier la branche de cette personne' });
    expect(await deplier.getAttribute('aria-pressed')).toBe('true');
    expect(await page.locator('[data-visite="bouton-calques"]').innerText()).toBe('Calques · 1');

    // The panel lists the branch, folded; expanding all brings the parents back.
    await page.locator('[data-visite="bouton-calques"]').click();
    const volet = page.locator('[data-visite="volet-calques"]');
    const ligne = volet.getByRole('button', { name: /Marc/ });
    expect(await ligne.getAttribute('aria-pressed')).toBe('true');
    expect(await ligne.innerText()).toContain('2 personnes');
    await volet.getByRole('button', { name: 'Tout déplier' }).click();
    await noeud(henri).waitFor();
    expect(await positionsCanevas()).toEqual(positionsAvant);

    // Folding again with a parent selected releases it; the record never changed.
    await volet.getByRole('button', { name: /Marc/ }).click();
    await noeud(rose).waitFor({ state: 'detached' });
    await volet.getByRole('button', { name: /Marc/ }).click();
    await volet.getByRole('button', { name: 'Fermer le panneau des calques' }).click();
    // The parents were added above the first view: bring everyone in sight.
    await page.locator('.react-flow__controls-fitview').click();
    await selectionner(rose);
    await page.locator('[data-visite="bouton-calques"]').click();
    await volet.getByRole('button', { name: /Marc/ }).click();
    await noeud(rose).waitFor({ state: 'detached' });
    expect((await etat()).personne).toBeNull();
    expect(await documentStocke()).toEqual(stocke);
    expect(erreurs).toEqual([]);
  });
});
