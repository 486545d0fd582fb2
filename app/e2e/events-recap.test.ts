// The events recap of an open record: gathered from the whole genogram,
// filtered, sorted and ticked, then exported as the file timeline software
// reads. The journeys run on the development server, where the open editor is
// reachable as `window.editeurEssai`.
import { readFile } from 'node:fs/promises';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { chromiumDuFichier } from './browser';
import { ouvrirPageDev } from './dossier-ouvert';
import { PASSWORD, seedPatients, setUpVault } from './journeys';
import { lien, union } from './fixtures';

const personne = (id: string, identity: object, extra: object = {}) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity, ...extra } },
});

// Paul (born about 1950, died 2005) and Jeanne (birth date typed as a word)
// married in 1975; both halves of their couple line carry the same crisis of
// 1985. Their children Hugo (1983) and Léa (12/05/1980, the index patient, a
// bereavement in 1990 and an undated move). Hugo married Sophie in 2008;
// their son Tom was born in 2010: a branch that holds to the genogram
// through Hugo only, which can be folded away.
const FAMILLE = {
  id: 'patient-1765000000000-roux01',
  firstName: 'Léa',
  lastName: 'Roux',
  birthDate: '12/05/1980',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 20,
  nodes: [
    personne('node-paul', {
      firstName: 'Paul',
      lastName: 'Roux',
      gender: 'homme',
      birthDate: 'vers 1950',
      isDeceased: true,
      deathDate: '2005',
    }),
    personne('node-jeanne', { firstName: 'Jeanne', lastName: 'Morel', gender: 'femme', birthDate: 'printemps' }),
    union('union-1'),
    personne('node-hugo', { firstName: 'Hugo', lastName: 'Roux', gender: 'homme', birthDate: '1983' }),
    personne(
      'patient',
      { firstName: 'Léa', lastName: 'Roux', gender: 'femme', birthDate: '12/05/1980' },
      {
        isPatient: true,
        timeline: [
          { date: '1990', description: 'Décès du grand-père', type: 'deuil' },
          { date: '', description: 'Déménagement', type: 'migration' },
        ],
      },
    ),
    personne('node-sophie', { firstName: 'Sophie', lastName: 'Blanc', gender: 'femme' }),
    union('union-3'),
    personne('node-tom', { firstName: 'Tom', lastName: 'Roux', gender: 'homme', birthDate: '2010' }),
  ],
  edges: [
    lien('edge-pj', 'node-paul', 'right', 'union-1', 'union-left', {
      structuralType: 'mariage',
      dateUnion: '1975',
      timeline: [{ date: '1985', description: 'Crise du couple' }],
    }),
    lien('edge-jp', 'node-jeanne', 'left', 'union-1', 'union-right', {
      structuralType: 'mariage',
      dateUnion: '1975',
      timeline: [{ date: '1985', description: 'Crise du couple' }],
    }),
    lien('edge-fh', 'union-1', 'union-children', 'node-hugo', 'top', { structuralType: 'filiation' }),
    lien('edge-fl', 'union-1', 'union-children', 'patient', 'top', { structuralType: 'filiation' }),
    lien('edge-hs', 'node-hugo', 'right', 'union-3', 'union-left', { structuralType: 'mariage' }),
    lien('edge-sh', 'node-sophie', 'left', 'union-3', 'union-right', { structuralType: 'mariage', dateUnion: '2008' }),
    lien('edge-ft', 'union-3', 'union-children', 'node-tom', 'top', { structuralType: 'filiation' }),
  ],
};

let page: Page;
let erreursConsole: string[];

const chromium = chromiumDuFichier();

/** A fresh profile holding `dossiers`, the vault set up, the record of `nom` open in the editor. */
async function ouvrir(dossiers: object[], nom: string, timezoneId?: string): Promise<void> {
  ({ page, erreurs: erreursConsole } = await ouvrirPageDev(chromium.browser, timezoneId ? { timezoneId } : {}));
  await seedPatients(page, dossiers);
  await setUpVault(page, PASSWORD, false);
  await page.getByRole('button', { name: `Ouvrir le dossier de ${nom}` }).click();
  await page.waitForFunction(() => window.editeurEssai !== undefined);
}

const ouvrirRecap = () => page.evaluate(() => window.editeurEssai!.controleur.operations.actions.ouvrirEvenements());
const dialogue = () => page.getByRole('dialog', { name: /^Événements — / });
const lignes = () => dialogue().locator('.recap-ligne');

/** Each displayed row as read on screen: checked, date, names, category, description. */
const rangees = () =>
  lignes().evaluateAll((items) =>
    items.map((li) => ({
      coche: li.querySelector('input')!.checked,
      date: li.querySelector('.recap-date')!.textContent,
      noms: li.querySelector('.recap-noms')!.textContent,
      nature: li.querySelector('.recap-nature')!.textContent,
      libelle: li.querySelector('.recap-libelle')?.textContent ?? '',
    })),
  );

const jourUtc = () => new Date().toISOString().slice(0, 10);

describe('events recap', () => {
  it('lists the whole record, filters, sorts and ticks, and exports exactly the displayed ticked events', async () => {
    await ouvrir([FAMILLE], 'Léa Roux');
    // Hugo's family folded away from the canvas: the recap still lists it.
    await page.evaluate(() => window.editeurEssai!.controleur.operations.calques.basculer('node-hugo'));
    expect(await page.evaluate(() => [...window.editeurEssai!.controleur.vueAffichee().masques].sort())).toEqual([
      'node-sophie',
      'node-tom',
      'union-3',
    ]);

    await page.evaluate(() => window.editeurEssai!.controleur.surClicNoeud('patient'));
    await ouvrirRecap();
    await dialogue().waitFor();
    expect(await dialogue().getByRole('heading').textContent()).toBe('Événements — Léa Roux');
    await expect
      .poll(() => dialogue().locator('.recap-intro').first().textContent())
      .toBe('11 événements, dont 9 datés. Cochez ceux à transmettre.');
    expect(await dialogue().locator('.recap-intro').nth(1).textContent()).toBe(
      'Le fichier part en clair — il doit être lisible par le logiciel qui le reçoit, il ne passe donc pas par le coffre. ' +
        'Les noms y figurent tels quels ; le mode Anonyme les remplace aussi ici.',
    );
    expect(await dialogue().locator('.recap-intro strong').textContent()).toBe('en clair');

    // Date order, the undated last and unchecked; the couple's crisis once.
    expect(await rangees()).toEqual([
      { coche: true, date: 'vers 1950', noms: 'Paul Roux', nature: 'Naissance', libelle: '' },
      { coche: true, date: '1975', noms: 'Paul Roux et Jeanne Morel', nature: 'Union', libelle: '' },
      { coche: true, date: '12/05/1980', noms: 'Léa Roux', nature: 'Naissance', libelle: '' },
      { coche: true, date: '1983', noms: 'Hugo Roux', nature: 'Naissance', libelle: '' },
      {
        coche: true,
        date: '1985',
        noms: 'Paul Roux et Jeanne Morel',
        nature: 'A — Autre événement daté',
        libelle: 'Crise du couple',
      },
      {
        coche: true,
        date: '1990',
        noms: 'Léa Roux',
        nature: 'D — Deuil, perte d’un proche',
        libelle: 'Décès du grand-père',
      },
      { coche: true, date: '2005', noms: 'Paul Roux', nature: 'Décès', libelle: '' },
      { coche: true, date: '2008', noms: 'Hugo Roux et Sophie Blanc', nature: 'Union', libelle: '' },
      { coche: true, date: '2010', noms: 'Tom Roux', nature: 'Naissance', libelle: '' },
      { coche: false, date: 'printemps', noms: 'Jeanne Morel', nature: 'Naissance', libelle: '' },
      {
        coche: false,
        date: 'sans date',
        noms: 'Léa Roux',
        nature: 'M — Migration, déménagement',
        libelle: 'Déménagement',
      },
    ]);
    expect(await dialogue().locator('.recap-date-inconnue').allTextContents()).toEqual(['printemps', 'sans date']);
    const exporter = dialogue().locator('[data-action="recap-exporter"]');
    expect(await exporter.textContent()).toBe('Exporter 9 événements');
    expect(await dialogue().getByRole('checkbox').first().getAttribute('aria-label')).toBe(
      'vers 1950 — Paul Roux — Naissance',
    );

    // Years 1975 to 1990: the undated and the others drop out, and are counted.
    await dialogue().getByLabel('De', { exact: true }).fill('1975');
    await dialogue().getByLabel('à', { exact: true }).fill('1990');
    await expect.poll(() => lignes().count()).toBe(5);
    expect(await dialogue().locator('.recap-masques').textContent()).toBe('6 événements masqués par les filtres');
    // Births and timelines only: the checked marriage is hidden too.
    await dialogue().getByRole('button', { name: 'Naissance', exact: true }).click();
    await dialogue().getByRole('button', { name: 'Chronologie', exact: true }).click();
    expect(await dialogue().getByRole('button', { name: 'Naissance', exact: true }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    await expect.poll(() => lignes().count()).toBe(4);
    expect(await dialogue().locator('.recap-masques').textContent()).toBe('7 événements masqués par les filtres');
    // By person: Hugo, Léa's two, then the couple under Paul.
    await dialogue().getByLabel('Classer').selectOption('personne');
    await expect
      .poll(async () => (await rangees()).map((r) => `${r.noms} ${r.date}`))
      .toEqual(['Hugo Roux 1983', 'Léa Roux 12/05/1980', 'Léa Roux 1990', 'Paul Roux et Jeanne Morel 1985']);
    // Unticking and ticking everything acts on the displayed rows only (checked below once the filters go).
    await dialogue().getByRole('button', { name: 'Tout décocher' }).click();
    expect(await exporter.isDisabled()).toBe(true);
    expect(await exporter.textContent()).toBe('Exporter 0 événement');
    await dialogue().getByRole('button', { name: 'Tout cocher' }).click();
    expect(await exporter.textContent()).toBe('Exporter 4 événements');
    // Léa's birth unticked.
    await dialogue().getByRole('checkbox', { name: '12/05/1980 — Léa Roux — Naissance' }).uncheck();
    expect(await exporter.textContent()).toBe('Exporter 3 événements');

    const shown = (await rangees()).filter((r) => r.coche);
    const avant = jourUtc();
    const [telechargement] = await Promise.all([page.waitForEvent('download'), exporter.click()]);
    const apres = jourUtc();
    const nom = telechargement.suggestedFilename();
    expect([`evenements-${avant}.json`, `evenements-${apres}.json`]).toContain(nom);
    const texte = await readFile((await telechargement.path())!, 'utf8');
    const fichier = JSON.parse(texte) as Record<string, unknown> & { evenements: Record<string, unknown>[] };
    // Two-space indentation, keys in the file's order.
    expect(texte).toBe(JSON.stringify(fichier, null, 2));
    expect(Object.keys(fichier)).toEqual(['format', 'version', 'langue', 'exporteLe', 'dossier', 'evenements']);
    expect(fichier).toMatchObject({
      format: 'genogramme-evenements',
      version: 2,
      langue: 'fr',
      exporteLe: nom.slice('evenements-'.length, -'.json'.length),
      dossier: { titre: 'Léa Roux', anonymise: false },
    });
    expect(fichier.evenements).toEqual([
      { date: '1983', annee: 1983, categorie: 'naissance', personnes: [{ id: 'node-hugo', nom: 'Hugo Roux' }] },
      {
        date: '1990',
        annee: 1990,
        categorie: 'chronologie',
        type: 'deuil',
        typeLibelle: 'Deuil, perte d’un proche',
        libelle: 'Décès du grand-père',
        personnes: [{ id: 'patient', nom: 'Léa Roux' }],
      },
      {
        date: '1985',
        annee: 1985,
        categorie: 'chronologie',
        type: 'autre',
        typeLibelle: 'Autre événement daté',
        libelle: 'Crise du couple',
        personnes: [
          { id: 'node-paul', nom: 'Paul Roux' },
          { id: 'node-jeanne', nom: 'Jeanne Morel' },
        ],
      },
    ]);
    // The same events, in the same order, as the ticked rows on screen.
    expect(
      fichier.evenements.map(
        (e) => `${e.date as string}|${(e.personnes as { nom: string }[]).map((p) => p.nom).join(' et ')}`,
      ),
    ).toEqual(shown.map((r) => `${r.date}|${r.noms}`));
    for (const evenement of fichier.evenements) {
      expect(Object.keys(evenement)).toEqual(
        ['date', 'annee', 'categorie', 'type', 'typeLibelle', 'libelle', 'personnes'].filter((k) => k in evenement),
      );
    }

    // Without the filters: the hidden rows kept their ticks, the undated stayed unticked.
    await dialogue().getByLabel('De', { exact: true }).fill('');
    await dialogue().getByLabel('à', { exact: true }).fill('');
    await dialogue().getByRole('button', { name: 'Naissance', exact: true }).click();
    await dialogue().getByRole('button', { name: 'Chronologie', exact: true }).click();
    await dialogue().getByLabel('Classer').selectOption('date');
    await expect.poll(() => lignes().count()).toBe(11);
    expect(await dialogue().locator('.recap-masques').count()).toBe(0);
    expect((await rangees()).filter((r) => !r.coche).map((r) => `${r.noms} ${r.date}`)).toEqual([
      'Léa Roux 12/05/1980',
      'Jeanne Morel printemps',
      'Léa Roux sans date',
    ]);
    expect(await exporter.textContent()).toBe('Exporter 8 événements');

    // The dialog stays open after the export, keeps the focus, and Escape closes it.
    for (let i = 0; i < 20; i++) await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.closest('[role="dialog"]') !== null)).toBe(true);
    await page.keyboard.press('Escape');
    await dialogue().waitFor({ state: 'detached' });
    // Escape was the dialog's: the person selected behind it stays selected.
    expect(
      await page.evaluate(() => {
        const { recapOuvert, personne } = window.editeurEssai!.controleur.getSnapshot();
        return { recapOuvert, personne };
      }),
    ).toEqual({ recapOuvert: false, personne: 'patient' });
    expect(erreursConsole).toEqual([]);
  });

  it('says when there is nothing to list, and speaks English', async () => {
    const vide = {
      ...FAMILLE,
      id: 'patient-1765000000001-vide01',
      firstName: 'Ana',
      lastName: 'Lopez',
      birthDate: '',
      nodes: [personne('patient', { firstName: 'Ana', lastName: 'Lopez', gender: 'femme' }, { isPatient: true })],
      edges: [],
    };
    await ouvrir([vide, FAMILLE], 'Ana Lopez');
    await ouvrirRecap();
    await dialogue().waitFor();
    expect(await dialogue().locator('.recap-vide').textContent()).toBe(
      'Aucun événement. Les dates de naissance, de décès, d’union et les chronologies saisies dans les fiches se rassemblent ici.',
    );
    expect(await dialogue().locator('[data-action="recap-exporter"]').isDisabled()).toBe(true);
    await dialogue().getByRole('button', { name: 'Fermer' }).click();
    await dialogue().waitFor({ state: 'detached' });

    // The same profile in English, on the family.
    await page.evaluate(() => localStorage.setItem('genogramme-langue', 'en'));
    await page.reload();
    await page.getByRole('textbox', { name: 'Password' }).fill(PASSWORD);
    await page.getByRole('button', { name: 'Unlock' }).click();
    await page.getByRole('button', { name: 'Open the record of Léa Roux' }).click();
    await page.waitForFunction(() => window.editeurEssai !== undefined);
    await page.evaluate(() => window.editeurEssai!.controleur.operations.actions.ouvrirEvenements());
    const anglais = page.getByRole('dialog', { name: 'Events — Léa Roux' });
    await anglais.waitFor();
    expect(await anglais.locator('.recap-intro').first().textContent()).toBe(
      '11 events, 9 of them dated. Tick those to hand over.',
    );
    expect(await anglais.locator('.recap-ligne .recap-noms').nth(1).textContent()).toBe('Paul Roux and Jeanne Morel');
    expect(await anglais.locator('[data-action="recap-exporter"]').textContent()).toBe('Export 9 events');
  });

  it('lists and exports the anonymised copies under an anonymity mode', async () => {
    await ouvrir([FAMILLE], 'Léa Roux');
    await page.evaluate(() => window.editeurEssai!.controleur.operations.actions.choisirAnonymat('codes'));
    await ouvrirRecap();
    const anonyme = page.getByRole('dialog', { name: 'Événements — P1' });
    await anonyme.waitFor();
    const [telechargement] = await Promise.all([
      page.waitForEvent('download'),
      anonyme.locator('[data-action="recap-exporter"]').click(),
    ]);
    const texte = await readFile((await telechargement.path())!, 'utf8');
    const fichier = JSON.parse(texte) as {
      dossier: { titre: string; anonymise: boolean };
      evenements: { personnes: { nom: string }[]; libelle?: string; categorie: string }[];
    };
    expect(fichier.dossier).toEqual({ titre: 'P1', anonymise: true });
    for (const nom of [
      'Léa',
      'Roux',
      'Paul',
      'Jeanne',
      'Morel',
      'Hugo',
      'Sophie',
      'Blanc',
      'Tom',
      'Décès du grand-père',
    ])
      expect(texte).not.toContain(nom);
    const personnes = fichier.evenements.flatMap((e) => e.personnes.map((p) => p.nom));
    expect(personnes.length).toBeGreaterThan(0);
    expect(personnes.every((nom) => /^P\d+$/.test(nom))).toBe(true);
    // Person event descriptions go; the couple's own timeline keeps its text, as on the drawing.
    expect(
      fichier.evenements.filter((e) => e.categorie === 'chronologie' && e.libelle === 'Crise du couple'),
    ).toHaveLength(1);
  });

  it('dates the file by the UTC day, where the local day is already the next one', async () => {
    // Half past midnight on 2 January in Paris is still 1 January in UTC.
    await ouvrir([FAMILLE], 'Léa Roux', 'Europe/Paris');
    await page.clock.setFixedTime(new Date('2027-01-01T23:30:00Z'));
    expect(await page.evaluate(() => new Date().getDate())).toBe(2);
    await ouvrirRecap();
    const [telechargement] = await Promise.all([
      page.waitForEvent('download'),
      dialogue().locator('[data-action="recap-exporter"]').click(),
    ]);
    expect(telechargement.suggestedFilename()).toBe('evenements-2027-01-01.json');
    const fichier = JSON.parse(await readFile((await telechargement.path())!, 'utf8')) as { exporteLe: string };
    expect(fichier.exporteLe).toBe('2027-01-01');
  });
});
