// The genogram editor, opened from the home screen. The journeys run on the
// development server, where the open editor is reachable as
// `window.editeurEssai`: its operations stand in for the controls (toolbar,
// sheets) that call them. One journey checks the production build, where that
// handle must not exist.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { chromiumDuFichier, openApp, TERMS_STORAGE } from './browser';
import { etatEditeur, ouvrirCarte, ouvrirPageDev } from './dossier-ouvert';
import { PASSWORD, seedPatients, setUpVault, unlock } from './journeys';
import { lien, union } from './fixtures';

// Three generations: Paul and Jeanne, married, with Hugo and Léa (the index
// patient); Léa and Marc, living together, with Emma and Noé. Hugo and Léa
// are in conflict. Léa holds three lines: her children line, her half of the
// couple line and the bond with Hugo.
const personne = (
  id: string,
  firstName: string,
  lastName: string,
  gender: string,
  birthDate: string,
  patient = false,
) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { firstName, lastName, gender, birthDate }, isPatient: patient } },
});
const FAMILLE = {
  id: 'patient-1765000000000-roux01',
  firstName: 'Léa',
  lastName: 'Roux',
  birthDate: '1980',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 20,
  nodes: [
    personne('node-paul', 'Paul', 'Roux', 'homme', '1948'),
    personne('node-jeanne', 'Jeanne', 'Morel', 'femme', '1950'),
    union('union-1'),
    personne('node-hugo', 'Hugo', 'Roux', 'homme', '1983'),
    personne('patient', 'Léa', 'Roux', 'femme', '1980', true),
    personne('node-marc', 'Marc', 'Bastide', 'homme', '1978'),
    union('union-2'),
    personne('node-emma', 'Emma', 'Bastide', 'femme', '2012'),
    personne('node-noe', 'Noé', 'Bastide', 'homme', '2014'),
  ],
  edges: [
    lien('edge-pj', 'node-paul', 'right', 'union-1', 'union-left', { structuralType: 'mariage' }),
    lien('edge-jp', 'node-jeanne', 'left', 'union-1', 'union-right', { structuralType: 'mariage' }),
    lien('edge-fh', 'union-1', 'union-children', 'node-hugo', 'top', { structuralType: 'filiation' }),
    lien('edge-fl', 'union-1', 'union-children', 'patient', 'top', { structuralType: 'filiation' }),
    lien('edge-lm', 'patient', 'right', 'union-2', 'union-left', { structuralType: 'union-libre' }),
    lien('edge-ml', 'node-marc', 'left', 'union-2', 'union-right', { structuralType: 'union-libre' }),
    lien('edge-fe', 'union-2', 'union-children', 'node-emma', 'top', { structuralType: 'filiation' }),
    lien('edge-fn', 'union-2', 'union-children', 'node-noe', 'top', { structuralType: 'filiation' }),
    lien('edge-hl', 'node-hugo', 'right', 'patient', 'left', {
      structuralType: 'normal',
      emotionalType: 'conflictuelle',
    }),
  ],
};

let page: Page;
let erreursConsole: string[];

const chromium = chromiumDuFichier();

/** The application from the development server, at the vault set-up screen. */
async function ouvrirDev(): Promise<void> {
  ({ page, erreurs: erreursConsole } = await ouvrirPageDev(chromium.browser));
}

const noeud = (id: string) => page.locator(`.react-flow__node[data-id="${id}"]`);
/** The name under a person's symbol, its lines joined by a space. */
const nomAffiche = async (id: string) =>
  (await noeud(id).locator('.vue-personne-nom > div').allTextContents()).join(' ');
const selectionnees = () =>
  page
    .locator('.react-flow__node:has(.vue-personne-symbole.selectionne)')
    .evaluateAll((els) => els.map((e) => e.getAttribute('data-id')));

/** Opens Léa Roux's record from the home screen and waits for the canvas to have measured it. */
async function ouvrirDossier(): Promise<void> {
  await ouvrirCarte(page, FAMILLE.id);
  await noeud('node-noe').locator('.vue-personne-nom').waitFor();
}

/** A fresh profile holding the family, the vault set up, the record open. */
async function ouvrirFamille(): Promise<void> {
  await ouvrirDev();
  await seedPatients(page, [FAMILLE]);
  await setUpVault(page, PASSWORD, false);
  await ouvrirDossier();
}

const etat = () => etatEditeur(page);

/** Every node's position, by id, as the editor holds them. */
const positions = () =>
  page.evaluate(() =>
    Object.fromEntries(window.editeurEssai!.controleur.vue().nodes.map((n) => [n.id, n.position])),
  ) as Promise<Record<string, { x: number; y: number }>>;

const nodeIds = () =>
  page.evaluate(() => window.editeurEssai!.controleur.vue().nodes.map((n) => n.id)) as Promise<string[]>;

/** Runs `action` and answers the dialog it opens; gives the dialog's text. */
async function repondre(oui: boolean, action: () => Promise<unknown>): Promise<string> {
  let texte = '';
  page.once('dialog', (dialog) => {
    texte = dialog.message();
    void (oui ? dialog.accept() : dialog.dismiss());
  });
  await action();
  return texte;
}

const selectionner = (id: string) => noeud(id).locator('.vue-personne-symbole').click();
/** A level line has no height, which the locator's own click refuses: the pointer goes to its middle. */
async function cliquerLien(id: string): Promise<void> {
  const boite = (await page.locator(`.react-flow__edge[data-id="${id}"] .react-flow__edge-interaction`).boundingBox())!;
  await page.mouse.click(boite.x + boite.width / 2, boite.y + boite.height / 2);
}
// Top middle: clear of the nodes and of a sheet open against the right edge.
const cliquerFond = () => page.locator('.react-flow__pane').click({ position: { x: 600, y: 20 } });

describe('genogram editor', () => {
  it('opens a record from the home screen of the built application, selects on click and leads back to the list', async () => {
    ({ page } = await openApp(chromium.browser, { storage: TERMS_STORAGE }));
    await setUpVault(page, PASSWORD, false);
    await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
    await page.getByLabel('Prénom').fill('Léa');
    await page.getByLabel('Nom', { exact: true }).fill('Roux');
    await page.getByRole('button', { name: 'Créer le dossier' }).click();
    await page.locator('[data-ecran="editeur"]').waitFor();
    expect(await page.locator('.editeur-titre').textContent()).toBe('Léa Roux');
    expect(await page.getByRole('region', { name: 'Ziridarivo de Léa Roux — schéma interactif' }).count()).toBe(1);
    // The journeys' handle exists only in the development server.
    expect(await page.evaluate(() => 'editeurEssai' in window)).toBe(false);

    expect(await page.getByRole('button', { name: 'Annuler la dernière action' }).isDisabled()).toBe(true);
    await noeud('patient').locator('.vue-personne-symbole').click();
    await expect.poll(selectionnees).toEqual(['patient']);
    await page.locator('.react-flow__pane').click({ position: { x: 40, y: 300 } });
    await expect.poll(selectionnees).toEqual([]);

    await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
    await page.locator('[data-ecran="accueil"]').waitFor();
    expect(await page.locator('.carte-nom').allTextContents()).toEqual(['Léa Roux']);
  });

  it('selects a person, the couple line of a union point, a line, and nothing on the empty canvas', async () => {
    await ouvrirFamille();
    await selectionner('node-hugo');
    await expect.poll(selectionnees).toEqual(['node-hugo']);
    expect(await etat()).toMatchObject({ personne: 'node-hugo', lien: null });

    // A union point stands for its couple line, on the right-hand partner's half.
    await noeud('union-2').click();
    expect(await etat()).toMatchObject({ personne: null, lien: 'edge-ml' });
    expect(await selectionnees()).toEqual([]);

    await page.evaluate(() => window.editeurEssai!.controleur.surDoubleClicNoeud('node-emma'));
    expect(await etat()).toMatchObject({ personne: 'node-emma', lien: null, ficheOuverte: true });
    await cliquerLien('edge-hl');
    expect(await etat()).toMatchObject({ personne: null, lien: 'edge-hl', ficheOuverte: false });

    await cliquerFond();
    expect(await etat()).toMatchObject({ personne: null, lien: null, foyer: null, renommage: null });
  });

  it('deletes a person with its three lines only on a yes, and undoes and redoes it', async () => {
    await ouvrirFamille();
    const avant = await etat();
    const noeudsAvant = await nodeIds();
    await selectionner('patient');
    const supprimer = () => page.evaluate(() => window.editeurEssai!.controleur.operations.halo.onDeletePerson());

    expect(await repondre(false, supprimer)).toBe(
      'Supprimer Léa Roux du génogramme ? Les 3 liens qui la rattachent à sa famille disparaissent avec elle.',
    );
    expect(await nodeIds()).toEqual(noeudsAvant);
    expect(await etat()).toMatchObject({ personne: 'patient', canUndo: avant.canUndo, nextId: avant.nextId });

    await repondre(true, supprimer);
    await noeud('patient').waitFor({ state: 'detached' });
    expect(await etat()).toMatchObject({ personne: null, canUndo: true });
    expect(await page.locator('.react-flow__edge[data-id="edge-hl"]').count()).toBe(0);

    await page.getByRole('button', { name: 'Annuler la dernière action' }).click();
    await noeud('patient').waitFor();
    expect(await page.locator('.react-flow__edge[data-id="edge-hl"]').count()).toBe(1);
    await page.getByRole('button', { name: "Rétablir l'action annulée" }).click();
    await noeud('patient').waitFor({ state: 'detached' });
  });

  it('asks the short question for a person without any line', async () => {
    await ouvrirFamille();
    await selectionner('node-hugo');
    await page.evaluate(() => window.editeurEssai!.controleur.operations.halo.onQuickAdd('conjoint', {}));
    const nouvelle = (await etat()).personne!;
    await page.locator('.saisie-prenom').press('Escape');
    // The partner's only line is its half of the couple line; once that goes, nothing holds the person.
    await page.evaluate((id) => {
      const { controleur } = window.editeurEssai!;
      const demi = controleur.vue().edges.find((e) => e.source === id)!;
      controleur.surClicLien(demi.id);
    }, nouvelle);
    await repondre(true, () => page.evaluate(() => window.editeurEssai!.controleur.operations.ficheLien.onDelete()));
    await selectionner(nouvelle);
    const question = await repondre(false, () =>
      page.evaluate(() => window.editeurEssai!.controleur.operations.halo.onDeletePerson()),
    );
    expect(question).toBe('Supprimer cette personne du génogramme ?');
  });

  it('undoes an addition with its counter, so the next one takes the same ids, from the buttons and the keyboard', async () => {
    await ouvrirFamille();
    await selectionner('node-emma');
    const ajouterEnfant = () =>
      page.evaluate(() => {
        const { controleur } = window.editeurEssai!;
        controleur.operations.ficheMembre.onAddRelation('enfant', { firstName: 'Zoé', gender: 'femme' });
        return controleur.getSnapshot();
      });
    const apres = await ajouterEnfant();
    expect(apres.nextId).toBeGreaterThan(20);
    const nouveaux = (await nodeIds()).filter((id) => !FAMILLE.nodes.some((n) => n.id === id));
    expect(nouveaux.length).toBeGreaterThan(0);
    for (const id of nouveaux) await noeud(id).waitFor();

    await page.getByRole('button', { name: 'Annuler la dernière action' }).click();
    expect(await etat()).toMatchObject({ nextId: 20, canRedo: true });
    for (const id of nouveaux) await noeud(id).waitFor({ state: 'detached' });

    // The focus is on the canvas, not in a text field: the shortcuts work.
    await page.keyboard.press('Control+Shift+Z');
    expect(await etat()).toMatchObject({ nextId: apres.nextId, canRedo: false });
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+y');
    expect((await etat()).nextId).toBe(apres.nextId);
    await page.keyboard.press('Control+z');

    const encore = await ajouterEnfant();
    expect(encore.nextId).toBe(apres.nextId);
    expect((await nodeIds()).filter((id) => !FAMILLE.nodes.some((n) => n.id === id))).toEqual(nouveaux);
  });

  it('undoes a whole drag in one step', async () => {
    await ouvrirFamille();
    const avant = (await positions())['node-noe']!;
    const boite = (await noeud('node-noe').locator('.vue-personne-symbole').boundingBox())!;
    await page.mouse.move(boite.x + 30, boite.y + 30);
    await page.mouse.down();
    for (let pas = 1; pas <= 8; pas += 1) await page.mouse.move(boite.x + 30 + pas * 15, boite.y + 30 + pas * 5);
    await page.mouse.up();
    const deplace = (await positions())['node-noe']!;
    expect(deplace.x).toBeGreaterThan(avant.x + 50);

    await page.getByRole('button', { name: 'Annuler la dernière action' }).click();
    expect((await positions())['node-noe']).toEqual(avant);
  });

  it('takes a first name typed on the canvas as one undo step, redrawing only that person', async () => {
    await ouvrirFamille();
    await selectionner('node-emma');
    await page.evaluate(() => window.editeurEssai!.controleur.operations.halo.onRename());
    const champ = page.locator('.saisie-prenom');
    await expect.poll(() => champ.evaluate((el) => el === document.activeElement)).toBe(true);
    await champ.pressSequentially('Emmanuelle');
    const revisionAvant = (await etat()).revision;
    // Inside the field, Ctrl+Z is the field's own.
    await champ.press('Control+z');
    expect((await etat()).revision).toBe(revisionAvant);

    await champ.fill('Emmanuelle');
    await page.evaluate(() => {
      const appels = { n: 0 };
      const { dessin } = window.editeurEssai!;
      const symbole = dessin.symbolePersonne;
      dessin.symbolePersonne = (node) => {
        appels.n += 1;
        return symbole(node);
      };
      (window as unknown as { appelsSymbole: typeof appels }).appelsSymbole = appels;
    });
    await champ.press('Enter');
    await expect.poll(() => nomAffiche('node-emma')).toBe('Emmanuelle Bastide');
    // No symbol is drawn again: the renamed person's does not depend on the names (found again by content).
    expect(await page.evaluate(() => (window as unknown as { appelsSymbole: { n: number } }).appelsSymbole.n)).toBe(0);

    await page.keyboard.press('Control+z');
    await expect.poll(() => nomAffiche('node-emma')).toBe('Emma Bastide');
    expect((await etat()).canRedo).toBe(true);
  });

  it('writes every change to the store: a reload shows it', async () => {
    await ouvrirFamille();
    await selectionner('node-noe');
    await page.evaluate(() => {
      const { operations } = window.editeurEssai!.controleur;
      operations.halo.onRename();
    });
    await page.locator('.saisie-prenom').fill('Noël');
    await page.locator('.saisie-prenom').press('Enter');
    // What the desktop shell waits for before closing its window includes a write not started yet.
    await page.evaluate(async () => {
      window.editeurEssai!.controleur.operations.halo.onTogglePin();
      await (window as unknown as { __ziridarivoAvantFermeture: () => Promise<void> }).__ziridarivoAvantFermeture();
    });

    await page.reload();
    await unlock(page);
    await ouvrirDossier();
    expect(await nomAffiche('node-noe')).toBe('Noël Bastide');
    expect(await noeud('node-noe').locator('.vue-personne-cadenas').count()).toBe(1);
    // A reopened record starts a new history.
    expect(await etat()).toMatchObject({ canUndo: false, canRedo: false });
    expect(erreursConsole.filter((texte) => texte.includes('Erreur de sauvegarde'))).toEqual([]);
  });

  it('keeps a dragged person where it was left, back from the list and after a reload', async () => {
    await ouvrirFamille();
    const avant = (await positions())['node-noe']!;
    const boite = (await noeud('node-noe').locator('.vue-personne-symbole').boundingBox())!;
    await page.mouse.move(boite.x + 30, boite.y + 30);
    await page.mouse.down();
    for (let pas = 1; pas <= 8; pas += 1) await page.mouse.move(boite.x + 30 + pas * 15, boite.y + 30 + pas * 5);
    await page.mouse.up();
    const laisse = (await positions())['node-noe']!;
    expect(laisse.x).toBeGreaterThan(avant.x + 50);
    await page.evaluate(() => window.editeurEssai!.controleur.enregistre());

    await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
    await page.locator('[data-ecran="accueil"]').waitFor();
    await ouvrirDossier();
    expect((await positions())['node-noe']).toEqual(laisse);

    await page.reload();
    await unlock(page);
    await ouvrirDossier();
    expect((await positions())['node-noe']).toEqual(laisse);
    expect(erreursConsole.filter((texte) => texte.includes('Erreur de sauvegarde'))).toEqual([]);
  });

  it('shows a change made just before going back to the list, on its card and when reopened', async () => {
    await ouvrirFamille();
    const retour = (await page.getByRole('button', { name: 'Dossiers', exact: true }).boundingBox())!;
    await selectionner('patient');
    await page.evaluate(() => window.editeurEssai!.controleur.operations.halo.onRename());
    await page.locator('.saisie-prenom').fill('Lucie');
    // One click, as a user makes it: the field loses the focus (the change) and the editor closes.
    await page.mouse.click(retour.x + retour.width / 2, retour.y + retour.height / 2);
    await page.locator('[data-ecran="accueil"]').waitFor();
    expect(await page.locator('.carte-nom').allTextContents()).toEqual(['Lucie Roux']);

    await page.getByRole('button', { name: 'Ouvrir le dossier de Lucie Roux' }).click();
    await noeud('patient').locator('.vue-personne-nom').waitFor();
    expect(await nomAffiche('patient')).toBe('Lucie Roux');
  });

  it('lays the genogram out again after a structural change, and moves nobody on a rename', async () => {
    await ouvrirFamille();
    const depart = await positions();
    await selectionner('node-marc');
    await page.evaluate(() =>
      window.editeurEssai!.controleur.operations.ficheMembre.onUpdateMetadata('identity', 'firstName', 'Marc-Antoine'),
    );
    await expect.poll(() => nomAffiche('node-marc')).toBe('Marc-Antoine Bastide');
    expect(await positions()).toEqual(depart);

    await selectionner('node-hugo');
    // The first frame that holds the new person shows it with its line: the
    // canvas measures it before that frame instead of after it.
    const { enfant, premiereImage } = await page.evaluate(async () => {
      const { controleur } = window.editeurEssai!;
      controleur.operations.halo.onQuickAdd('enfant', { lastName: 'Roux' });
      const id = controleur.getSnapshot().personne!;
      const lignes = controleur
        .vue()
        .edges.filter((e) => e.source === id || e.target === id)
        .map((e) => e.id);
      const image = () => {
        const element = document.querySelector<HTMLElement>(`.react-flow__node[data-id="${id}"]`);
        if (!element) return null;
        const dessinees = lignes.filter(
          (ligne) =>
            (document.querySelector(`.react-flow__edge[data-id="${ligne}"] path`)?.getAttribute('d') ?? '') !== '',
        );
        return { visible: getComputedStyle(element).visibility, lignes: lignes.length, dessinees: dessinees.length };
      };
      for (;;) {
        await new Promise(requestAnimationFrame);
        const vue = image();
        if (vue) return { enfant: id, premiereImage: vue };
      }
    });
    expect(premiereImage).toEqual({ visible: 'visible', lignes: 1, dessinees: 1 });
    const apres = await positions();
    // The new child is placed on the row under its father, not where it was created.
    expect(apres[enfant]!.y).toBe(apres['node-hugo']!.y + 230);
    expect(await etat()).toMatchObject({ personne: enfant, renommage: enfant });
  });

  it('links from the starting person only to another one, through the guards, until Escape or the empty canvas', async () => {
    await ouvrirFamille();
    // The linking banner; the backup chip's status line is the page's other status.
    const banniere = page.locator('.bandeau-liaison[role="status"]');
    await selectionner('patient');
    const commencer = (demande: { label: string; value?: string; kind?: 'union' }) =>
      page.evaluate((d) => window.editeurEssai!.controleur.operations.halo.onStartLink(d), demande);

    await commencer({ label: 'Proche', value: 'proche' });
    expect(await banniere.textContent()).toBe('Touchez la 2ᵉ personne à relier — Proche.Annuler');
    expect(await banniere.locator('strong').textContent()).toBe('Proche');

    await selectionner('patient');
    expect(await banniere.locator('.bandeau-liaison-texte').textContent()).toBe(
      'Choisissez une autre personne que celle de départ.',
    );
    expect(await banniere.getAttribute('class')).toContain('avertissement');
    expect(await etat()).toMatchObject({ personne: 'patient' });

    // A guard of the engine refuses the current partner as a new couple.
    await page.keyboard.press('Escape');
    expect(await banniere.count()).toBe(0);
    await commencer({ kind: 'union', label: 'Mise en couple' });
    await selectionner('node-marc');
    expect(await banniere.locator('.bandeau-liaison-texte').textContent()).toBe(
      'Ces deux personnes forment déjà un couple.',
    );

    await cliquerFond();
    expect(await banniere.count()).toBe(0);

    await selectionner('patient');
    await commencer({ label: 'Proche', value: 'proche' });
    const lignes = await page.locator('.react-flow__edge').count();
    await selectionner('node-emma');
    expect(await banniere.count()).toBe(0);
    await expect.poll(() => page.locator('.react-flow__edge').count()).toBe(lignes + 1);
    expect(await etat()).toMatchObject({ liaison: null, personne: 'patient' });
  });

  it('keeps the starting person of a link through a stray click on a union point or a line', async () => {
    await ouvrirFamille();
    await selectionner('node-hugo');
    await page.evaluate(() =>
      window.editeurEssai!.controleur.operations.halo.onStartLink({ label: 'Proche', value: 'proche' }),
    );
    await noeud('union-2').click();
    await cliquerLien('edge-fl');
    expect(await etat()).toMatchObject({ personne: null, lien: 'edge-fl' });
    expect(
      await page.locator('.bandeau-liaison[role="status"]').locator('.bandeau-liaison-texte').textContent(),
    ).toContain('Proche');

    await selectionner('node-emma');
    await expect.poll(async () => (await etat()).liaison).toBeNull();
    const lien = await page.evaluate(() =>
      window.editeurEssai!.controleur.vue().edges.find((e) => e.data?.emotionalType === 'proche'),
    );
    expect([lien?.source, lien?.target].sort()).toEqual(['node-emma', 'node-hugo']);
  });

  it('shows the message of a refused operation and changes nothing', async () => {
    await ouvrirFamille();
    await selectionner('patient');
    const avant = await etat();
    const message = await repondre(true, () =>
      page.evaluate(() => window.editeurEssai!.controleur.operations.halo.onQuickAdd('pere', { gender: 'homme' })),
    );
    expect(message).toBe('Impossible d’ajouter cette relation : Cette personne a déjà deux parents renseignés.');
    expect(await etat()).toEqual(avant);
    expect(erreursConsole.some((texte) => texte.startsWith('Modification refusée :'))).toBe(true);
  });

  it.each([
    ['is gone', true],
    ['cannot be opened', false],
  ])('goes back to the list when the record %s', async (_, supprimer) => {
    await ouvrirDev();
    await seedPatients(page, [FAMILLE]);
    await setUpVault(page, PASSWORD, false);
    // Changed behind the list's back, after it was read.
    await page.evaluate(
      ({ id, supprimer }) =>
        new Promise<void>((resolve, reject) => {
          const open = indexedDB.open('genogramme-db');
          open.onsuccess = () => {
            const tx = open.result.transaction('patients', 'readwrite');
            const store = tx.objectStore('patients');
            if (supprimer) store.delete(id);
            else
              store.put({
                id,
                updatedAt: '2026-12-02T00:00:00.000Z',
                vault: 1,
                iv: 'AAAAAAAAAAAAAAAA',
                data: 'AAAAAAAA',
              });
            tx.oncomplete = () => resolve();
            tx.onerror = () => reject(tx.error);
          };
        }),
      { id: FAMILLE.id, supprimer },
    );
    await page.getByRole('button', { name: 'Ouvrir le dossier de Léa Roux' }).click();
    await page.locator('[data-ecran="accueil"]').waitFor();
    expect(await page.locator('[data-ecran="editeur"]').count()).toBe(0);
    expect(erreursConsole.some((texte) => texte.startsWith('Ouverture du dossier impossible :'))).toBe(!supprimer);
  });
});
