// Writes screenshots of the built application into build/screenshots/.
//   node e2e/screenshots.mjs            every screenshot
//   node e2e/screenshots.mjs NAME...    only those named
import { execFile } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { promisify } from 'node:util';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { preview } from 'vite';
import { launchChromium } from './chromium.mjs';
import { startDevServer } from './dev-server.mjs';
import { seedRecords } from './seed-records.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = resolve(here, '../../build/screenshots');

const ACCEPTED = { 'genogramme-cgv-acceptees': JSON.stringify({ version: 2, le: '2026-12-01T10:00:00.000Z' }) };
// The welcome panel already seen, so that the other screens show as they are used day to day.
const TERMS = { ...ACCEPTED, 'genogramme-bienvenue-vue': '1' };
const PASSWORD = 'Rivière-Gel-2031';

async function fillSetUp(page, withRecovery) {
  await page.locator('[data-ecran="coffre"]').waitFor();
  await page.getByLabel('Mot de passe (8 caractères minimum)').fill(PASSWORD);
  await page.getByLabel('Confirmez le mot de passe').fill(PASSWORD);
  if (!withRecovery) await page.getByLabel('Générer un code de récupération (vivement conseillé)').uncheck();
  await page.getByRole('button', { name: 'Chiffrer mes dossiers et continuer' }).click();
}

async function homeWithRecords(page) {
  await fillSetUp(page, false);
  await page.locator('[data-ecran="accueil"]').waitFor();
  for (const [first, last, birth] of [
    ['Élodie', 'Le Gall', '12/05/1980'],
    ['Marc', 'Dumas', 'vers 1962'],
    ['', '', ''],
  ]) {
    await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
    await page.getByLabel('Prénom').fill(first);
    await page.getByLabel('Nom', { exact: true }).fill(last);
    await page.getByLabel('Date de naissance').fill(birth);
    await page.getByRole('button', { name: 'Créer le dossier' }).click();
    await page.getByRole('button', { name: 'Dossiers', exact: true }).click();
  }
  await page.getByRole('button', { name: '+ Nouveau dossier' }).click();
  await page.getByLabel('Date de naissance').fill('au printemps');
}

// A three-generation family for the editor: Paul (deceased) and Jeanne,
// divorced, with Hugo and Léa, the index patient; Léa and Marc,
// living together with their twins Emma and Noé (adopted) under one roof.
// Every position is the automatic layout's.
const personne = (id, x, y, identity, extra = {}) => ({
  id,
  type: 'genogram',
  position: { x, y },
  data: { metadata: { identity, ...extra } },
});
const union = (id, x, y) => ({ id, type: 'union', position: { x, y }, data: {} });
const lien = (id, source, sourceHandle, target, targetHandle, data) => ({
  id,
  source,
  sourceHandle,
  target,
  targetHandle,
  type: 'relation',
  data,
});
const FAMILLE_ROUX = {
  id: 'patient-1765000000000-roux01',
  firstName: 'Léa',
  lastName: 'Roux',
  birthDate: '12/05/1980',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 30,
  nodes: [
    personne('node-paul', 100, 0, {
      firstName: 'Paul',
      lastName: 'Roux',
      gender: 'homme',
      birthDate: '1948',
      deathDate: '2015',
      isDeceased: true,
      clinical: ['illnessPhysical'],
    }),
    personne('node-jeanne', 300, 0, {
      firstName: 'Jeanne',
      lastName: 'Morel',
      gender: 'femme',
      birthDate: 'vers 1950',
      clinical: ['addiction', 'recovery'],
    }),
    union('union-1', 218, 34),
    personne('node-hugo', 80, 230, { firstName: 'Hugo', lastName: 'Roux', gender: 'homme', birthDate: '1983' }),
    personne(
      'patient',
      260,
      230,
      { firstName: 'Léa', lastName: 'Roux', gender: 'femme', birthDate: '12/05/1980' },
      {
        isPatient: true,
        household: 'Roux',
        timeline: [
          { date: '2016', type: 'deuil', description: 'Décès du père' },
          { date: '2019', type: 'sante', description: 'Burn-out' },
        ],
      },
    ),
    personne(
      'node-marc',
      460,
      230,
      { firstName: 'Marc', lastName: 'Bastide', gender: 'homme', birthDate: '1978' },
      { household: 'Roux' },
    ),
    union('union-2', 378, 264),
    personne(
      'node-emma',
      330,
      460,
      { firstName: 'Emma', lastName: 'Bastide', gender: 'femme', birthDate: '2012' },
      { household: 'Roux' },
    ),
    personne(
      'node-noe',
      430,
      460,
      { firstName: 'Noé', lastName: 'Bastide', gender: 'homme', birthDate: '2012' },
      { household: 'Roux' },
    ),
  ],
  edges: [
    lien('edge-pj', 'node-paul', 'right', 'union-1', 'union-left', { structuralType: 'divorce' }),
    lien('edge-jp', 'node-jeanne', 'left', 'union-1', 'union-right', {
      structuralType: 'divorce',
      dateUnion: '1975',
      dateDivorce: '1990',
    }),
    lien('edge-fh', 'union-1', 'union-children', 'node-hugo', 'top', { structuralType: 'filiation' }),
    lien('edge-fl', 'union-1', 'union-children', 'patient', 'top', { structuralType: 'filiation' }),
    lien('edge-lm', 'patient', 'right', 'union-2', 'union-left', { structuralType: 'union-libre' }),
    lien('edge-ml', 'node-marc', 'left', 'union-2', 'union-right', {
      structuralType: 'union-libre',
      dateUnion: '2010',
    }),
    lien('edge-fe', 'union-2', 'union-children', 'node-emma', 'top', { structuralType: 'filiation' }),
    lien('edge-fn', 'union-2', 'union-children', 'node-noe', 'top', {
      structuralType: 'filiation',
      filiationKind: 'adoption',
    }),
    lien('edge-tw', 'node-emma', 'top', 'node-noe', 'top', { structuralType: 'jumeaux' }),
    lien('edge-vp', 'node-hugo', 'left', 'patient', 'right', {
      structuralType: 'normal',
      emotionalType: 'violence-physique',
      direction: 'bToA',
      eventLabel: 'depuis 2015',
    }),
    lien('edge-pr', 'node-jeanne', 'bottom', 'patient', 'top', { structuralType: 'normal', emotionalType: 'proche' }),
  ],
};

/** Sets the vault up (in whatever language the page speaks) and opens the Roux family, fitted in view. */
async function openRouxFamily(page) {
  await page.locator('[data-ecran="coffre"]').waitFor();
  await seedRecords(page, [FAMILLE_ROUX]);
  await page.locator('input[type="password"]').nth(0).fill(PASSWORD);
  await page.locator('input[type="password"]').nth(1).fill(PASSWORD);
  await page.locator('input[type="checkbox"]').uncheck();
  await page.locator('button[type="submit"]').click();
  await page.locator('[data-dossier="patient-1765000000000-roux01"] .carte-ouvrir').click();
  await page.locator('.react-flow__node[data-id="node-noe"] .vue-personne-nom').waitFor();
  await page.waitForTimeout(300);
}

// The settings panel in a vault with a recovery code, the journal holding two errors.
const JOURNAL = {
  'genogramme-journal-erreurs': JSON.stringify([
    { quand: '2026-12-01T09:00:00.000Z', type: 'erreur', message: 'exemple', pile: '', fois: 2 },
  ]),
};
async function openSettingsPanel(page) {
  await page.locator('[data-ecran="coffre"]').waitFor();
  await page.locator('input[type="password"]').nth(0).fill(PASSWORD);
  await page.locator('input[type="password"]').nth(1).fill(PASSWORD);
  await page.locator('button[type="submit"]').click();
  await page.locator('[data-ecran="code-recuperation"] button.bouton-primaire').click();
  await page.locator('[data-visite="accueil-reglages"]').click();
}

/**
 * The backup chip over the Roux family, its popover open: `folder` stores a
 * folder of the private file system as the backup folder, `permission` is
 * what the browser answers for it, `exportedAt` the record's last export.
 */
async function openRouxWithBackup(page, { folder = false, permission = 'granted', exportedAt } = {}) {
  await page.addInitScript((answer) => {
    const proto = FileSystemHandle.prototype;
    proto.queryPermission = () => Promise.resolve(answer);
  }, permission);
  await page.reload();
  await page.locator('[data-ecran="coffre"]').waitFor();
  await seedRecords(page, [{ ...FAMILLE_ROUX, ...(exportedAt ? { lastExportAt: exportedAt } : {}) }]);
  if (folder) {
    await page.evaluate(async () => {
      const racine = await navigator.storage.getDirectory();
      const dossier = await racine.getDirectoryHandle('Copies cabinet', { create: true });
      await new Promise((resolve, reject) => {
        const open = indexedDB.open('genogramme-db');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('settings', 'readwrite');
          tx.objectStore('settings').put(dossier, 'auto-backup-directory-handle');
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      });
    });
  }
  await page.locator('input[type="password"]').nth(0).fill(PASSWORD);
  await page.locator('input[type="password"]').nth(1).fill(PASSWORD);
  await page.locator('input[type="checkbox"]').uncheck();
  await page.locator('button[type="submit"]').click();
  await page.locator('[data-ecran="accueil"]').waitFor();
}

const BACKUP_STATES = [
  // Each tone: active (ok), reminder and pause (warn), local (neutral).
  { tone: 'ok', folder: true },
  { tone: 'reminder', folder: false },
  { tone: 'neutral', folder: false, exportedAt: new Date(Date.now() - 2 * 86_400_000).toISOString() },
  { tone: 'pause', folder: true, permission: 'prompt' },
];

const shots = [
  ...['fr', 'en'].flatMap((langue) => [
    ...BACKUP_STATES.map(({ tone, ...backup }) => ({
      name: `backup-chip-${tone}-${langue}`,
      locale: langue === 'fr' ? 'fr-FR' : 'en-GB',
      storage: TERMS,
      ready: '.pastille-popover',
      prepare: async (page) => {
        await openRouxWithBackup(page, backup);
        await page.locator('[data-dossier="patient-1765000000000-roux01"] .carte-ouvrir').click();
        await page.locator('.react-flow__node[data-id="node-noe"] .vue-personne-nom').waitFor();
        await page
          .locator(`.pastille[data-ton="${tone === 'ok' ? 'ok' : tone === 'neutral' ? 'neutral' : 'warn'}"]`)
          .waitFor();
        await page.locator('.pastille-bouton').click();
        await page.mouse.move(5, 795);
      },
    })),
    {
      name: `backup-banner-${langue}`,
      locale: langue === 'fr' ? 'fr-FR' : 'en-GB',
      storage: TERMS,
      ready: '.bandeau-pause',
      prepare: (page) => openRouxWithBackup(page, { folder: true, permission: 'prompt' }),
    },
  ]),
  { name: 'terms-fr', locale: 'fr-FR', ready: '[data-ecran="cgv"]' },
  { name: 'terms-en', locale: 'en-GB', ready: '[data-ecran="cgv"]' },
  { name: 'terms-pseudo', locale: 'fr-FR', storage: { 'genogramme-langue': 'pseudo' }, ready: '[data-ecran="cgv"]' },
  {
    name: 'vault-setup-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="coffre"]',
    prepare: async (page) => {
      await page.getByLabel('Mot de passe (8 caractères minimum)').fill('Rivière-Gel');
      await page.evaluate(() => document.querySelector('.portail-fond')?.scrollTo(0, 0));
    },
    height: 1560,
  },
  { name: 'vault-setup-en', locale: 'en-GB', storage: TERMS, ready: '[data-ecran="coffre"]', height: 1560 },
  {
    name: 'recovery-code-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="code-recuperation"]',
    prepare: (page) => fillSetUp(page, true),
  },
  {
    name: 'unlock-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[role="alert"]',
    prepare: async (page) => {
      await fillSetUp(page, true);
      await page.getByRole('button', { name: 'J’ai noté ce code' }).click();
      await page.locator('[data-ecran="accueil"]').waitFor();
      await page.reload();
      await page.getByRole('textbox', { name: 'Mot de passe' }).fill('pas le bon');
      await page.getByRole('button', { name: 'Déverrouiller' }).click();
    },
  },
  {
    name: 'unlock-recovery-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '.robustesse-texte',
    prepare: async (page) => {
      await fillSetUp(page, true);
      await page.getByRole('button', { name: 'J’ai noté ce code' }).click();
      await page.getByRole('button', { name: 'Verrouiller' }).click();
      await page.getByRole('button', { name: 'Mot de passe oublié ?' }).click();
      await page.getByRole('textbox', { name: 'Code de récupération' }).fill('7k3qd m9x0p');
      await page.getByRole('textbox', { name: 'Nouveau mot de passe (8 caractères minimum)' }).fill('Nouveau-Sel-2040');
    },
  },
  {
    name: 'emergency-sheet-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="code-recuperation"]',
    prepare: (page) => fillSetUp(page, true),
    print: true,
  },
  {
    name: 'home-recovery-check-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="epreuve-code"]',
    prepare: async (page) => {
      await fillSetUp(page, true);
      await page.getByRole('button', { name: 'J’ai noté ce code' }).click();
      await page.getByLabel('Votre code de récupération').fill('7K3QD-M9X0P');
      await page.getByRole('button', { name: 'Vérifier' }).click();
      await page.locator('.secours-mauvais').waitFor();
    },
  },
  { name: 'home-fr', locale: 'fr-FR', storage: TERMS, ready: '.note-date', prepare: homeWithRecords, fullPage: true },
  {
    name: 'home-initials-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[aria-pressed="true"]',
    prepare: async (page) => {
      await homeWithRecords(page);
      await page.getByRole('button', { name: 'Annuler' }).click();
      await page.getByRole('button', { name: 'Afficher seulement les initiales' }).click();
    },
  },
  {
    name: 'restore-password-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '[data-ecran="demande-mot-de-passe"]',
    prepare: async (page) => {
      await homeWithRecords(page);
      await page.getByRole('button', { name: 'Annuler' }).click();
      const file = { app: 'genogramme', vault: 2, kdf: { iterations: 600000 }, iv: 'AAAAAAAAAAAAAAAA', data: 'AAAA' };
      await page.locator('input[data-role="restaurer"]').setInputFiles({
        name: 'sauvegarde.json',
        mimeType: 'application/json',
        buffer: Buffer.from(JSON.stringify(file)),
      });
    },
  },
  {
    name: 'editor-fr',
    locale: 'fr-FR',
    storage: TERMS,
    // The last relation drawn once the canvas has measured the nodes and fitted the view.
    ready: '.react-flow__edge[data-id="edge-pr"] .vue-relation',
    prepare: async (page) => {
      await page.locator('[data-ecran="coffre"]').waitFor();
      await seedRecords(page, [FAMILLE_ROUX]);
      await fillSetUp(page, false);
      await page.getByRole('button', { name: 'Ouvrir le dossier de Léa Roux' }).click();
      await page.locator('.react-flow__node[data-id="node-noe"] .vue-personne-nom').waitFor();
      // The view is fitted once the nodes are measured; let that frame pass.
      await page.waitForTimeout(300);
    },
  },
  // The actions menu open over the family above, and the family under codes.
  ...[
    ['menu-fr', 'fr-FR', null],
    ['menu-en', 'en-GB', null],
    ['codes-fr', 'fr-FR', 'anonymat-codes'],
  ].map(([suffix, locale, action]) => ({
    name: `editor-${suffix}`,
    locale,
    storage: TERMS,
    ready: action ? '.react-flow__node[data-id="patient"] .vue-personne-nom' : '[role="menu"]',
    prepare: async (page) => {
      await openRouxFamily(page);
      await page.locator('[data-visite="menu-actions"]').click();
      if (action) {
        await page.locator(`[role="menu"] [data-action="${action}"]`).click();
        await page.waitForTimeout(300);
      }
      await page.mouse.move(5, 795);
    },
  })),
  // The quick-add toolbar around Léa, the index patient, on the family above.
  ...['fr', 'en'].map((langue) => ({
    name: `halo-${langue}`,
    locale: langue === 'fr' ? 'fr-FR' : 'en-GB',
    storage: TERMS,
    ready: '.halo-actions',
    prepare: async (page) => {
      await openRouxFamily(page);
      await page.locator('.react-flow__node[data-id="patient"] .vue-personne-symbole').click();
      // The pointer off the toolbar, so that no button shows its hover state.
      await page.mouse.move(5, 795);
    },
  })),
  ...['fr', 'en'].map((langue) => ({
    name: `settings-${langue}`,
    locale: langue === 'fr' ? 'fr-FR' : 'en-GB',
    storage: { ...TERMS, ...JOURNAL },
    ready: '[data-ecran="reglages"]',
    fullPage: true,
    prepare: openSettingsPanel,
  })),
  {
    name: 'settings-change-password-fr',
    locale: 'fr-FR',
    storage: TERMS,
    ready: '.reglages-erreur',
    prepare: async (page) => {
      await openSettingsPanel(page);
      await page.getByRole('button', { name: 'Changer le mot de passe…' }).click();
      await page.getByRole('textbox', { name: 'Mot de passe actuel' }).fill(PASSWORD);
      await page
        .getByRole('textbox', { name: 'Nouveau mot de passe (8 caractères minimum)' })
        .fill('Neige-Tardive-2044');
      await page.getByRole('textbox', { name: 'Confirmer le mot de passe' }).fill('Neige-Tardive');
      await page.getByRole('button', { name: 'Changer le mot de passe', exact: true }).click();
      await page.locator('[data-visite="reglages-verrouillage"]').scrollIntoViewIfNeeded();
    },
  },
  // On the family above: the analysis panel with the abuse counter shown on
  // the canvas, the search list under its field, and the household panel.
  ...['fr', 'en'].flatMap((langue) => {
    const locale = langue === 'fr' ? 'fr-FR' : 'en-GB';
    return [
      {
        name: `analysis-${langue}`,
        locale,
        storage: TERMS,
        ready: '[data-visite="volet-analyse"] [aria-pressed="true"]',
        prepare: async (page) => {
          await openRouxFamily(page);
          await page.locator('[data-visite="bouton-analyse"]').click();
          await page.locator('[data-visite="volet-analyse"] [data-cle="violence"]').click();
          await page.mouse.move(5, 795);
        },
      },
      {
        name: `search-${langue}`,
        locale,
        storage: TERMS,
        ready: '#search-listbox',
        prepare: async (page) => {
          await openRouxFamily(page);
          await page.locator('[role="combobox"]').fill('o');
          await page.keyboard.press('ArrowDown');
        },
      },
      {
        name: `household-${langue}`,
        locale,
        storage: TERMS,
        ready: '.volet-foyer',
        prepare: async (page) => {
          await openRouxFamily(page);
          await page.locator('.vue-foyer-nom').first().click();
          await page.waitForTimeout(300);
          await page.mouse.move(5, 795);
        },
      },
    ];
  }),
  // The welcome panel of a first start, and the example it opens laid out.
  ...['fr', 'en'].flatMap((langue) => {
    const locale = langue === 'fr' ? 'fr-FR' : 'en-GB';
    const firstStart = async (page) => {
      await page.locator('[data-ecran="coffre"]').waitFor();
      await page.locator('input[type="password"]').nth(0).fill(PASSWORD);
      await page.locator('input[type="password"]').nth(1).fill(PASSWORD);
      await page.locator('input[type="checkbox"]').uncheck();
      await page.locator('button[type="submit"]').click();
      await page.locator('[data-ecran="bienvenue"]').waitFor();
    };
    return [
      { name: `welcome-${langue}`, locale, storage: ACCEPTED, ready: '[data-ecran="bienvenue"]', prepare: firstStart },
      {
        name: `example-${langue}`,
        locale,
        storage: ACCEPTED,
        height: 900,
        ready: '.react-flow__node[data-id="patient"] .vue-personne-nom',
        prepare: async (page) => {
          await firstStart(page);
          await page.locator('[data-ecran="bienvenue"] .bouton-primaire').click();
          await page.locator('[data-ecran="editeur"] .react-flow__node[data-id="patient"]').waitFor();
          // The view is fitted once the nodes are measured; let that frame pass.
          await page.waitForTimeout(300);
          await page.mouse.move(5, 895);
        },
      },
    ];
  }),
  {
    name: 'home-empty-en',
    locale: 'en-GB',
    storage: TERMS,
    ready: '[data-ecran="accueil"]',
    prepare: async (page) => {
      await page.locator('[data-ecran="coffre"]').waitFor();
      await page.locator('input[type="password"]').nth(0).fill(PASSWORD);
      await page.locator('input[type="password"]').nth(1).fill(PASSWORD);
      await page.locator('input[type="checkbox"]').uncheck();
      await page.locator('button[type="submit"]').click();
    },
  },
  // Help, the guide at one section, and a tour bubble over the editor.
  ...['fr', 'en'].flatMap((langue) => {
    const locale = langue === 'fr' ? 'fr-FR' : 'en-GB';
    const openHelp = async (page) => {
      await openRouxFamily(page);
      await page.locator('.editeur-barre-droite > button:last-child').click();
    };
    const openGuide = async (page, section) => {
      await openHelp(page);
      await page.locator('.aide-entete-actions button').first().click();
      await page.locator(`.guide-lien-section[data-section="${section}"]`).click();
    };
    return [
      { name: `help-${langue}`, locale, storage: TERMS, ready: '.aide-legende li', prepare: openHelp },
      {
        name: `guide-${langue}`,
        locale,
        storage: TERMS,
        ready: '.guide-astuce',
        prepare: (page) => openGuide(page, 'base.liens'),
      },
      {
        name: `tour-${langue}`,
        locale,
        storage: TERMS,
        ready: '.visite-cadre',
        prepare: async (page) => {
          await openGuide(page, 'avance.calques');
          await page.locator('.guide-visite').click();
          await page.locator('[data-ecran="editeur"] .react-flow__node').first().waitFor();
          await page.locator('.visite-cadre').waitFor();
          await page.waitForTimeout(300);
        },
      },
    ];
  }),
];

// The sheets at rest, every collapsible section opened, tall enough to show them whole.
const sheetShot = {
  locale: 'fr-FR',
  viewport: { width: 760, height: 1820 },
  ready: 'aside.fiche',
  prepare: async (page) => {
    await page.emulateMedia({ reducedMotion: 'reduce' });
    const closed = page.locator('.fiche-section-titre button[aria-expanded="false"]');
    while ((await closed.count()) > 0) await closed.first().click();
  },
};

// Pages of the development server (e2e/*-harness.html): parts of the
// interface shown on fixed data, outside the application's own screens.
const devShots = [
  {
    name: 'canvas-views',
    page: 'e2e/views-harness.html',
    locale: 'fr-FR',
    viewport: { width: 1000, height: 760 },
    // The last relation drawn, once the canvas has measured the nodes.
    ready: 'g[data-relation="edge-tw"]',
  },
  ...['fr', 'en'].flatMap((langue) => [
    { name: `member-sheet-${langue}`, page: `e2e/sheets-harness.html?langue=${langue}`, ...sheetShot },
    {
      name: `relation-sheet-${langue}`,
      page: `e2e/sheets-harness.html?langue=${langue}&lien=edge-jp`,
      ...sheetShot,
      viewport: { width: 760, height: 900 },
    },
  ]),
];

// The events recap over the open family, in the real editor of the
// development server, where the editor's handle opens it.
devShots.push(
  ...['fr', 'en'].map((langue) => ({
    name: `events-recap-${langue}`,
    page: '',
    locale: langue === 'fr' ? 'fr-FR' : 'en-GB',
    viewport: { width: 1280, height: 800 },
    ready: 'body',
    prepare: async (page) => {
      await page.evaluate((entries) => {
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      }, TERMS);
      await page.reload();
      await page.locator('[data-ecran="coffre"]').waitFor();
      await seedRecords(page, [FAMILLE_ROUX]);
      await page.locator('input[type="password"]').nth(0).fill(PASSWORD);
      await page.locator('input[type="password"]').nth(1).fill(PASSWORD);
      await page.locator('input[type="checkbox"]').uncheck();
      await page.locator('button[type="submit"]').click();
      await page.locator('[data-dossier="patient-1765000000000-roux01"] .carte-ouvrir').click();
      await page.locator('.react-flow__node[data-id="node-noe"] .vue-personne-nom').waitFor();
      await page.waitForFunction(() => window.editeurEssai !== undefined);
      await page.evaluate(() => window.editeurEssai.controleur.operations.actions.ouvrirEvenements());
      await page.locator('[data-ecran="recap-evenements"]').waitFor();
      // One filter set and one event unticked, so that both show.
      await page.locator('.recap-annee').first().fill('1975');
      await page.locator('.recap-ligne input').nth(1).uncheck();
      await page.mouse.move(5, 795);
    },
  })),
);

const asked = process.argv.slice(2);
const wanted = (shot) => asked.length === 0 || asked.includes(shot.name);

async function shootDevPages() {
  const selected = devShots.filter(wanted);
  if (selected.length === 0) return;
  const dev = await startDevServer();
  const browser = await launchChromium();
  try {
    for (const shot of selected) {
      const context = await browser.newContext({ locale: shot.locale, viewport: shot.viewport });
      const page = await context.newPage();
      await page.goto(`http://127.0.0.1:${dev.httpServer.address().port}/${shot.page}`);
      await page.locator(shot.ready).first().waitFor();
      if (shot.prepare) await shot.prepare(page);
      const file = resolve(outDir, `${shot.name}.png`);
      await page.screenshot({ path: file });
      console.log(file);
      await context.close();
    }
  } finally {
    await browser.close();
    await dev.close();
  }
}

await mkdir(outDir, { recursive: true });
await shootDevPages();
if (!shots.some(wanted)) process.exit(0);
const server = await preview({
  root: resolve(here, '..'),
  configFile: resolve(here, '../vite.config.ts'),
  logLevel: 'warn',
  preview: { host: '127.0.0.1', port: 0 },
});
const { port } = server.httpServer.address();
const browser = await launchChromium();
try {
  for (const shot of shots.filter(wanted)) {
    const context = await browser.newContext({
      locale: shot.locale,
      viewport: { width: 1280, height: shot.height ?? 800 },
    });
    if (shot.storage) {
      // Only on the first load: a reload must see what the application itself stored.
      await context.addInitScript((entries) => {
        if (sessionStorage.getItem('seeded')) return;
        sessionStorage.setItem('seeded', '1');
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      }, shot.storage);
    }
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    if (shot.prepare) await shot.prepare(page);
    await page.locator(shot.ready).first().waitFor();
    const file = resolve(outDir, `${shot.name}.png`);
    if (shot.print) {
      // What the printer gets: an A4 page through the print rules, rendered to an image.
      const pdf = resolve(tmpdir(), `${shot.name}.pdf`);
      await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
      await promisify(execFile)('pdftoppm', ['-png', '-r', '60', '-singlefile', pdf, file.replace(/\.png$/, '')]);
    } else {
      await page.screenshot({ path: file, fullPage: Boolean(shot.fullPage) });
    }
    console.log(file);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
