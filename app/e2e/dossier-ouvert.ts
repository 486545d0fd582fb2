// Opening one seeded record in the editor of the development server, where
// the open editor is reachable as `window.editeurEssai`.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterEach, beforeEach, expect, inject } from 'vitest';

import type { EtatEditeur } from '../ui/editor';
import { chromiumDuFichier, openApp, TERMS_STORAGE } from './browser';
import { lien, union } from './fixtures';
import { PASSWORD, seedPatients, setUpVault } from './journeys';

/** A stored person placed by the layout, with its identity and metadata fields. */
export const personne = (id: string, identity: object, metadata: object = {}) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity, isPatient: id === 'patient', ...metadata } },
});

/** A stored record holding `nodes` and `edges` (named after its index patient). */
export const dossier = (id: string, firstName: string, lastName: string, nodes: object[], edges: object[]) => ({
  id,
  firstName,
  lastName,
  birthDate: '',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 100,
  nodes,
  edges,
});

export interface EditeurOuvert {
  context: BrowserContext;
  page: Page;
  /** What the page wrote to the console as errors, and the errors it did not catch. */
  erreurs: string[];
}

export interface OptionsDev {
  /** The interface language stored before the start (the browser's unless told). */
  langue?: string;
  viewport?: { width: number; height: number };
  timezoneId?: string;
}

/** A fresh profile on the development server, the terms already accepted, its errors collected. */
export async function ouvrirPageDev(browser: Browser, options: OptionsDev = {}): Promise<EditeurOuvert> {
  const erreurs: string[] = [];
  const { context, page } = await openApp(browser, {
    storage: options.langue ? { ...TERMS_STORAGE, 'genogramme-langue': options.langue } : TERMS_STORAGE,
    viewport: options.viewport ?? { width: 1280, height: 800 },
    ...(options.timezoneId ? { timezoneId: options.timezoneId } : {}),
    url: inject('devUrl'),
    beforeLoad: (nouvelle) => {
      nouvelle.on('pageerror', (error) => erreurs.push(error.message));
      nouvelle.on('console', (message) => {
        // The development server's live reload is off: its socket's refusal is no fault of the page.
        if (message.type() === 'error' && !/websocket|\[vite\]/i.test(message.text())) erreurs.push(message.text());
      });
    },
  });
  return { context, page, erreurs };
}

/** From the home screen, the record's card opened: the editor is reachable as `window.editeurEssai`. */
export async function ouvrirCarte(page: Page, id: string): Promise<void> {
  await page.locator(`[data-dossier="${id}"] .carte-ouvrir`).click();
  await page.locator('[data-ecran="editeur"]').waitFor();
  await page.waitForFunction(() => window.editeurEssai !== undefined);
}

/** A fresh profile holding the record, the vault set up and the record open, its persons drawn. */
export async function ouvrirDossier(
  browser: Browser,
  record: { id: string; nodes: object[] },
  viewport = { width: 1280, height: 800 },
): Promise<EditeurOuvert> {
  const ouvert = await ouvrirPageDev(browser, { viewport });
  const { page } = ouvert;
  await seedPatients(page, [record]);
  await setUpVault(page, PASSWORD, false);
  await ouvrirCarte(page, record.id);
  const derniere = (record.nodes as Array<{ id: string; type: string }>).filter((n) => n.type === 'genogram').at(-1)!;
  await page.locator(`.react-flow__node[data-id="${derniere.id}"] .vue-personne-symbole`).waitFor();
  return ouvert;
}

/**
 * For each journey of the file, the record open in a fresh profile, handed to
 * `recevoir`; after the journey, no error on the page.
 */
export function dossierOuvertAChaqueTest(
  record: { id: string; nodes: object[] },
  recevoir: (ouvert: EditeurOuvert) => void,
): void {
  const chromium = chromiumDuFichier();
  let erreurs: string[] = [];
  beforeEach(async () => {
    const ouvert = await ouvrirDossier(chromium.browser, record);
    erreurs = ouvert.erreurs;
    recevoir(ouvert);
  });
  afterEach(() => {
    expect(erreurs).toEqual([]);
  });
}

export const etatEditeur = (page: Page) =>
  page.evaluate(() => window.editeurEssai!.controleur.getSnapshot()) as Promise<EtatEditeur>;

// Paul and Éloïse Martin, married, under the Martin roof, with their
// daughter Léa Roux, the index patient; Léa and Hugo Roux, under the Roux
// roof, with Marcelo (alone under "Diaz ", typed with a trailing space) and
// Élodie. Three persons hold "elo" once accents are set aside.
export const FAMILLE_FOYERS = dossier(
  'patient-1765000000000-foyer1',
  'Léa',
  'Roux',
  [
    personne('node-paul', { firstName: 'Paul', lastName: 'Martin', gender: 'homme' }, { household: 'Martin' }),
    personne('node-eloise', { firstName: 'Éloïse', lastName: 'Martin', gender: 'femme' }, { household: 'Martin' }),
    union('union-1'),
    personne('patient', { firstName: 'Léa', lastName: 'Roux', gender: 'femme' }, { household: 'Roux' }),
    personne('node-hugo', { firstName: 'Hugo', lastName: 'Roux', gender: 'homme' }, { household: 'Roux' }),
    union('union-2'),
    personne('node-marcelo', { firstName: 'Marcelo', lastName: 'Diaz', gender: 'homme' }, { household: 'Diaz ' }),
    personne('node-elodie', { firstName: 'Élodie', lastName: 'Roux', gender: 'femme' }),
  ],
  [
    lien('edge-pe', 'node-paul', 'right', 'union-1', 'union-left', { structuralType: 'mariage' }),
    lien('edge-ep', 'node-eloise', 'left', 'union-1', 'union-right', { structuralType: 'mariage' }),
    lien('edge-fl', 'union-1', 'union-children', 'patient', 'top', { structuralType: 'filiation' }),
    lien('edge-hl', 'node-hugo', 'right', 'union-2', 'union-left', { structuralType: 'mariage' }),
    lien('edge-lh', 'patient', 'left', 'union-2', 'union-right', { structuralType: 'mariage' }),
    lien('edge-fm', 'union-2', 'union-children', 'node-marcelo', 'top', { structuralType: 'filiation' }),
    lien('edge-fe', 'union-2', 'union-children', 'node-elodie', 'top', { structuralType: 'filiation' }),
  ],
);

// Jean (an addiction) and Rose Martin (a psychic disorder, dead in 1990),
// married, with Anne; Anne and Luc Roux, divorced and cut off from each
// other, with Éloïse, the index patient, who has the same disorder as her
// grandmother, and Tom, whose birth is not entered.
export const FAMILLE_ANALYSE = dossier(
  'patient-1765000000000-analys',
  'Éloïse',
  'Roux',
  [
    personne('node-jean', {
      firstName: 'Jean',
      lastName: 'Martin',
      gender: 'homme',
      birthDate: '1928',
      clinical: ['addiction'],
    }),
    personne('node-rose', {
      firstName: 'Rose',
      lastName: 'Martin',
      gender: 'femme',
      birthDate: '1930',
      isDeceased: true,
      deathDate: '1990',
      clinical: ['illnessMental'],
    }),
    union('union-1'),
    personne('node-anne', { firstName: 'Anne', lastName: 'Martin', gender: 'femme', birthDate: '1955' }),
    personne('node-luc', { firstName: 'Luc', lastName: 'Roux', gender: 'homme', birthDate: '1953' }),
    union('union-2'),
    personne('patient', {
      firstName: 'Éloïse',
      lastName: 'Roux',
      gender: 'femme',
      birthDate: '1980',
      clinical: ['illnessMental'],
    }),
    personne('node-tom', { firstName: 'Tom', lastName: 'Roux', gender: 'homme' }),
  ],
  [
    lien('edge-jr', 'node-jean', 'right', 'union-1', 'union-left', { structuralType: 'mariage', dateUnion: '1952' }),
    lien('edge-rj', 'node-rose', 'left', 'union-1', 'union-right', { structuralType: 'mariage', dateUnion: '1952' }),
    lien('edge-fa', 'union-1', 'union-children', 'node-anne', 'top', { structuralType: 'filiation' }),
    lien('edge-la', 'node-luc', 'right', 'union-2', 'union-left', {
      structuralType: 'divorce',
      emotionalType: 'rompue',
      dateUnion: '1978',
      dateDivorce: '1990',
    }),
    lien('edge-al', 'node-anne', 'left', 'union-2', 'union-right', {
      structuralType: 'divorce',
      emotionalType: 'rompue',
      dateUnion: '1978',
      dateDivorce: '1990',
    }),
    lien('edge-fe', 'union-2', 'union-children', 'patient', 'top', { structuralType: 'filiation' }),
    lien('edge-ft', 'union-2', 'union-children', 'node-tom', 'top', { structuralType: 'filiation' }),
  ],
);
