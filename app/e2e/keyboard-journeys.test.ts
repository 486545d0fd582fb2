// The editor worked with the keyboard alone: a three-generation family built
// from a record holding only its index patient, keys pressed where they must
// change nothing, and the focus following a selection made elsewhere.
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';

import { chromiumDuFichier } from './browser';
import { dossier, etatEditeur, FAMILLE_FOYERS, ouvrirDossier, personne } from './dossier-ouvert';
import { FAMILLE_CLAVIER } from './famille-clavier';
import { lien, union } from './fixtures';

let page: Page;
let erreurs: string[];
let questions: string[];

const chromium = chromiumDuFichier();
afterEach(() => {
  expect(erreurs).toEqual([]);
});

const SEULE = dossier(
  'patient-1765000000000-seule1',
  'Léa',
  'Roux',
  [personne('patient', { firstName: 'Léa', lastName: 'Roux', gender: 'femme' })],
  [],
);

/** Opens the record; every question is answered yes, or no when `refuser` is set. */
// The keyboard family, with Paul's parents above him: a branch that folds away behind Paul.
const FAMILLE_PLIEE = {
  ...FAMILLE_CLAVIER,
  id: 'patient-1765000000000-plie01',
  nodes: [
    personne('node-pierre', { firstName: 'Pierre', lastName: 'Roux', gender: 'homme' }),
    personne('node-marthe', { firstName: 'Marthe', lastName: 'Roux', gender: 'femme' }),
    union('union-0'),
    ...FAMILLE_CLAVIER.nodes,
  ],
  edges: [
    lien('edge-pm', 'node-pierre', 'right', 'union-0', 'union-left', { structuralType: 'mariage' }),
    lien('edge-mp', 'node-marthe', 'left', 'union-0', 'union-right', { structuralType: 'mariage' }),
    lien('edge-fp', 'union-0', 'union-children', 'node-paul', 'top', { structuralType: 'filiation' }),
    ...FAMILLE_CLAVIER.edges,
  ],
};

async function ouvrir(record: { id: string; nodes: object[] }, refuser = false): Promise<void> {
  ({ page, erreurs } = await ouvrirDossier(chromium.browser, record));
  questions = [];
  page.on('dialog', (dialog) => {
    questions.push(dialog.message());
    void (refuser ? dialog.dismiss() : dialog.accept());
  });
}

/** Counts every pointer press the page receives from now on. */
const ecouterLaSouris = () =>
  page.evaluate(() => {
    const w = window as unknown as { pressions: string[] };
    w.pressions = [];
    for (const type of ['mousedown', 'pointerdown', 'mouseup', 'pointerup'])
      document.addEventListener(type, (e) => w.pressions.push(e.type), true);
  });
const pressionsSouris = () => page.evaluate(() => (window as unknown as { pressions: string[] }).pressions);

/** What holds the focus: a node's or a line's id, an element's accessible name, else its tag. */
const focus = () =>
  page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return 'BODY';
    const dessin = el.closest('.react-flow__node, .react-flow__edge');
    if (dessin === el) return dessin.getAttribute('data-id');
    const etiquette = (el as HTMLInputElement).labels?.[0]?.textContent;
    return (el.getAttribute('aria-label') ?? etiquette ?? el.textContent ?? el.tagName).trim();
  });

/** Presses the key until the focus is on what `cible` says, within `max` presses. */
async function presserJusqua(touche: string, cible: (focus: string | null) => boolean, max = 30): Promise<void> {
  const vus: (string | null)[] = [];
  for (let i = 0; i < max; i++) {
    vus.push(await focus());
    if (cible(vus.at(-1)!)) return;
    await page.keyboard.press(touche);
  }
  expect(cible(await focus()), `focus went ${vus.join(' > ')}`).toBe(true);
}

const personnes = () =>
  page.evaluate(() =>
    window
      .editeurEssai!.controleur.vueReelle()
      .nodes.filter((n) => n.type === 'genogram')
      .map((n) => {
        const identity = (n.data.metadata as { identity: { firstName?: string } }).identity;
        return { id: n.id, prenom: identity.firstName ?? '' };
      }),
  );

/** Types a first name into the inline field that a new person opens with. */
async function nommer(prenom: string): Promise<void> {
  await expect.poll(focus).toBe('Prénom de la personne');
  await page.keyboard.type(prenom);
  await page.keyboard.press('Enter');
}

describe('keyboard-only building', () => {
  it('builds three generations, qualifies a bond and deletes a person without a pointer', async () => {
    await ouvrir(SEULE);
    await ecouterLaSouris();

    // Into the canvas, onto Léa, and Enter brings the halo up with the focus in it.
    await presserJusqua('Tab', (f) => f === 'patient');
    await page.keyboard.press('Enter');
    await expect.poll(focus).toMatch(/Parents \/ fratrie/);

    await page.keyboard.press('Enter');
    await expect.poll(focus).toBe('Père');
    await page.keyboard.press('Enter');
    await nommer('Paul');
    expect(await focus()).not.toBe('BODY');

    // Back to Léa with the arrows: the selection follows.
    await presserJusqua('ArrowDown', (f) => f === 'patient', 3);
    await page.keyboard.press('Enter');
    await expect.poll(focus).toMatch(/Parents \/ fratrie/);
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown');
    expect(await focus()).toBe('Mère');
    await page.keyboard.press('Space');
    await nommer('Anne');

    // A partner through the left pill, reached with Tab from the halo.
    await presserJusqua('ArrowDown', (f) => f === 'patient', 3);
    await page.keyboard.press('Enter');
    await presserJusqua('Tab', (f) => f !== null && f.includes('Conjoint·e'), 12);
    await page.keyboard.press('Enter');
    await nommer('Hugo');

    // A child of Léa and Hugo: the bottom pill asks with whom.
    await presserJusqua('ArrowRight', (f) => f === 'patient', 3);
    await page.keyboard.press('Enter');
    await presserJusqua('Tab', (f) => f !== null && f.includes('Enfant'), 12);
    await page.keyboard.press('Enter');
    await expect.poll(focus).toBe('Avec Hugo');
    await page.keyboard.press('Enter');
    await nommer('Zoé');

    const ids = Object.fromEntries((await personnes()).map((p) => [p.prenom, p.id]));
    expect(Object.keys(ids).sort()).toEqual(['Anne', 'Hugo', 'Léa', 'Paul', 'Zoé']);

    // A close bond from Anne to Zoé: the link pill's menu, then linking mode
    // where the arrows move the focus only and Enter names the second person.
    await presserJusqua('ArrowUp', (f) => f === ids.Anne || f === ids.Paul, 3);
    await presserJusqua(ids.Anne === (await focus()) ? 'ArrowUp' : 'ArrowRight', (f) => f === ids.Anne, 4);
    await page.keyboard.press('Enter');
    await presserJusqua('Tab', (f) => f === 'Lien', 12);
    await page.keyboard.press('Enter');
    await expect.poll(focus).toBe('Mettre en couple');
    await page.keyboard.press('ArrowDown');
    expect(await focus()).toBe('Proche');
    await page.keyboard.press('Enter');
    await page.locator('.bandeau-liaison').waitFor();
    expect(await focus()).toBe(ids.Anne);
    await presserJusqua('ArrowDown', (f) => f === ids.Zoé, 3);
    expect((await etatEditeur(page)).personne).toBe(ids.Anne);
    await page.keyboard.press('Enter');
    await page.locator('.bandeau-liaison').waitFor({ state: 'detached' });
    const bond = await page.evaluate(
      ([a, z]) => window.editeurEssai!.controleur.vueReelle().edges.find((e) => e.source === a && e.target === z),
      [ids.Anne, ids.Zoé],
    );
    expect(bond?.data).toMatchObject({ emotionalType: 'proche' });
    expect(await focus()).not.toBe('BODY');

    // The line's sheet opened from the line itself, and its quality changed there.
    await presserJusqua('Tab', (f) => f === bond!.id, 20);
    await page.keyboard.press('Enter');
    const fiche = page.getByRole('complementary', { name: 'Fiche de la relation' });
    await fiche.waitFor();
    await expect.poll(() => fiche.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await presserJusqua('Tab', (f) => f === 'Qualité de la relation', 20);
    await page.keyboard.type('Distante');
    await expect
      .poll(() =>
        page.evaluate(
          (id) => window.editeurEssai!.controleur.vueReelle().edges.find((e) => e.id === id)?.data?.emotionalType,
          bond!.id,
        ),
      )
      .toBe('distante');

    // Paul deleted with Delete, confirmed; the focus stays in the editor.
    await presserJusqua('Shift+Tab', (f) => f === bond!.id, 30);
    await presserJusqua('Shift+Tab', (f) => f === ids.Paul, 12);
    await page.keyboard.press('Enter');
    await expect.poll(() => etatEditeur(page).then((e) => e.personne)).toBe(ids.Paul);
    await page.keyboard.press('Delete');
    await expect.poll(() => page.locator(`.react-flow__node[data-id="${ids.Paul}"]`).count()).toBe(0);
    expect(questions).toEqual([expect.stringContaining('Paul Roux')]);
    await expect.poll(focus).not.toBe('BODY');
    expect((await personnes()).map((p) => p.prenom).sort()).toEqual(['Anne', 'Hugo', 'Léa', 'Zoé']);

    expect(await pressionsSouris()).toEqual([]);
  });
});

const controleur = <T>(appel: string) =>
  page.evaluate((code) => {
    // The journeys' handle on the open editor, for setting up a state the keys are then tried in.
    const c = window.editeurEssai!.controleur;
    return new Function('c', `return ${code}`)(c) as unknown;
  }, appel) as Promise<T>;

/** Tabs into the canvas, onto `id`, and selects it with Enter (the halo then holds the focus). */
async function choisir(id: string): Promise<void> {
  await presserJusqua('Tab', (f) => f === id, 30);
  await page.keyboard.press('Enter');
  await expect.poll(() => etatEditeur(page).then((e) => e.personne)).toBe(id);
}

const champPrenom = () => page.getByRole('textbox', { name: 'Prénom de la personne' });
const recherche = () => page.getByRole('combobox', { name: 'Rechercher une personne' });

interface CasMalvenu {
  cas: string;
  record: { id: string; nodes: object[] };
  preparer: () => Promise<void>;
  touches: readonly string[];
  /** What else must hold once the keys are pressed. */
  ensuite?: () => Promise<void>;
  /** Questions the keys may rightly ask (each answered no). */
  questions?: number;
}

/** The print preview opened from the actions menu, with a person selected. */
async function apercuOuvert(): Promise<void> {
  await choisir('patient');
  await page.getByRole('button', { name: "Plus d'actions" }).focus();
  await page.keyboard.press('Enter');
  await presserJusqua('ArrowDown', (f) => f !== null && f.startsWith('Imprimer'), 15);
  await page.keyboard.press('Enter');
  await page.getByRole('dialog').waitFor();
}

const CAS_MALVENUS: CasMalvenu[] = [
  {
    cas: 'a modal dialog over the editor',
    record: FAMILLE_FOYERS,
    preparer: apercuOuvert,
    touches: ['Delete', 'Backspace', 'ArrowDown', 'ArrowUp', 'Control+z'],
    ensuite: async () => {
      expect(await page.getByRole('dialog').count()).toBe(1);
      expect(
        await page.evaluate(() => document.querySelector('[role="dialog"]')!.contains(document.activeElement)),
      ).toBe(true);
      expect((await etatEditeur(page)).personne).toBe('patient');
    },
  },
  {
    cas: 'Escape out of a modal dialog, then Escape again',
    record: FAMILLE_FOYERS,
    preparer: apercuOuvert,
    touches: ['Escape', 'Escape'],
    ensuite: async () => {
      expect(await page.getByRole('dialog').count()).toBe(0);
      // The first Escape closed the preview only; the second released Léa.
      expect((await etatEditeur(page)).personne).toBeNull();
    },
  },
  {
    cas: 'linking mode',
    record: FAMILLE_FOYERS,
    preparer: async () => {
      await choisir('patient');
      await presserJusqua('Tab', (f) => f === 'Lien', 12);
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      await page.locator('.bandeau-liaison').waitFor();
    },
    // Enter or Space on the person the link starts from is refused; the arrows move the focus only.
    touches: ['Delete', 'Backspace', 'Enter', 'Space', 'ArrowUp', 'ArrowDown'],
    ensuite: async () => {
      const etat = await etatEditeur(page);
      expect(etat.liaison).not.toBeNull();
      expect(etat.personne).toBe('patient');
      expect(await page.locator('.bandeau-liaison').textContent()).toContain('autre');
    },
  },
  {
    cas: 'the inline first-name field',
    record: FAMILLE_FOYERS,
    preparer: async () => {
      await choisir('patient');
      await presserJusqua('Tab', (f) => f === 'Renommer cette personne', 12);
      await page.keyboard.press('Enter');
      await expect.poll(focus).toBe('Prénom de la personne');
    },
    touches: ['End', 'Backspace', 'ArrowLeft', 'Delete', 'Space', 'ArrowUp', 'ArrowDown'],
    ensuite: async () => {
      expect(await champPrenom().inputValue()).toBe('L ');
      expect(await focus()).toBe('Prénom de la personne');
    },
  },
  {
    cas: 'the search field',
    record: FAMILLE_FOYERS,
    preparer: async () => {
      await choisir('node-hugo');
      await recherche().focus();
      await page.keyboard.type('Hugo');
    },
    touches: ['Backspace', 'ArrowLeft', 'Delete', 'Home', 'Delete'],
    ensuite: async () => {
      expect(await recherche().inputValue()).toBe('u');
      expect(await focus()).toBe('Rechercher une personne');
      expect((await etatEditeur(page)).personne).toBe('node-hugo');
    },
  },
  {
    cas: 'a record holding only its index patient',
    record: SEULE,
    preparer: async () => {
      await presserJusqua('Tab', (f) => f === 'patient', 30);
    },
    // Nothing selected: Delete has nothing to delete; then Enter selects, Escape
    // releases, and Delete with Léa selected asks (answered no).
    touches: ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Delete', 'Enter', 'Escape', 'Enter', 'Delete'],
    questions: 1,
    ensuite: async () => {
      expect((await etatEditeur(page)).personne).toBe('patient');
    },
  },
  {
    cas: 'a genogram left with no person',
    record: SEULE,
    preparer: async () => {
      await controleur('c.surClicNoeud("patient")');
      page.removeAllListeners('dialog');
      page.on('dialog', (dialog) => void dialog.accept());
      await presserJusqua('Tab', (f) => f === 'patient', 30);
      await page.keyboard.press('Delete');
      await expect.poll(() => page.locator('.react-flow__node').count()).toBe(0);
      await expect.poll(focus).not.toBe('BODY');
    },
    touches: ['ArrowUp', 'ArrowDown', 'Delete', 'Backspace', 'Enter', 'Space', 'Escape'],
  },
  {
    cas: 'a folded branch',
    record: FAMILLE_PLIEE,
    preparer: async () => {
      // Paul's parents fold away behind him.
      await controleur('c.operations.calques.basculer("node-paul")');
      await expect.poll(() => page.locator('.react-flow__node[data-id="node-pierre"]').count()).toBe(0);
      await presserJusqua('Tab', (f) => f === 'node-paul', 30);
    },
    touches: ['ArrowUp', 'ArrowRight', 'ArrowUp', 'ArrowLeft', 'ArrowLeft', 'ArrowUp'],
    ensuite: async () => {
      expect(await controleur('[...c.vueAffichee().masques].sort()')).toEqual([
        'node-marthe',
        'node-pierre',
        'union-0',
      ]);
      expect(['node-paul', 'node-jeanne']).toContain(await focus());
    },
  },
];

describe('keys where they must change nothing', () => {
  it.each(CAS_MALVENUS)('$cas', async ({ record, preparer, touches, ensuite, questions: attendues = 0 }) => {
    await ouvrir(record, true);
    await preparer();
    const avant = await personnes();
    const suivis: (string | null)[] = [];
    for (const touche of touches) {
      await page.keyboard.press(touche);
      suivis.push(await focus());
    }
    await ensuite?.();
    expect(await personnes()).toEqual(avant);
    expect(questions).toHaveLength(attendues);
    expect(suivis).not.toContain('BODY');
    const masques = await page.evaluate(() => [...window.editeurEssai!.controleur.vueAffichee().masques]);
    for (const id of masques) expect(suivis).not.toContain(id);
  });
});

describe('focus follows the selection', () => {
  it('a person chosen with the pointer holds the focus, and the arrows go on from there', async () => {
    await ouvrir(FAMILLE_FOYERS);
    await page.locator('.react-flow__node[data-id="node-eloise"] .vue-personne-symbole').click();
    await expect.poll(focus).toBe('node-eloise');
    await page.keyboard.press('ArrowDown');
    expect(await focus()).toBe((await etatEditeur(page)).personne);
    expect(['patient', 'node-hugo']).toContain(await focus());
  });

  it('the search field keeps the focus while typing; Enter on a result hands it to the person', async () => {
    await ouvrir(FAMILLE_FOYERS);
    await recherche().focus();
    for (const lettre of 'élo') {
      await page.keyboard.type(lettre);
      expect(await focus()).toBe('Rechercher une personne');
    }
    expect((await etatEditeur(page)).personne).toBeNull();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    // The second result in node order: Éloïse, Marcelo, Élodie.
    await expect.poll(focus).toBe('node-marcelo');
    expect((await etatEditeur(page)).personne).toBe('node-marcelo');
    await page.keyboard.press('ArrowUp');
    expect(['patient', 'node-hugo']).toContain(await focus());
    expect((await etatEditeur(page)).personne).toBe(await focus());
  });

  it('a result pressed with the pointer selects the person and leaves the focus in the field', async () => {
    await ouvrir(FAMILLE_FOYERS);
    await recherche().click();
    await page.keyboard.type('hugo');
    await page.getByRole('option', { name: 'Hugo Roux' }).click();
    await expect.poll(() => etatEditeur(page).then((e) => e.personne)).toBe('node-hugo');
    expect(await focus()).toBe('Rechercher une personne');
  });
});

describe('the focus where a control goes away', () => {
  it('menus of the halo keep the focus in them as they change, and give it back to their pill', async () => {
    await ouvrir(FAMILLE_FOYERS);
    await choisir('patient');
    await presserJusqua('Tab', (f) => f === 'Lien', 12);
    await page.keyboard.press('Enter');
    await presserJusqua('ArrowDown', (f) => f === 'Violence physique', 20);
    await page.keyboard.press('Enter');
    await expect.poll(focus).toBe('Auteur');
    await presserJusqua('ArrowDown', (f) => f === 'Retour', 5);
    await page.keyboard.press('Enter');
    await expect.poll(focus).toBe('Mettre en couple');
    await page.keyboard.press('Escape');
    await expect.poll(focus).toBe('Lien');

    // Léa has a union with Hugo: the child pill asks with whom; Annuler drops the question.
    await presserJusqua('Tab', (f) => f !== null && f.includes('Enfant'), 12);
    await page.keyboard.press('Enter');
    await expect.poll(focus).toBe('Avec Hugo Roux');
    await presserJusqua('ArrowDown', (f) => f === 'Annuler', 5);
    await page.keyboard.press('Enter');
    await expect.poll(focus).toMatch(/Enfant/);
    expect((await etatEditeur(page)).personne).toBe('patient');
  });

  it('the member sheet closed, or the person deleted from the halo, leaves the focus on the canvas', async () => {
    await ouvrir(FAMILLE_FOYERS);
    await choisir('node-hugo');
    await presserJusqua('Tab', (f) => f === 'Fiche', 12);
    await page.keyboard.press('Enter');
    const fiche = page.getByRole('complementary', { name: 'Fiche du membre' });
    await fiche.waitFor();
    await expect.poll(focus).toBe('Prénom');
    await page.keyboard.press('Escape');
    await fiche.waitFor({ state: 'detached' });
    await expect.poll(focus).toBe('node-hugo');
    expect((await etatEditeur(page)).personne).toBe('node-hugo');

    await page.keyboard.press('Enter');
    await presserJusqua('Tab', (f) => f === 'Supprimer cette personne', 12);
    await page.keyboard.press('Enter');
    await expect.poll(() => page.locator('.react-flow__node[data-id="node-hugo"]').count()).toBe(0);
    await expect.poll(focus).not.toBe('BODY');
    expect(await page.evaluate(() => document.activeElement!.closest('.editeur-canevas') !== null)).toBe(true);
  });
});
