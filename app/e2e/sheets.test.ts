// The member sheet and the relation sheet on a small fixed family
// (e2e/sheets-harness.html): what they show from their props and what they
// ask of the editor's operations.
import type { BrowserContext, Locator, Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';

import { chromiumDuFichier, openTestPage } from './browser';

interface Appel {
  op: string;
  args: unknown[];
}
interface DocumentHarnais {
  nodes: Array<{ id: string; data: { metadata?: { identity: Record<string, unknown>; [champ: string]: unknown } } }>;
  edges: Array<{ id: string; data: Record<string, unknown> }>;
}
interface HarnaisFiches {
  journal: Appel[];
  document(): DocumentHarnais;
  montrerPersonne(id: string): void;
  montrerLien(id: string): void;
  annuler(): void;
  modifier(edition: (doc: DocumentHarnais) => void): void;
}
declare global {
  interface Window {
    fiches: HarnaisFiches;
  }
}

let context: BrowserContext | undefined;
let page: Page;

const chromium = chromiumDuFichier();
afterEach(async () => {
  await context?.close();
  context = undefined;
});

async function ouvrir(requete = '') {
  const erreurs: string[] = [];
  ({ context, page } = await openTestPage(chromium.browser, 'sheets-harness', {
    viewport: { width: 900, height: 900 },
    query: requete,
    beforeLoad: (nouvelle) => nouvelle.on('pageerror', (error) => erreurs.push(error.message)),
  }));
  await page.locator('aside.fiche').waitFor();
  return erreurs;
}

const membre = () => page.getByRole('complementary', { name: 'Fiche du membre' });
const relation = () => page.getByRole('complementary', { name: 'Fiche de la relation' });
const journal = () => page.evaluate(() => window.fiches.journal);
const appels = async (op: string) => (await journal()).filter((a) => a.op === op).map((a) => a.args);
const dernier = async (op: string) => (await appels(op)).at(-1);
const section = (titre: string) => membre().getByRole('button', { name: titre, exact: true });
const options = (select: Locator) => select.locator('option').evaluateAll((list) => list.map((o) => o.textContent));
const FORMAT_INCONNU = 'Format non reconnu — exemples : 1980, vers 1980, avant 1982, 12/05/1980.';

describe('member sheet', () => {
  it('shows the stored values and follows its props: an undo or an edit made elsewhere shows at once', async () => {
    const erreurs = await ouvrir();
    const prenom = membre().getByLabel('Prénom', { exact: true });
    expect(await prenom.inputValue()).toBe('Léa');
    expect(await membre().getByLabel('Nom', { exact: true }).inputValue()).toBe('Roux');
    expect(await membre().getByLabel('Genre (identité vécue)').inputValue()).toBe('femme');
    expect(await membre().getByLabel('Date de naissance').inputValue()).toBe('12/05/1980');
    expect(await membre().getByLabel('Patient (cas index)').isChecked()).toBe(true);
    // Exact to the day: the computed age is a whole number, without a tilde.
    expect(await membre().getByLabel('Âge (calculé)').inputValue()).toMatch(/^\d+$/);

    await prenom.press('End');
    await prenom.pressSequentially('h');
    expect(await prenom.inputValue()).toBe('Léah');
    await page.evaluate(() => window.fiches.annuler());
    expect(await prenom.inputValue()).toBe('Léa');

    await page.evaluate(() =>
      window.fiches.modifier((doc) => {
        doc.nodes.find((n) => n.id === 'patient')!.data.metadata!.identity.lastName = 'Roux-Morel';
      }),
    );
    expect(await membre().getByLabel('Nom', { exact: true }).inputValue()).toBe('Roux-Morel');

    await page.evaluate(() => window.fiches.montrerPersonne('node-paul'));
    expect(await prenom.inputValue()).toBe('Paul');
    expect(await membre().getByLabel('Patient (cas index)').isChecked()).toBe(false);
    expect(await membre().getByLabel('Décédé(e)').isChecked()).toBe(true);
    expect(await membre().getByLabel('Date de décès').inputValue()).toBe('2015');
    // The stored document is frozen: a sheet that changed it would have thrown.
    expect(erreurs).toEqual([]);
  });

  it('calls onUpdateMetadata with the group, the field and the value as typed', async () => {
    await ouvrir();
    await section('Foyer (vit sous le même toit)').click();
    await section('Notes cliniques').click();
    const cas: Array<[string, (champ: Locator) => Promise<unknown>, unknown[]]> = [
      ['Prénom', (c) => c.fill(' Léana '), ['identity', 'firstName', ' Léana ']],
      ['Nom', (c) => c.fill('Roux Morel'), ['identity', 'lastName', 'Roux Morel']],
      ['Genre (identité vécue)', (c) => c.selectOption('non-binaire'), ['identity', 'gender', 'non-binaire']],
      [
        'Historique de genre (si cliniquement pertinent)',
        (c) => c.selectOption('assignee-femme'),
        ['identity', 'genderHistory', 'assignee-femme'],
      ],
      ['Âge manuel (optionnel)', (c) => c.fill('42 ans'), ['identity', 'manualAge', '42 ans']],
      ['Décédé(e)', (c) => c.check(), ['identity', 'isDeceased', true]],
      ['Date de décès', (c) => c.fill('avant 2020'), ['identity', 'deathDate', 'avant 2020']],
      [
        'Foyer (vit sous le même toit)',
        (c) => c.fill('Foyer maternel '),
        ['household', 'household', 'Foyer maternel '],
      ],
      ['Notes cliniques', (c) => c.fill('Ligne 1\nLigne 2'), ['clinicalNotes', 'clinicalNotes', 'Ligne 1\nLigne 2']],
    ];
    for (const [libelle, agir, attendu] of cas) {
      await agir(membre().getByLabel(libelle, { exact: true }));
      expect(await dernier('onUpdateMetadata'), libelle).toEqual(attendu);
    }
    expect(await membre().getByLabel('Date de décès').inputValue()).toBe('avant 2020');
    expect(await membre().getByText('Le sexe assigné à la naissance', { exact: false }).isVisible()).toBe(true);

    await membre().getByLabel('Patient (cas index)').uncheck();
    expect(await appels('onSetAsPatient')).toEqual([[false]]);
    expect(await membre().getByLabel('Patient (cas index)').isChecked()).toBe(false);
  });

  it('passes an unrecognised date on as typed and flags it, without flagging the known forms', async () => {
    await ouvrir();
    const naissance = membre().getByLabel('Date de naissance');
    for (const [texte, inconnu] of [
      ['vers 1980', false],
      ['1980-5', false],
      ['', false],
      ['au printemps', true],
      ['31/02/1980', true],
    ] as const) {
      await naissance.fill(texte);
      expect(await dernier('onUpdateMetadata'), texte).toEqual(['identity', 'birthDate', texte]);
      expect(await naissance.inputValue()).toBe(texte);
      expect(await membre().getByText(FORMAT_INCONNU).count(), texte).toBe(inconnu ? 1 : 0);
    }
    expect(await naissance.getAttribute('aria-describedby')).not.toBeNull();
    expect(
      await membre()
        .getByText(FORMAT_INCONNU)
        .evaluate((el) => getComputedStyle(el).color),
    ).toBe('rgb(146, 64, 14)');
  });

  it('keeps the clinical conditions unique and in their canonical order', async () => {
    await ouvrir();
    // Open from the start: Léa has a condition.
    const groupe = membre().getByRole('group', { name: 'Conditions cliniques' });
    await groupe.getByLabel('En rétablissement').check();
    await groupe.getByLabel('Abus de substances').check();
    await groupe.getByLabel('Trouble psychique').uncheck();
    expect((await appels('onUpdateMetadata')).map((a) => a[2])).toEqual([
      ['illnessMental', 'recovery'],
      ['addiction', 'illnessMental', 'recovery'],
      ['addiction', 'recovery'],
    ]);
  });

  it('shows only the fields that fit the life symbol, and keeps what is stored', async () => {
    await ouvrir();
    const symbole = membre().getByLabel('Symbole clinique', { exact: true });
    expect(await options(symbole)).toEqual([
      'Personne née (par défaut)',
      'Grossesse en cours',
      'Fausse couche (avortement spontané)',
      'IVG (avortement provoqué)',
      'Mort-né',
    ]);
    await symbole.selectOption('mort-ne');
    expect(await membre().getByLabel('Date (conception, perte ou accouchement)').inputValue()).toBe('12/05/1980');
    for (const absent of ['Décédé(e)', 'Âge manuel (optionnel)', 'Âge (calculé)', 'Terme (affiché sur le symbole)']) {
      expect(await membre().getByLabel(absent).count(), absent).toBe(0);
    }
    expect(await section('Conditions cliniques').count()).toBe(0);
    const stored = await page.evaluate(
      () => window.fiches.document().nodes.find((n) => n.id === 'patient')!.data.metadata!.identity,
    );
    expect(stored.clinical).toEqual(['illnessMental']);

    await symbole.selectOption('grossesse');
    expect(await membre().getByLabel('Terme (affiché sur le symbole)').count()).toBe(1);
    expect(await membre().getByLabel('Âge (calculé)').count()).toBe(0);
    expect(await membre().getByText('Indiquez le terme', { exact: false }).count()).toBe(1);
  });

  it('edits the events: stored order, unknown type read as "autre", numbered spoken names', async () => {
    await ouvrir();
    await section('Chronologie').click();
    expect(await membre().getByLabel("Date de l'événement 1").inputValue()).toBe('2016');
    expect(await membre().getByLabel("Type de l'événement 1").inputValue()).toBe('deuil');
    const type2 = membre().getByLabel("Type de l'événement 2");
    expect(await type2.inputValue()).toBe('autre');
    expect((await options(type2))[0]).toBe('D — Deuil, perte d’un proche');
    expect(await membre().getByLabel("Description de l'événement 2").inputValue()).toBe('Hospitalisation');

    await type2.selectOption('sante');
    await membre().getByLabel("Date de l'événement 1").fill('vers 2016');
    await membre().getByRole('button', { name: "Supprimer l'événement 1" }).click();
    await membre().getByRole('button', { name: '+ Ajouter un événement' }).click();
    expect(await appels('onUpdateTimelineEvent')).toEqual([
      [1, 'type', 'sante'],
      [0, 'date', 'vers 2016'],
    ]);
    expect(await appels('onDeleteTimelineEvent')).toEqual([[0]]);
    expect(await appels('onAddTimelineEvent')).toEqual([[]]);
    expect(await membre().getByLabel("Description de l'événement 1").inputValue()).toBe('Hospitalisation');
    expect(await membre().getByLabel("Description de l'événement 2").inputValue()).toBe('Nouvel événement');
  });

  it('closes on Escape, unless the key was already used by an earlier listener or a modal dialog is open', async () => {
    await ouvrir();
    await page.evaluate(() => {
      window.addEventListener(
        'keydown',
        (event) => {
          if ((window as unknown as { garder?: boolean }).garder) event.preventDefault();
        },
        { capture: true },
      );
      (window as unknown as { garder?: boolean }).garder = true;
    });
    await membre().getByLabel('Prénom', { exact: true }).press('Escape');
    await page.evaluate(() => {
      (window as unknown as { garder?: boolean }).garder = false;
      const dialogue = document.body.appendChild(document.createElement('div'));
      dialogue.setAttribute('aria-modal', 'true');
      dialogue.id = 'modale';
    });
    await page.keyboard.press('Escape');
    expect(await appels('onClose')).toEqual([]);

    await page.evaluate(() => document.getElementById('modale')!.remove());
    await page.keyboard.press('Escape');
    expect(await appels('onClose')).toEqual([[]]);
    expect(await page.locator('aside.fiche').count()).toBe(0);
  });

  it('delete and close ask the editor, with a labelled close button', async () => {
    await ouvrir();
    await membre().getByRole('button', { name: 'Supprimer', exact: true }).click();
    const fermer = membre().getByRole('button', { name: 'Fermer la fiche (Échap)' });
    expect(await fermer.getAttribute('title')).toBe('Fermer (Échap)');
    await fermer.click();
    expect(await journal()).toEqual([
      { op: 'onDelete', args: [] },
      { op: 'onClose', args: [] },
    ]);
  });
});

describe('text limits of the record', () => {
  it('holds every text field to the length the record accepts', async () => {
    await ouvrir();
    await section('Foyer (vit sous le même toit)').click();
    await section('Notes cliniques').click();
    await section('Chronologie').click();
    const limites: Array<[string, number]> = [
      ['Prénom', 200],
      ['Nom', 200],
      ['Date de naissance', 40],
      ['Âge manuel (optionnel)', 200],
      ['Foyer (vit sous le même toit)', 200],
      ['Notes cliniques', 20000],
      ["Date de l'événement 1", 40],
      ["Description de l'événement 1", 20000],
    ];
    for (const [libelle, limite] of limites) {
      expect(await membre().getByLabel(libelle, { exact: true }).getAttribute('maxlength'), libelle).toBe(
        String(limite),
      );
    }
    // Typed or pasted text stops at the limit before it reaches the operation.
    const prenom = membre().getByLabel('Prénom', { exact: true });
    await prenom.fill('');
    await prenom.focus();
    await page.keyboard.insertText('é'.repeat(250));
    expect(((await dernier('onUpdateMetadata'))![2] as string).length).toBe(200);

    await page.evaluate(() => window.fiches.montrerLien('edge-hl'));
    for (const [id, limite] of [
      ['ei-eventlabel', 200],
      ['ei-notes', 20000],
    ] as const) {
      expect(await page.locator(`#${id}`).getAttribute('maxlength'), id).toBe(String(limite));
    }
    await page.evaluate(() => window.fiches.montrerLien('edge-jp'));
    for (const id of ['ei-dateUnion', 'ei-dateSeparation', 'ei-dateDivorce']) {
      expect(await page.locator(`#${id}`).getAttribute('maxlength'), id).toBe('40');
    }
  });
});

describe('adding a relative', () => {
  const ouvrirAjout = async (personne: string) => {
    await ouvrir(`?personne=${personne}`);
    await section('Ajouter ou relier une personne').click();
  };
  const type = (libelle: string) =>
    membre().locator('.fiche-types').getByRole('button', { name: libelle, exact: true });

  it('greys out the kinds the guard blocks, with its reason, and opens nothing for them', async () => {
    const cas: Array<[string, string, string | null]> = [
      ['patient', 'Père', 'Cette personne a déjà deux parents renseignés.'],
      ['patient', 'Mère', 'Cette personne a déjà deux parents renseignés.'],
      ['node-marc', 'Demi-frère', "Ajoutez d'abord un père ou une mère à cette personne."],
      ['node-marc', 'Père', null],
      ['node-zoe', 'Mère', null],
    ];
    for (const [personne, libelle, motif] of cas) {
      await ouvrirAjout(personne);
      const bouton = type(libelle);
      expect(await bouton.getAttribute('aria-disabled'), `${personne} ${libelle}`).toBe(motif === null ? null : 'true');
      expect(await bouton.getAttribute('title'), `${personne} ${libelle}`).toBe(motif);
      await bouton.press('Enter');
      expect(await membre().getByText(`Nouveau membre — ${libelle}`).count(), `${personne} ${libelle}`).toBe(
        motif === null ? 1 : 0,
      );
      await context!.close();
      context = undefined;
    }
  });

  it("asks the guard's question first, then creates the relative with the answer and returns to the kinds", async () => {
    await ouvrirAjout('patient');
    await type('Demi-sœur').click();
    const question = membre().getByRole('group', { name: 'Du côté de qui ?' });
    expect(await question.getByRole('button').allTextContents()).toEqual(['Paul Roux', 'Jeanne Morel', 'Annuler']);
    await question.getByRole('button', { name: 'Jeanne Morel' }).click();

    expect(await membre().getByText('Nouveau membre — Demi-sœur').count()).toBe(1);
    const prenom = membre().getByRole('textbox', { name: 'Prénom du nouveau membre' });
    expect(await prenom.evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await membre().getByRole('textbox', { name: 'Nom du nouveau membre', exact: true }).inputValue()).toBe(
      'Roux',
    );
    expect(await membre().getByRole('combobox', { name: 'Genre du nouveau membre' }).count()).toBe(0);
    await prenom.fill('Inès');
    await membre().getByRole('textbox', { name: 'Date de naissance du nouveau membre' }).fill('vers 2001');
    await membre().getByRole('button', { name: 'Créer' }).click();

    expect(await appels('onAddRelation')).toEqual([
      [
        'demi-soeur',
        {
          firstName: 'Inès',
          lastName: 'Roux',
          gender: 'femme',
          birthDate: 'vers 2001',
          lifeSymbol: '',
          sharedParentId: 'node-jeanne',
        },
      ],
    ]);
    expect(await type('Demi-sœur').evaluate((el) => el === document.activeElement)).toBe(true);
  });

  it('needs a first name for a brother unless a life symbol is chosen', async () => {
    await ouvrirAjout('patient');
    await type('Frère').click();
    const creer = membre().getByRole('button', { name: 'Créer' });
    await creer.click();
    await membre().getByRole('textbox', { name: 'Prénom du nouveau membre' }).fill('   ');
    await creer.click();
    expect(await appels('onAddRelation')).toEqual([]);

    await membre().getByRole('combobox', { name: 'Symbole clinique du nouveau membre' }).selectOption('fausse-couche');
    await membre().getByRole('textbox', { name: 'Prénom du nouveau membre' }).fill('');
    await creer.click();
    expect(await appels('onAddRelation')).toEqual([
      ['frere', { firstName: '', lastName: 'Roux', gender: 'homme', birthDate: '', lifeSymbol: 'fausse-couche' }],
    ]);
  });

  it('prepares a partner with no last name and a gender list, and a child with the union asked for', async () => {
    await ouvrirAjout('node-paul');
    await type('Conjoint·e').click();
    expect(await membre().getByRole('textbox', { name: 'Nom du nouveau membre', exact: true }).inputValue()).toBe('');
    expect(await options(membre().getByRole('combobox', { name: 'Genre du nouveau membre' }))).toEqual([
      'Indéterminé',
      'Homme',
      'Femme',
    ]);
    expect(await membre().getByRole('combobox', { name: 'Symbole clinique du nouveau membre' }).count()).toBe(0);
    await membre().getByRole('button', { name: 'Annuler' }).click();

    await type('Enfant').click();
    const question = membre().getByRole('group', { name: 'Avec qui ?' });
    await question.getByRole('button', { name: 'Avec un·e autre partenaire (hors génogramme)' }).click();
    await membre().getByRole('textbox', { name: 'Prénom du nouveau membre' }).fill('Tom');
    await membre().getByRole('combobox', { name: 'Genre du nouveau membre' }).selectOption('homme');
    await membre().getByRole('button', { name: 'Créer' }).click();
    expect(await appels('onAddRelation')).toEqual([
      [
        'enfant',
        {
          firstName: 'Tom',
          lastName: 'Roux',
          gender: 'homme',
          birthDate: '',
          lifeSymbol: '',
          unionId: 'nouvelle-union',
        },
      ],
    ]);
  });

  it('is rebuilt empty when another person is shown', async () => {
    await ouvrirAjout('node-paul');
    await type('Conjoint·e').click();
    await membre().getByRole('textbox', { name: 'Prénom du nouveau membre' }).fill('Anne');
    await page.evaluate(() => window.fiches.montrerPersonne('node-jeanne'));
    await section('Ajouter ou relier une personne').waitFor();
    expect(await membre().getByRole('textbox', { name: 'Prénom du nouveau membre' }).count()).toBe(0);
    expect(await type('Conjoint·e').count()).toBe(1);
  });
});

describe('linking to a person already present', () => {
  const ouvrirLien = async (personne: string) => {
    await ouvrir(`?personne=${personne}`);
    await section('Ajouter ou relier une personne').click();
    await membre().getByRole('button', { name: '+ Relier à une personne du génogramme' }).click();
  };
  const personneARelier = () => membre().getByRole('combobox', { name: 'Personne à relier' });
  const nature = () => membre().getByLabel('Nature du lien');

  it('lists every other person by name, in collation order, never the person itself', async () => {
    await ouvrirLien('patient');
    expect(await personneARelier().evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await options(personneARelier())).toEqual([
      '— Choisir une personne —',
      'Emma Bastide',
      'Hugo Roux',
      'Jeanne Morel',
      'Marc Bastide',
      'Noé Bastide',
      'Paul Roux',
      'Zoé Roux',
    ]);
    expect(await membre().getByRole('button', { name: 'Créer le lien' }).isDisabled()).toBe(true);
  });

  it("shows the guard's message and blocks submission: the current partner as a couple", async () => {
    await ouvrirLien('patient');
    await nature().selectOption('union');
    expect(await membre().getByText('Crée une union (mariage par défaut).', { exact: false }).count()).toBe(1);
    await personneARelier().selectOption('node-marc');
    expect(await membre().getByRole('alert').textContent()).toBe('Ces deux personnes forment déjà un couple.');
    const creer = membre().getByRole('button', { name: 'Mettre en couple' });
    expect(await creer.isDisabled()).toBe(true);
    await personneARelier().selectOption('node-hugo');
    expect(await membre().getByRole('alert').count()).toBe(0);
    await creer.click();
    expect(await appels('onLinkAsCouple')).toEqual([['node-hugo']]);
    // Submitted: reset and closed.
    expect(await membre().getByRole('button', { name: '+ Relier à une personne du génogramme' }).count()).toBe(1);
  });

  it("attaches as a child to the parent's union shown, the first one unless another is picked", async () => {
    await ouvrirLien('node-marc');
    await personneARelier().selectOption('node-paul');
    await nature().selectOption('enfant-de');
    const unions = membre().getByRole('combobox', { name: 'Union parentale' });
    expect(await options(unions)).toEqual([
      'Avec Jeanne Morel',
      'Union',
      'Avec un·e autre partenaire (hors génogramme)',
    ]);
    expect(await unions.inputValue()).toBe('union-1');
    await membre().getByRole('button', { name: 'Rattacher' }).click();

    await membre().getByRole('button', { name: '+ Relier à une personne du génogramme' }).click();
    await personneARelier().selectOption('node-paul');
    await nature().selectOption('enfant-de');
    await unions.selectOption('union-3');
    await membre().getByRole('button', { name: 'Rattacher' }).click();
    expect(await appels('onAddFiliation')).toEqual([
      ['node-paul', 'node-marc', { unionId: 'union-1' }],
      ['node-paul', 'node-marc', { unionId: 'union-3' }],
    ]);
  });

  it('warns that a child with parents leaves them, and refuses a parent who is already one', async () => {
    await ouvrirLien('node-jeanne');
    await personneARelier().selectOption('node-zoe');
    await nature().selectOption('parent-de');
    expect(
      await membre()
        .getByText(
          'Cette personne sera détachée de Paul Roux. Rien d’autre n’est modifié : notes et chronologie restent.',
        )
        .count(),
    ).toBe(1);
    await personneARelier().selectOption('node-hugo');
    expect(await membre().getByRole('alert').textContent()).toBe('Cette personne est déjà son enfant.');
    expect(await membre().getByRole('button', { name: 'Rattacher' }).isDisabled()).toBe(true);
  });

  it('creates a bond with the chosen quality, twins with a neutral quality, and resets after each', async () => {
    await ouvrirLien('node-marc');
    const qualite = membre().getByLabel('Qualité de la relation');
    expect(await qualite.inputValue()).toBe('proche');
    expect(await qualite.locator('optgroup[label="Maltraitance"] option').count()).toBe(4);
    await personneARelier().selectOption('node-hugo');
    await qualite.selectOption('violence-physique');
    await membre().getByRole('button', { name: 'Créer le lien' }).click();

    await membre().getByRole('button', { name: '+ Relier à une personne du génogramme' }).click();
    expect(await personneARelier().inputValue()).toBe('');
    expect(await nature().inputValue()).toBe('normal');
    expect(await qualite.inputValue()).toBe('proche');
    await personneARelier().selectOption('node-hugo');
    await nature().selectOption('jumeaux-mono');
    expect(await qualite.count()).toBe(0);
    await membre().getByRole('button', { name: 'Créer le lien' }).click();
    expect(await appels('onAddTransversalRelation')).toEqual([
      ['node-hugo', 'violence-physique', 'normal'],
      ['node-hugo', 'normale', 'jumeaux-mono'],
    ]);
  });
});

describe('relation sheet', () => {
  const champ = (id: string) => relation().locator(`#${id}`);

  it('shows the stored values of the selected line and follows its props', async () => {
    const erreurs = await ouvrir('?lien=edge-jp');
    expect(await relation().locator('.fiche-sous-titre').textContent()).toBe('Paul Roux — Jeanne Morel');
    expect(await champ('ei-structural').inputValue()).toBe('mariage');
    expect(await champ('ei-consang').inputValue()).toBe('auto');
    expect(await champ('ei-emotional').inputValue()).toBe('normale');
    expect(await champ('ei-dateUnion').inputValue()).toBe('1975');
    expect(await champ('ei-notes').inputValue()).toBe('Couple uni.');
    expect(await relation().getByLabel("Date de l'événement 1").inputValue()).toBe('1990');
    expect(await relation().getByLabel("Type de l'événement 1").count()).toBe(0);
    expect(
      await relation().getByText('Aucune parenté repérée entre ces deux personnes.', { exact: false }).count(),
    ).toBe(1);
    expect(await champ('ei-filiation').count()).toBe(0);
    expect(await champ('ei-eventlabel').count()).toBe(0);

    await champ('ei-consang').selectOption('force');
    expect(await appels('onUpdateConsanguinity')).toEqual([['force']]);
    await page.evaluate(() => window.fiches.annuler());
    expect(await champ('ei-consang').inputValue()).toBe('auto');

    await page.evaluate(() => window.fiches.montrerLien('edge-fl'));
    expect(await relation().locator('.fiche-sous-titre').textContent()).toBe('Paul Roux & Jeanne Morel → Léa Roux');
    expect(await champ('ei-filiation').inputValue()).toBe('biologique');
    expect(await champ('ei-consang').count()).toBe(0);
    expect(erreurs).toEqual([]);
  });

  it('offers the abuse qualities only between two persons, and no quality at all on twins', async () => {
    const cas: Array<[string, number | null]> = [
      ['edge-hl', 4],
      ['edge-jp', 0],
      ['edge-fl', 0],
      ['edge-tw', null],
    ];
    await ouvrir('?lien=edge-hl');
    for (const [lien, maltraitances] of cas) {
      await page.evaluate((id) => window.fiches.montrerLien(id), lien);
      if (maltraitances === null) {
        expect(await champ('ei-emotional').count(), lien).toBe(0);
        continue;
      }
      expect(await champ('ei-emotional').locator('option').count(), lien).toBe(10 + maltraitances);
      expect(await champ('ei-emotional').locator('optgroup[label="Maltraitance"] option').count(), lien).toBe(
        maltraitances,
      );
    }
  });

  it('offers only the structures that keep the line of its kind', async () => {
    const couple = ['mariage', 'union-libre', 'fiancailles', 'separation', 'divorce'];
    const lienDirect = ['germain', 'jumeaux', 'jumeaux-mono', 'normal'];
    const cas: Array<[string, string[]]> = [
      ['edge-jp', couple],
      ['edge-fl', ['filiation']],
      ['edge-hl', lienDirect],
      ['edge-tw', lienDirect],
    ];
    await ouvrir('?lien=edge-hl');
    for (const [lien, offertes] of cas) {
      await page.evaluate((id) => window.fiches.montrerLien(id), lien);
      const options = champ('ei-structural').locator('option');
      expect(await options.evaluateAll((liste) => liste.map((o) => (o as HTMLOptionElement).value)), lien).toEqual(
        offertes,
      );
    }
  });

  it('asks the direction of an abuse at once, with the real names', async () => {
    await ouvrir('?lien=edge-hl');
    expect(await champ('ei-direction').count()).toBe(0);
    await champ('ei-emotional').selectOption('violence-physique');
    expect(await options(champ('ei-direction'))).toEqual([
      'Sens non précisé',
      'Hugo Roux → Léa Roux',
      'Léa Roux → Hugo Roux',
      'Réciproque',
    ]);
    await relation().getByLabel('Sens : qui envers qui ?').selectOption('bToA');
    await champ('ei-direction').selectOption('');
    expect(await appels('onUpdateEmotionalType')).toEqual([['violence-physique']]);
    expect(await appels('onUpdateDirection')).toEqual([['bToA'], ['']]);
    expect(await champ('ei-eventlabel').inputValue()).toBe('depuis 2015');
    await champ('ei-eventlabel').fill('depuis 2016');
    expect(await appels('onUpdateEventLabel')).toEqual([['depuis 2016']]);
  });

  it('calls onUpdateDateCouple with the field name, and shows the label the line will carry', async () => {
    await ouvrir('?lien=edge-jp');
    expect(await relation().getByText('Sur le trait : « m 1975 »').count()).toBe(1);
    await champ('ei-dateUnion').fill('1985');
    await champ('ei-dateDivorce').fill('1996');
    await champ('ei-dateSeparation').fill('vers 1994');
    expect(await appels('onUpdateDateCouple')).toEqual([
      ['dateUnion', '1985'],
      ['dateDivorce', '1996'],
      ['dateSeparation', 'vers 1994'],
    ]);
    expect(await relation().getByText('Sur le trait : « m 1985 — s vers 1994 — d 1996 »').count()).toBe(1);
    expect(await champ('ei-dateUnion').getAttribute('inputmode')).toBe('numeric');

    const libelles: Array<[string, string]> = [
      ['union-libre', 'Début'],
      ['fiancailles', 'Fiançailles'],
      ['divorce', 'Mariage'],
    ];
    for (const [structure, libelle] of libelles) {
      await champ('ei-structural').selectOption(structure);
      expect(await relation().locator('label[for="ei-dateUnion"]').textContent(), structure).toBe(libelle);
    }
  });

  it('keeps a couple with a single partner from being separated, and says why', async () => {
    await ouvrir('?lien=edge-pz');
    const rupture = (valeur: string) => champ('ei-structural').locator(`option[value="${valeur}"]`);
    expect([await rupture('separation').isDisabled(), await rupture('divorce').isDisabled()]).toEqual([true, true]);
    expect(await champ('ei-structural').inputValue()).toBe('divorce');
    expect(await relation().locator('.fiche-aide strong').count()).toBe(1);
    const alerte = relation().locator('.fiche-alerte');
    expect(await alerte.locator('strong').count()).toBe(1);
    expect(await alerte.evaluate((el) => getComputedStyle(el).color)).toBe('rgb(138, 90, 22)');

    await page.evaluate(() => window.fiches.montrerLien('edge-jp'));
    expect([await rupture('separation').isDisabled(), await rupture('divorce').isDisabled()]).toEqual([false, false]);
    expect(await relation().locator('.fiche-alerte').count()).toBe(0);
  });

  it("edits a filiation's kind, the notes and the events, and asks before deleting", async () => {
    await ouvrir('?lien=edge-fz');
    expect(await champ('ei-filiation').inputValue()).toBe('adoption');
    await champ('ei-filiation').selectOption('placement');
    await champ('ei-notes').fill('Placée à 3 ans.');
    await relation().getByRole('button', { name: '+ Ajouter un événement' }).click();
    await relation().getByLabel("Description de l'événement 1").fill('Accueil');
    await relation().getByRole('button', { name: 'Supprimer', exact: true }).click();
    expect(await journal()).toEqual([
      { op: 'onUpdateFiliationKind', args: ['placement'] },
      { op: 'onUpdateClinicalNotes', args: ['Placée à 3 ans.'] },
      { op: 'onAddTimelineEvent', args: [] },
      { op: 'onUpdateTimelineEvent', args: [0, 'description', 'Accueil'] },
      { op: 'onDelete', args: [] },
    ]);
    // Deleting is the editor's question: the sheet stays until the line goes.
    expect(await relation().count()).toBe(1);
  });

  it('does not close on Escape: it has no close of its own', async () => {
    await ouvrir('?lien=edge-hl');
    await champ('ei-notes').press('Escape');
    expect(await relation().count()).toBe(1);
    expect(await journal()).toEqual([]);
  });
});

describe('languages', () => {
  it('writes both sheets in English', async () => {
    await ouvrir('?langue=en');
    const sheet = page.getByRole('complementary', { name: 'Member sheet' });
    expect(await sheet.getByLabel('First name', { exact: true }).inputValue()).toBe('Léa');
    expect(await sheet.getByLabel('Patient (index case)').isChecked()).toBe(true);
    await page.evaluate(() => window.fiches.montrerLien('edge-jp'));
    const line = page.getByRole('complementary', { name: 'Relationship sheet' });
    expect(await line.locator('label[for="ei-dateUnion"]').textContent()).toBe('Marriage');
    expect(await line.getByText('On the line: “m 1975”').count()).toBe(1);
  });
});
