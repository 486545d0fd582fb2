// Record files written and read by the open record: the backup export (read
// back by the command-line tool and imported into another record), import
// into the open record with its questions and refusals, the duplicate
// dialog, and linking half-siblings with its safety copy. On the development
// server, where the open editor is `window.editeurEssai` and the vault module
// is the one the application holds.
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { chromiumDuFichier, openHarness } from './browser';
import { etatEditeur, ouvrirPageDev } from './dossier-ouvert';
import { PASSWORD, readStore, seedPatients, setUpVault } from './journeys';
import { lien, union } from './fixtures';

const CLI = resolve(__dirname, '../../build/bin/ziridarivo-cli');
const personne = (id: string, firstName: string, lastName: string, gender: string, extra: object = {}) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { firstName, lastName, gender, birthDate: '1980' }, ...extra } },
});
const dossier = (
  id: string,
  firstName: string,
  lastName: string,
  nodes: object[],
  edges: object[],
  nextId: number,
) => ({
  id,
  firstName,
  lastName,
  birthDate: '1980',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nodes,
  edges,
  nextId,
});

// Names a file must carry unchanged: an emoji (a surrogate pair), Arabic
// written right to left, and control characters the JSON writer escapes.
const PRENOM_EMOJI = 'Zoé 👩‍⚕️';
const NOM_RTL = 'مريم';
const NOTE_CONTROLE = 'ligne 1\nligne 2\t\u0001\u001f fin';

// Léa Roux (the index patient) and Marc, married, with Emma.
const FAMILLE = dossier(
  'patient-1765000000000-roux01',
  'Léa',
  'Roux',
  [
    personne('patient', 'Léa', 'Roux', 'femme', { isPatient: true, clinicalNotes: NOTE_CONTROLE }),
    personne('node-marc', 'Marc', NOM_RTL, 'homme'),
    union('union-1'),
    personne('node-emma', PRENOM_EMOJI, NOM_RTL, 'femme'),
  ],
  [
    lien('edge-lm', 'patient', 'right', 'union-1', 'union-left', { structuralType: 'mariage' }),
    lien('edge-ml', 'node-marc', 'left', 'union-1', 'union-right', { structuralType: 'mariage' }),
    lien('edge-fe', 'union-1', 'union-children', 'node-emma', 'top', {
      structuralType: 'filiation',
      clinicalNotes: NOTE_CONTROLE,
    }),
  ],
  10,
);
// A record holding its index patient alone.
const SEUL = dossier(
  'patient-1765000000001-seul01',
  'Noé',
  'Petit',
  [personne('patient', 'Noé', 'Petit', 'homme', { isPatient: true })],
  [],
  2,
);

let page: Page;
/** The dialogs shown (alerts and questions), in order. */
let dialogues: string[];
/** The answers the next questions get, in order; a question beyond them is answered no. */
let reponses: boolean[];

const chromium = chromiumDuFichier();

/** A fresh profile holding `dossiers`, the vault set up, the first one open. */
async function ouvrir(dossiers: object[] = [FAMILLE, SEUL], nom = 'Léa Roux'): Promise<void> {
  dialogues = [];
  reponses = [];
  ({ page } = await ouvrirPageDev(chromium.browser));
  page.on('dialog', (dialog) => {
    dialogues.push(dialog.message());
    if (dialog.type() === 'confirm' && !(reponses.shift() ?? false)) void dialog.dismiss();
    else void dialog.accept();
  });
  await seedPatients(page, dossiers);
  await setUpVault(page, PASSWORD, false);
  await ouvrirDossier(nom);
}

async function ouvrirDossier(nom: string): Promise<void> {
  await page.getByRole('button', { name: `Ouvrir le dossier de ${nom}` }).click();
  await page.locator('[data-ecran="editeur"]').waitFor();
  await page.waitForFunction(() => window.editeurEssai !== undefined);
  await page.locator('.react-flow__node[data-id="patient"] .vue-personne-nom').waitFor();
}

async function retourListe(): Promise<void> {
  await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
  await page.locator('[data-ecran="accueil"]').waitFor();
}

const etat = () => etatEditeur(page);

/** The open document as the record store receives it. */
const documentOuvert = () =>
  page.evaluate(() => {
    const { controleur } = window.editeurEssai!;
    const champs = (
      controleur as unknown as { session: { dossier(): { nodes: unknown[]; edges: unknown[]; nextId: number } } }
    ).session.dossier();
    return { nodes: champs.nodes, edges: champs.edges, nextId: champs.nextId };
  });

async function choisir(action: string): Promise<void> {
  await page.locator('[data-visite="menu-actions"]').click();
  await page.locator(`[role="menu"] [data-action="${action}"]`).click();
}

/** Exports through the menu and reads the downloaded file back. */
async function exporter(): Promise<{ nom: string; texte: string }> {
  const attente = page.waitForEvent('download');
  await choisir('exporter');
  const telechargement = await attente;
  return { nom: telechargement.suggestedFilename(), texte: await readFile((await telechargement.path())!, 'utf8') };
}

/** Imports `texte` (or `octets` zero bytes) into the open record, and waits for the whole import. */
function importer(texte: string | { octets: number }): Promise<void> {
  return page.evaluate(async (contenu) => {
    const partie = typeof contenu === 'string' ? contenu : new Uint8Array(contenu.octets);
    await window.editeurEssai!.controleur.operations.actions.importerFichier(new File([partie], 'dossier.json'));
  }, texte);
}

/** The plain record file inside a sealed one, opened by the application's own vault. */
const ouvrirFichierScelle = (texte: string): Promise<string> =>
  // A text expression: the test runner would rewrite an import() inside a function.
  page.evaluate(
    `import('/storage/vault.ts').then(async (vault) =>
      JSON.stringify(await vault.decryptImport(${texte}, () => Promise.resolve(null))))`,
  );

/** A record file as another installation writes it, plain or sealed under `motDePasse`. */
async function fichierExterne(
  document: { nodes: object[]; edges: object[]; nextId: number },
  motDePasse?: string,
): Promise<string> {
  const { context: autre, page: harness } = await openHarness(chromium.browser);
  try {
    return await harness.evaluate(
      async ({ document, motDePasse }) => {
        const { engine, vault } = window.harness;
        const texte = engine.moteur.buildRecordFile(
          'patient-1700000000000-autre1',
          null,
          document as never,
          '2026-11-30T08:00:00.000Z',
        );
        if (!motDePasse) return texte;
        await vault.activateVault(motDePasse);
        return vault.encryptExport(texte);
      },
      { document, motDePasse },
    );
  } finally {
    await autre.close();
  }
}

const DEUX_PERSONNES = {
  nodes: [
    personne('patient', 'Inès', 'Dupont', 'femme', { isPatient: true }),
    personne('node-2', 'Mère', 'Dupont', 'femme'),
  ],
  edges: [],
  nextId: 3,
};

describe('export', () => {
  it('writes a sealed backup that the checker accepts and that imports into another record identically', async () => {
    await ouvrir();
    const avant = await documentOuvert();
    const debut = new Date().toISOString().slice(0, 10);
    const { nom, texte } = await exporter();
    const fin = new Date().toISOString().slice(0, 10);
    expect([`genogramme-${debut}.json`, `genogramme-${fin}.json`]).toContain(nom);
    // The vault is on: the file is its sealed envelope, never the names in clear.
    const enveloppe = JSON.parse(texte) as Record<string, unknown>;
    expect(enveloppe).toMatchObject({ app: 'genogramme', vault: 2 });
    expect(texte).not.toContain('Roux');

    const clair = await ouvrirFichierScelle(texte);
    const dossierTemp = await mkdtemp(join(tmpdir(), 'zir-export-'));
    const chemin = join(dossierTemp, nom);
    await writeFile(chemin, clair);
    const { stdout } = await promisify(execFile)(CLI, ['check', chemin]);
    // execFile rejects on a refusal (exit code 1).
    expect(JSON.parse(stdout)).toEqual({ checksum: 'ok', reason: null });
    expect(JSON.parse(clair)).toMatchObject({ version: 5, patientId: FAMILLE.id, firstName: 'Léa', lastName: 'Roux' });

    // The moment of the export is kept with the record.
    const exporteLe = (await etat()).lastExportAt;
    expect(exporteLe).not.toBeNull();
    await retourListe();
    await ouvrirDossier('Léa Roux');
    expect((await etat()).lastExportAt).toBe(exporteLe);

    // Into the record holding its index patient alone: no question, the same document.
    await retourListe();
    await ouvrirDossier('Noé Petit');
    await page.locator('[data-action="fichier-import"]').setInputFiles({
      name: nom,
      mimeType: 'application/json',
      buffer: Buffer.from(texte),
    });
    await expect.poll(async () => (await documentOuvert()).nodes.length).toBe(avant.nodes.length);
    expect(dialogues).toEqual([]);
    const apres = await documentOuvert();
    expect(apres.edges).toEqual(avant.edges);
    expect(apres.nodes).toEqual(avant.nodes);
    expect(apres.nextId).toBe(avant.nextId);
    await expect
      .poll(async () => page.locator('.react-flow__node[data-id="node-emma"] .vue-personne-nom').textContent())
      .toContain(PRENOM_EMOJI);
  });
});

describe('import into the open record', () => {
  it('asks before replacing more than a lone patient, replaces on yes, and one undo restores the genogram', async () => {
    await ouvrir();
    const fichier = await fichierExterne(DEUX_PERSONNES);
    const avant = await documentOuvert();

    await importer(fichier);
    expect(dialogues).toEqual([
      'Importer ce fichier REMPLACE le génogramme ouvert : 3 personnes, leurs liens, leurs notes cliniques et leurs événements. Continuer ?',
    ]);
    expect(await documentOuvert()).toEqual(avant);

    reponses = [true];
    await importer(fichier);
    const importe = await documentOuvert();
    expect(importe.nodes.map((n) => (n as { id: string }).id)).toEqual(['patient', 'node-2']);
    expect(importe.edges).toEqual([]);
    await expect.poll(async () => page.locator('.editeur-titre').textContent()).toBe('Inès Dupont');

    await page.evaluate(() => window.editeurEssai!.controleur.operations.historique.annuler());
    expect(await documentOuvert()).toEqual(avant);
    expect((await etat()).canUndo).toBe(false);
  });

  it('refuses each bad file with its message and leaves the record unchanged', async () => {
    await ouvrir();
    const valide = await fichierExterne(DEUX_PERSONNES);
    const plusRecent = JSON.stringify({ ...JSON.parse(valide), version: 7 }, null, 2);
    const cas: { nom: string; contenu: string | { octets: number }; messages: string[]; reponses?: boolean[] }[] = [
      {
        nom: 'over 8 MiB',
        contenu: { octets: 9 * 1_048_576 },
        messages: ['Import impossible : fichier trop volumineux (9 Mo). Taille maximale : 8 Mo.'],
      },
      {
        nom: 'not JSON',
        contenu: '{"version": 5, "nodes": [',
        messages: ['Erreur : le fichier sélectionné n’est pas un génogramme valide.'],
      },
      {
        nom: 'not a genogram',
        contenu: JSON.stringify({
          version: 5,
          nodes: [{ id: 'h', type: 'household', position: { x: 0, y: 0 } }],
          edges: [],
        }),
        messages: ['Import impossible : un ou plusieurs membres sont mal formés.'],
      },
      {
        nom: 'checksum mismatch, declined',
        contenu: valide.replaceAll('Inès', 'Agnès'),
        messages: [
          'La somme de contrôle de ce fichier ne correspond pas : il a peut-être été corrompu ou modifié depuis son export. Importer quand même ?',
        ],
      },
      {
        // The version is part of what the checksum covers.
        nom: 'newer version, replacement declined',
        contenu: plusRecent,
        reponses: [true],
        messages: [
          'La somme de contrôle de ce fichier ne correspond pas : il a peut-être été corrompu ou modifié depuis son export. Importer quand même ?',
          'Attention : fichier créé avec une version plus récente (v7).',
          'Importer ce fichier REMPLACE le génogramme ouvert : 3 personnes, leurs liens, leurs notes cliniques et leurs événements. Continuer ?',
        ],
      },
    ];
    const avant = await documentOuvert();
    for (const c of cas) {
      dialogues = [];
      reponses = c.reponses ?? [];
      await importer(c.contenu);
      expect(dialogues, c.nom).toEqual(c.messages);
      expect(await documentOuvert(), c.nom).toEqual(avant);
      expect((await etat()).canUndo, c.nom).toBe(false);
    }

    // Confirming a damaged checksum imports the file all the same.
    dialogues = [];
    reponses = [true, true];
    await importer(valide.replaceAll('Inès', 'Agnès'));
    expect(dialogues).toHaveLength(2);
    await expect.poll(async () => page.locator('.editeur-titre').textContent()).toBe('Agnès Dupont');
  });

  it('asks the password of a file sealed elsewhere: a cancelled prompt changes nothing, the right password imports', async () => {
    await ouvrir();
    const scelle = await fichierExterne(DEUX_PERSONNES, 'mot-de-passe-autre');
    const avant = await documentOuvert();
    const invite = page.locator('[data-ecran="demande-mot-de-passe"]');

    const annule = importer(scelle);
    await invite.waitFor();
    expect(await invite.textContent()).toContain('Ce fichier est chiffré. Mot de passe :');
    await invite.getByRole('button', { name: 'Annuler' }).click();
    await annule;
    await invite.waitFor({ state: 'detached' });
    expect(dialogues).toEqual(['Erreur : le fichier sélectionné n’est pas un génogramme valide.']);
    expect(await documentOuvert()).toEqual(avant);

    dialogues = [];
    const faux = importer(scelle);
    await invite.locator('input[type="password"]').fill('pas-le-bon');
    await invite.locator('button[type="submit"]').click();
    await faux;
    expect(dialogues).toEqual(['Erreur : le fichier sélectionné n’est pas un génogramme valide.']);
    expect(await documentOuvert()).toEqual(avant);

    dialogues = [];
    reponses = [true];
    const bon = importer(scelle);
    await invite.locator('input[type="password"]').fill('mot-de-passe-autre');
    await invite.locator('button[type="submit"]').click();
    await bon;
    await expect.poll(async () => page.locator('.editeur-titre').textContent()).toBe('Inès Dupont');
  });
});

describe('duplicate', () => {
  it('proposes the identity, warns of an unknown date without blocking, opens the copy and leaves the original as it was', async () => {
    await ouvrir();
    const avant = await documentOuvert();
    await choisir('dupliquer');
    const boite = page.locator('[data-ecran="duplication"]');
    await boite.waitFor();
    expect(await boite.getByLabel('Prénom').inputValue()).toBe('Léa');
    expect(await boite.getByLabel('Nom', { exact: true }).inputValue()).toBe('Roux');
    const naissance = boite.getByLabel('Date de naissance');
    expect(await naissance.inputValue()).toBe('1980');
    expect(await naissance.getAttribute('placeholder')).toBe('1980 · vers 1980 · 12/05/1980');

    const avertissement = boite.locator('.note-date');
    await naissance.fill('vers 1980');
    expect(await avertissement.count()).toBe(0);
    await naissance.fill('au printemps');
    expect(await avertissement.textContent()).toBe(
      'Format non reconnu — exemples : 1980, vers 1980, avant 1982, 12/05/1980.',
    );
    expect(await avertissement.evaluate((e) => getComputedStyle(e).color)).toBe('rgb(146, 64, 14)');
    await boite.getByLabel('Prénom').fill('Emma');
    await boite.getByLabel('Nom', { exact: true }).fill('Bastide');
    const images = resolve(__dirname, '../../build/screenshots');
    await mkdir(images, { recursive: true });
    await boite.screenshot({ path: join(images, 'duplicate-dialog.png') });

    // Escape closes it; opened again, it creates the copy.
    await page.keyboard.press('Escape');
    await boite.waitFor({ state: 'detached' });
    await choisir('dupliquer');
    await boite.getByLabel('Prénom').fill('Emma');
    await boite.getByRole('button', { name: 'Créer la copie' }).click();
    await expect.poll(async () => page.locator('.editeur-titre').textContent()).toBe('Emma Roux');
    const copie = await documentOuvert();
    expect(copie.edges).toEqual(avant.edges);
    expect(copie.nodes).toHaveLength(avant.nodes.length);

    await retourListe();
    expect((await readStore(page, 'patients')).length).toBe(3);
    await ouvrirDossier('Léa Roux');
    expect(await documentOuvert()).toEqual(avant);
  });
  it('stays open and ready for another try when the copy cannot be stored, and the failure reaches the error journal', async () => {
    await ouvrir();
    await choisir('dupliquer');
    const boite = page.locator('[data-ecran="duplication"]');
    await boite.waitFor();
    // A newer schema opened by another tab: the store can no longer open the database at its version.
    await page.evaluate(
      () =>
        new Promise<void>((resolve, reject) => {
          const ouverture = indexedDB.open('genogramme-db', 4);
          ouverture.onsuccess = () => resolve();
          ouverture.onerror = () => reject(ouverture.error);
        }),
    );
    const bouton = boite.getByRole('button', { name: 'Créer la copie' });
    await bouton.click();
    await expect
      .poll(() => page.evaluate(() => localStorage.getItem('genogramme-journal-erreurs') ?? ''))
      .toMatch(/"type":"promesse","message":"[^"]*version/i);
    expect(await bouton.getAttribute('aria-busy')).toBe('false');
    expect(await boite.isVisible()).toBe(true);
    expect(await page.locator('.editeur-titre').textContent()).toBe('Léa Roux');
  });
});

describe('linking half-siblings', () => {
  // Paul has Hugo with Jeanne and Léa with Anne; Hugo and Léa hold an old sibling bond.
  const DEMI = dossier(
    'patient-1765000000002-demi01',
    'Léa',
    'Roux',
    [
      personne('node-paul', 'Paul', 'Roux', 'homme'),
      personne('node-jeanne', 'Jeanne', 'Morel', 'femme'),
      union('union-1'),
      personne('node-anne', 'Anne', 'Vidal', 'femme'),
      union('union-2'),
      personne('node-hugo', 'Hugo', 'Roux', 'homme'),
      personne('patient', 'Léa', 'Roux', 'femme', { isPatient: true }),
    ],
    [
      lien('edge-pj', 'node-paul', 'right', 'union-1', 'union-left', { structuralType: 'mariage' }),
      lien('edge-jp', 'node-jeanne', 'left', 'union-1', 'union-right', { structuralType: 'mariage' }),
      lien('edge-pa', 'node-paul', 'left', 'union-2', 'union-left', { structuralType: 'divorce' }),
      lien('edge-ap', 'node-anne', 'right', 'union-2', 'union-right', { structuralType: 'divorce' }),
      lien('edge-fh', 'union-1', 'union-children', 'node-hugo', 'top', { structuralType: 'filiation' }),
      lien('edge-fl', 'union-2', 'union-children', 'patient', 'top', { structuralType: 'filiation' }),
      lien('edge-hl', 'node-hugo', 'right', 'patient', 'left', { structuralType: 'germain' }),
    ],
    20,
  );

  it('saves a safety copy and a trace before replacing old bonds, and a second time changes nothing', async () => {
    await ouvrir([DEMI]);
    const attente = page.waitForEvent('download');
    await choisir('demiFratries');
    const copie = await attente;
    expect(copie.suggestedFilename()).toMatch(/^genogramme-avant-migration-fratrie-\d{4}-\d\d-\d\d-\d\dh\d\d\.json$/);
    expect(JSON.parse(await readFile((await copie.path())!, 'utf8'))).toMatchObject({ vault: 2 });
    await expect.poll(() => dialogues.length).toBe(1);
    expect(dialogues[0]).toBe(
      '1 ancien(s) lien(s) de fratrie remplacé(s) par 1 connecteur(s) de classe.\n\nUne sauvegarde du dossier a été téléchargée avant modification.',
    );
    const relie = await documentOuvert();
    expect(relie.edges.some((e) => (e as { id: string }).id === 'edge-hl')).toBe(false);
    expect((await etat()).lastExportAt).toBeNull();
    const reglages = await readStore(page, 'settings');
    expect(reglages).toContainEqual({
      date: expect.any(String),
      patientId: DEMI.id,
      retires: 1,
      conserves: 0,
      conservees: [],
    });

    dialogues = [];
    await choisir('demiFratries');
    await expect
      .poll(() => dialogues)
      .toEqual([
        'Aucun nouveau lien de demi-fratrie à tracer : tout est déjà relié (ou aucun demi-frère/sœur dans ce génogramme).',
      ]);
    expect(await documentOuvert()).toEqual(relie);
  });
});
