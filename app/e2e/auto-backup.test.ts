// Automatic copies into a folder, on the browser path: the folder picker
// cannot be driven, so the stored choice is a real folder of the origin's
// private file system, written through the real File System Access calls.
// On the development server, where the open editor is `window.editeurEssai`.
import type { BrowserContext, Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';

import { chromiumDuFichier, openApp, TERMS_STORAGE } from './browser';
import { etatEditeur } from './dossier-ouvert';
import { lien, union } from './fixtures';
import { PASSWORD, readStore, seedPatients, setUpVault, unlock } from './journeys';

const DOSSIER_COPIES = 'copies-cabinet';

const personne = (id: string, firstName: string, lastName: string, gender: string, extra: object = {}) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { firstName, lastName, gender, birthDate: '1980' }, ...extra } },
});

// Zoë D'Arcy-Ünal (the index patient) and her husband: the backup file's name
// folds her name to ASCII.
const FAMILLE = {
  id: 'patient-1765000000000-zoe042',
  firstName: 'Zoë',
  lastName: "D'Arcy-Ünal",
  birthDate: '1980',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 20,
  nodes: [
    personne('patient', 'Zoë', "D'Arcy-Ünal", 'femme', { isPatient: true }),
    personne('node-paul', 'Paul', 'Ünal', 'homme'),
    union('union-1'),
  ],
  edges: [
    lien('edge-zp', 'patient', 'right', 'union-1', 'union-left', { structuralType: 'mariage' }),
    lien('edge-pz', 'node-paul', 'left', 'union-1', 'union-right', { structuralType: 'mariage' }),
  ],
};
const FICHIER = 'genogramme-zoe-d-arcy-unal-zoe042.json';

let context: BrowserContext;
let page: Page;
let consoleErreurs: string[];

const chromium = chromiumDuFichier();

declare global {
  interface Window {
    /** Every backup stream opened: the file's name, in order. */
    copiesOuvertes: string[];
    /** What `queryPermission` answers, when the journey plays a browser that lets the permission lapse. */
    permissionCopies?: PermissionState;
  }
}

/**
 * A fresh profile: the vault set up, the record seeded, a folder of the
 * private file system stored as the backup folder, the home screen shown
 * again so that it reads the status.
 */
async function preparer(options: { permission?: PermissionState } = {}): Promise<void> {
  consoleErreurs = [];
  ({ context, page } = await openApp(chromium.browser, {
    storage: TERMS_STORAGE,
    viewport: { width: 1280, height: 800 },
    url: inject('devUrl'),
  }));
  // Counts the writes without changing them.
  await context.addInitScript((permission) => {
    window.copiesOuvertes = [];
    const ouvrir = FileSystemFileHandle.prototype.createWritable;
    FileSystemFileHandle.prototype.createWritable = function (this: FileSystemFileHandle, ...args) {
      window.copiesOuvertes.push(this.name);
      return ouvrir.apply(this, args);
    };
    if (permission) {
      // The user's answer to the browser's question is the one thing a journey cannot give.
      window.permissionCopies = permission;
      const proto = FileSystemHandle.prototype as unknown as Record<string, unknown>;
      proto.queryPermission = () => Promise.resolve(window.permissionCopies);
      proto.requestPermission = () => {
        window.permissionCopies = 'granted';
        return Promise.resolve('granted');
      };
    }
  }, options.permission ?? null);
  page.on('dialog', (dialog) => void dialog.accept());
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErreurs.push(message.text());
  });
  await page.reload();
  await seedPatients(page, [FAMILLE]);
  await setUpVault(page, PASSWORD, false);
  await page.evaluate(
    `(async () => {
      const racine = await navigator.storage.getDirectory();
      const dossier = await racine.getDirectoryHandle(${JSON.stringify(DOSSIER_COPIES)}, { create: true });
      const store = await import('/storage/recordStore.ts');
      await store.setSetting('auto-backup-directory-handle', dossier);
    })()`,
  );
  await page.reload();
  await unlock(page);
  await page.locator('[data-ecran="accueil"]').waitFor();
}

async function ouvrirDossier(): Promise<void> {
  await page.getByRole('button', { name: /^Ouvrir le dossier de/ }).click();
  await page.locator('[data-ecran="editeur"]').waitFor();
  await page.waitForFunction(() => window.editeurEssai !== undefined);
}

const etat = () => etatEditeur(page);
const copies = () => page.evaluate(() => window.copiesOuvertes);
const chip = () => page.locator('.pastille-bouton');

/** The files of the backup folder and their texts. */
const lireDossier = (): Promise<Record<string, string>> =>
  page.evaluate(async (nom) => {
    const racine = await navigator.storage.getDirectory();
    const dossier = await racine.getDirectoryHandle(nom);
    const fichiers: Record<string, string> = {};
    for await (const [cle, entree] of dossier as unknown as AsyncIterable<[string, FileSystemHandle]>) {
      if (entree.kind === 'file') fichiers[cle] = await (await (entree as FileSystemFileHandle).getFile()).text();
    }
    return fichiers;
  }, DOSSIER_COPIES);

/** The plain record file inside a sealed one, opened by the application's own vault. */
const ouvrirFichierScelle = (texte: string): Promise<{ nodes: unknown[]; edges: unknown[]; nextId: number }> =>
  page
    .evaluate(
      `import('/storage/vault.ts').then(async (vault) =>
        JSON.stringify(await vault.decryptImport(${texte}, () => Promise.resolve(null))))`,
    )
    .then((t) => JSON.parse(t as string) as { nodes: unknown[]; edges: unknown[]; nextId: number });

const documentOuvert = () =>
  page.evaluate(() => {
    const { controleur } = window.editeurEssai!;
    const champs = (
      controleur as unknown as { session: { dossier(): { nodes: unknown[]; edges: unknown[]; nextId: number } } }
    ).session.dossier();
    return { nodes: champs.nodes, edges: champs.edges, nextId: champs.nextId };
  });

const noter = (texte: string) =>
  page.evaluate((t) => {
    const { controleur } = window.editeurEssai!;
    controleur.operations.ficheMembre.onUpdateMetadata('clinicalNotes', 'clinicalNotes', t);
  }, texte);

async function selectionnerPatiente(): Promise<void> {
  await page.locator('.react-flow__node[data-id="patient"] .vue-personne-symbole').click();
  await expect.poll(async () => (await etat()).personne).toBe('patient');
}

describe('automatic backup into a folder of the browser', () => {
  it('writes one sealed file 2 s after the last of ten quick changes, which imports back as the same genogram', async () => {
    await preparer();
    await ouvrirDossier();
    await expect.poll(() => chip().textContent()).toBe('Sauvegarde active');
    // The save made as the record is shown is copied too.
    await expect.poll(copies, { timeout: 10_000 }).toEqual([FICHIER]);

    await selectionnerPatiente();
    await page.evaluate(() => {
      const { controleur } = window.editeurEssai!;
      for (let i = 1; i <= 10; i += 1) {
        controleur.operations.ficheMembre.onUpdateMetadata('clinicalNotes', 'clinicalNotes', `note ${i}`);
      }
    });
    // The copy waits for two seconds without a change.
    expect(await copies()).toEqual([FICHIER]);
    await expect.poll(copies, { timeout: 10_000 }).toEqual([FICHIER, FICHIER]);

    const fichiers = await lireDossier();
    expect(Object.keys(fichiers)).toEqual([FICHIER]);
    const scelle = fichiers[FICHIER]!;
    // Sealed by the vault: no name in clear.
    expect(JSON.parse(scelle)).toMatchObject({ app: 'genogramme', vault: 2 });
    expect(scelle).not.toContain('Paul');
    const copie = await ouvrirFichierScelle(scelle);
    const avant = await documentOuvert();
    expect(copie.nodes).toEqual(avant.nodes);
    expect(copie.edges).toEqual(avant.edges);
    expect(JSON.stringify(copie.nodes)).toContain('note 10');

    // Imported back into the record (the vault opens it), the file gives the same genogram.
    await page.evaluate(async (texte) => {
      await window.editeurEssai!.controleur.operations.actions.importerFichier(new File([texte], 'copie.json'));
    }, scelle);
    const apres = await documentOuvert();
    expect(apres.nodes).toEqual(avant.nodes);
    expect(apres.edges).toEqual(avant.edges);
    // One write per pause, never more: only the import's own copy follows.
    await expect.poll(copies, { timeout: 10_000 }).toEqual([FICHIER, FICHIER, FICHIER]);
    expect(consoleErreurs.filter((m) => /sauvegarde/i.test(m))).toEqual([]);
  });

  it('writes nothing for a change made just before the record is closed', async () => {
    await preparer();
    await ouvrirDossier();
    await expect.poll(copies, { timeout: 10_000 }).toEqual([FICHIER]);
    await selectionnerPatiente();
    await noter('fermé trop tôt');
    await page.waitForTimeout(1000);
    await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
    await page.locator('[data-ecran="accueil"]').waitFor();
    // Well past the two seconds the copy would have waited.
    await page.waitForTimeout(3000);
    expect(await copies()).toEqual([FICHIER]);
    const copie = await ouvrirFichierScelle((await lireDossier())[FICHIER]!);
    expect(JSON.stringify(copie.nodes)).not.toContain('fermé trop tôt');
    // The store has the change all the same.
    const [stocke] = await readStore(page, 'patients');
    const ouvert = await page.evaluate(
      `import('/storage/vault.ts').then((vault) => vault.openSealedRecord(${JSON.stringify(stocke)}))`,
    );
    expect(JSON.stringify(ouvert)).toContain('fermé trop tôt');
  });

  it('shows the pause on the home screen and in the chip once the permission lapsed, and asks again from either', async () => {
    await preparer({ permission: 'prompt' });
    const bandeau = page.locator('.bandeau-pause');
    await expect.poll(() => bandeau.textContent()).toContain(`réécrire dans « ${DOSSIER_COPIES} »`);
    expect(await bandeau.getAttribute('role')).toBe('status');

    await ouvrirDossier();
    await expect.poll(() => chip().textContent()).toBe('Sauvegarde en pause');
    expect(await page.locator('.pastille').getAttribute('data-ton')).toBe('warn');
    // Nothing is written while paused, whatever changes.
    await selectionnerPatiente();
    await noter('en pause');
    await page.waitForTimeout(2500);
    expect(await copies()).toEqual([]);

    // The popover explains and asks the browser again.
    await chip().click();
    const popover = page.getByRole('dialog', { name: 'Sauvegarde en pause' });
    await expect.poll(() => popover.textContent()).toContain('Le navigateur attend votre confirmation');
    await popover.getByRole('button', { name: 'Réactiver' }).click();
    await expect.poll(() => chip().textContent()).toBe('Sauvegarde active');
    await popover.waitFor({ state: 'detached' });
    // Becoming active copies the record as it stands.
    await expect.poll(copies, { timeout: 10_000 }).toEqual([FICHIER]);

    // Lapsed again: the next write fails and the chip tells so.
    await page.evaluate(() => {
      window.permissionCopies = 'prompt';
    });
    await noter('encore');
    await expect.poll(() => chip().textContent(), { timeout: 10_000 }).toBe('Sauvegarde en pause');
    expect(await copies()).toEqual([FICHIER]);

    // The home screen's banner asks again too.
    await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
    await bandeau.getByRole('button', { name: 'Réactiver' }).click();
    await bandeau.waitFor({ state: 'detached' });
  });

  it('turns to the local state when the folder disappears, leaving the record and the folder choice stored', async () => {
    await preparer();
    await ouvrirDossier();
    await expect.poll(copies, { timeout: 10_000 }).toEqual([FICHIER]);
    await page.evaluate(async (nom) => {
      const racine = await navigator.storage.getDirectory();
      await racine.removeEntry(nom, { recursive: true });
    }, DOSSIER_COPIES);
    await selectionnerPatiente();
    await noter('dossier disparu');
    // No folder any more, and a record never exported: the reminder.
    await expect.poll(() => chip().textContent(), { timeout: 10_000 }).toBe('Sauvegarde à faire');
    // Seen as the status is read before the write: no stream was opened.
    expect(await copies()).toEqual([FICHIER]);
    expect((await etat()).sauvegarde).toBe('off');
    // The record has the change; the choice stays, to count again once the folder is back.
    const [stocke] = await readStore(page, 'patients');
    const ouvert = await page.evaluate(
      `import('/storage/vault.ts').then((vault) => vault.openSealedRecord(${JSON.stringify(stocke)}))`,
    );
    expect(JSON.stringify(ouvert)).toContain('dossier disparu');
    const reglages = await page.evaluate(
      `import('/storage/recordStore.ts').then(async (store) => (await store.getSetting('auto-backup-directory-handle'))?.name)`,
    );
    expect(reglages).toBe(DOSSIER_COPIES);
  });

  it('reads a damaged folder choice as no backup, and writes nothing', async () => {
    await preparer();
    await page.evaluate(
      `import('/storage/recordStore.ts').then((store) =>
        store.setSetting('auto-backup-directory-handle', { kind: 'directory', name: 'faux' }))`,
    );
    await ouvrirDossier();
    await page.waitForTimeout(500);
    expect((await etat()).sauvegarde).toBe('off');
    // Three nodes never exported and no folder: the reminder.
    expect(await chip().textContent()).toBe('Sauvegarde à faire');
    await selectionnerPatiente();
    await noter('sans copie');
    await page.waitForTimeout(2500);
    expect(await copies()).toEqual([]);
  });
});

describe('the backup chip', () => {
  it('opens its popover, closes it on Escape and on an outside press, and reminds to export a record never exported', async () => {
    await preparer();
    await page.evaluate(
      `import('/storage/recordStore.ts').then((store) => store.deleteSetting('auto-backup-directory-handle'))`,
    );
    await ouvrirDossier();
    // Three nodes never exported, no folder: the reminder.
    await expect.poll(() => chip().textContent()).toBe('Sauvegarde à faire');
    const bouton = chip();
    expect(await bouton.getAttribute('aria-haspopup')).toBe('dialog');
    expect(await bouton.getAttribute('aria-expanded')).toBe('false');
    expect(await page.locator('.pastille [role="status"]').textContent()).toBe(
      "Sauvegarde à faire. Ce dossier n'a jamais été exporté. Ces données ne vivent que sur cet appareil — pensez à exporter une sauvegarde.",
    );

    await bouton.click();
    const popover = page.getByRole('dialog', { name: 'Sauvegarde à faire' });
    await popover.waitFor();
    expect(await bouton.getAttribute('aria-expanded')).toBe('true');
    const b = (await bouton.boundingBox())!;
    const p = (await popover.boundingBox())!;
    expect(p.width).toBe(270);
    expect(Math.abs(p.x + p.width - (b.x + b.width))).toBeLessThan(1);
    await page.keyboard.press('Escape');
    await popover.waitFor({ state: 'detached' });

    await bouton.click();
    await popover.waitFor();
    await page.locator('.react-flow__pane').click({ position: { x: 300, y: 400 } });
    await popover.waitFor({ state: 'detached' });

    // Its action is the export; once handed to the chromium.browser, the reminder goes.
    await bouton.click();
    const telechargement = page.waitForEvent('download');
    await popover.getByRole('button', { name: 'Exporter maintenant' }).click();
    await telechargement;
    await expect.poll(() => chip().textContent()).toBe('Données locales');
    expect((await etat()).lastExportAt).not.toBeNull();
  });
});
