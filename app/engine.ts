// The only door to the engine: loads the WebAssembly module once and offers
// typed functions over its JSON seam. Nothing else imports the module.
import createZiridarivoEngine, {
  type EngineFactoryOptions,
  type ZiridarivoEngineModule,
} from './generated/ziridarivo-engine.mjs';

/** A refusal of the engine: a catalogue key with its parameters. */
export interface EngineRefusal {
  cle: string;
  parametres: Record<string, unknown>;
}

/** Raised when the engine refuses a call; `message` is already translated. */
export class EngineError extends Error {
  constructor(
    message: string,
    readonly refusal: EngineRefusal,
  ) {
    super(message);
    this.name = 'EngineError';
  }
}

type Answer<T> = { ok: T } | { erreur: EngineRefusal };

let moduleInstance: ZiridarivoEngineModule | null = null;
let loading: Promise<void> | null = null;

/** Loads the module; later calls share the first load. */
export function initEngine(options: EngineFactoryOptions = {}): Promise<void> {
  loading ??= createZiridarivoEngine(options).then((instance) => {
    moduleInstance = instance;
  });
  return loading;
}

export function isEngineReady(): boolean {
  return moduleInstance !== null;
}

function engine(): ZiridarivoEngineModule {
  if (!moduleInstance) throw new Error('engine not loaded: call initEngine() first');
  return moduleInstance;
}

/** Calls an engine function by name; a refusal is thrown as an EngineError. */
export function appeler<T>(nom: string, ...args: unknown[]): T {
  const answer = JSON.parse(engine().appeler(nom, JSON.stringify(args))) as Answer<T>;
  if ('erreur' in answer) {
    const { cle, parametres } = answer.erreur;
    throw new EngineError(traduireMessage(cle, parametres), answer.erreur);
  }
  return answer.ok;
}

export type LangueCatalogue = 'fr' | 'en' | 'pseudo';

export function traduireMessage(cle: string, parametres?: Record<string, unknown>): string {
  return engine().traduire(cle, parametres === undefined ? '' : JSON.stringify(parametres));
}

/** A genogram's content as the engine reads and writes it. */
export interface GenogramDocument {
  nodes: unknown[];
  edges: unknown[];
  nextId: number;
}

/** An approximate date as typed ("vers 1980", "12/05/1980"), once read. */
export interface ApproxDate {
  annee: number;
  mois: number | null;
  jour: number | null;
  qualificatif: 'exact' | 'vers' | 'avant' | 'apres';
  precision: 'annee' | 'mois' | 'jour';
}

/** Whether a record file's checksum matches its content. */
export type ChecksumStatus = 'absent' | 'ok' | 'mismatch';

/** Why a record file is refused: the catalogue key, its parameters and the sentence. */
export interface RecordFileRefusal extends EngineRefusal {
  texte: string;
}

export const moteur = {
  setLanguage: (langue: LangueCatalogue) => appeler<string>('setLanguage', langue),
  toPseudo: (texte: string) => appeler<string>('toPseudo', texte),
  valuesInAllLanguages: (cle: string) => appeler<string[]>('valuesInAllLanguages', cle),
  catalogue: (langue: LangueCatalogue) => appeler<Record<string, string>>('catalogue', langue),
  compareText: (a: unknown, b: unknown, options?: { sensitivity?: string; numeric?: boolean }) =>
    appeler<number>('compareText', a, b, options ?? null),
  formatNumber: (value: number) => appeler<string>('formatNumber', value),

  /** The document of a new record: its index patient alone. */
  newRecordDocument: () => appeler<GenogramDocument>('newRecordDocument'),
  /** The example genogram grown from a new record's index patient and counter (texts in the current language). */
  construireExemple: (patient: unknown, nextId: number) =>
    appeler<GenogramDocument>('construireExemple', patient, nextId),

  parseApproxDate: (text: string) => appeler<ApproxDate | null>('parseApproxDate', text),
  /** Whole years from the birth date to `reference` (to `today` when none); `today` is "YYYY-MM-DD". */
  ageInYears: (birthDate: string, reference: string | null, manualAge: string, today: string) =>
    appeler<number | null>('ageInYears', birthDate, reference, manualAge, today),

  /** The text of a record file (keys in order, two-space indentation) stamped `exportedAt`. */
  buildRecordFile: (
    recordId: string,
    identity: { firstName?: string; lastName?: string; birthDate?: string } | null,
    document: GenogramDocument & { structureSignature?: string },
    exportedAt: string,
  ) => appeler<string>('buildRecordFile', recordId, identity, document, exportedAt),
  checksumStatus: (file: unknown) => appeler<ChecksumStatus>('checksumStatus', file),
  /** Why the parsed file is refused, or null when it is a valid record file. */
  validateRecordFile: (file: unknown) => appeler<RecordFileRefusal | null>('validateRecordFile', file),
  normalisePerson: (node: unknown) => appeler<unknown>('normalisePerson', node),
  normaliseEdge: (edge: unknown) => appeler<unknown>('normaliseEdge', edge),
  /**
   * A record file's plain text read with every import check: `counter` is the
   * counter given to a file without `nextId`.
   */
  lireFichierDossier: (text: string, counter: number | null) =>
    appeler<LectureFichierDossier>('lireFichierDossier', text, counter),
};

/** A record file once read: what to ask, what to show, and the document when it is accepted. */
export interface LectureFichierDossier {
  etat: 'volumineux' | 'illisible' | 'refuse' | 'accepte';
  checksum: ChecksumStatus;
  /** The reason of a refusal. */
  motif: RecordFileRefusal | null;
  /** The newer-version warning. */
  avertissement: RecordFileRefusal | null;
  identite: { firstName?: string; lastName?: string; birthDate?: string };
  /** Accepted files only: persons and edges normalised, the counter above every id. */
  document: (GenogramDocument & { structureSignature?: string }) | null;
}

// ---- Drawing: what the canvas views draw, computed by the engine ----------

/** One SVG element of an engine drawing: attributes in writing order, text and children. */
export interface ElementSvg {
  kind: string;
  attrs: Record<string, string | number>;
  text?: string;
  children?: ElementSvg[];
}

/** The annotations around a person's symbol on the canvas, ready to show. */
export interface AnnotationsPersonne {
  annees: { naissance: string; deces: string; empile: boolean };
  /** None for a perinatal loss or without a birth date. */
  age: string | null;
  nom: { texte: string; absent: boolean; prenom: string; nom: string };
  /** No line, one line, or first name and last name on two lines. */
  lignesNom: string[];
  badges: Array<{ cle: string; couleur: string; lettre: string; infobulle: string }>;
  /** Empty without badges. */
  evenementsAria: string;
}

export interface PointDessin {
  x: number;
  y: number;
}

/** A node as the engine reads it for drawing: its id, type, position and data. */
export interface NoeudDessin {
  id: string;
  type?: string;
  position: PointDessin;
  data?: unknown;
}

export interface RelationDessin {
  id: string;
  source: string;
  sourceHandle: string | null;
  target: string;
  targetHandle: string | null;
  data: unknown;
}

/** One relation as the canvas view draws it. */
export interface DessinRelationCanevas {
  famille: 'couple' | 'filiation' | 'etages' | 'germain' | 'jumeaux' | 'lien';
  kind: string;
  /** The view's end points. */
  source: PointDessin;
  cible: PointDessin;
  /** The canvas draws its own orthogonal route from `source` to `cible` in place of the main path's `d`. */
  routeCanevas: boolean;
  /** Height of that route's middle run, when it is not midway. */
  hauteurPalier: number | null;
  /** Marker definitions (the relation's own arrow). */
  definitions: ElementSvg[];
  /** The main path, which is also the line's hit area. */
  principal: ElementSvg | null;
  /** Drawn over the main path, in order. */
  trace: ElementSvg[];
  /** Separation or divorce slashes. */
  barres: ElementSvg[];
  /** The incest mark. */
  avant: ElementSvg[];
  /** The label: centred on `point`, or a block of lines whose bottom edge is at `point`. */
  libelle: {
    texte: string;
    lignes: string[];
    ancre: PointDessin;
    point: PointDessin;
    ancrage: 'centre' | 'bas';
  } | null;
}

export const dessin = {
  /** The symbol inside the person's 60 × 60 box; its clinical clip is named `clin-` + the node id. */
  symbolePersonne: (node: NoeudDessin) => appeler<ElementSvg[]>('symbolePersonne', node),
  /** `today` is the local calendar day, "YYYY-MM-DD". */
  annotationsPersonne: (node: NoeudDessin, today: string) =>
    appeler<AnnotationsPersonne>('annotationsPersonne', node, today),
  /**
   * One relation from what the canvas knows: where it put the two connection
   * points, the two nodes (null while their positions are unknown) and, for a
   * couple line, the partner on the union's other half.
   */
  dessinRelationCanevas: (...demande: DemandeDessinRelation) =>
    appeler<DessinRelationCanevas>('dessinRelationCanevas', ...demande),
  /**
   * Several relations in one call, each given as the arguments of
   * `dessinRelationCanevas`: the drawings in the same order.
   */
  dessinsRelationsCanevas: (demandes: readonly DemandeDessinRelation[]) =>
    appeler<DessinRelationCanevas[]>('dessinsRelationsCanevas', demandes),
};

/** A genogram as one standalone SVG document, at its own size in canvas units. */
export interface DocumentSvg {
  markup: string;
  width: number;
  height: number;
}

export interface OptionsSvg {
  /** The legend block under the drawing. */
  legende?: boolean;
  /** A notice written, wrapped, at the bottom. */
  mention?: string;
  /** Event badges under the persons, and their legend entries. */
  evenements?: boolean;
}

/**
 * The SVG document of the given persons, union points and relations (as
 * displayed: household frames are recomputed from the persons); null when
 * they hold no person. `today` is the local calendar day, "YYYY-MM-DD".
 */
export function composerSvg(
  document: { nodes: readonly unknown[]; edges: readonly unknown[] },
  options: OptionsSvg,
  today: string,
): DocumentSvg | null {
  return appeler<DocumentSvg | null>('composerSvg', document, options, today);
}

/** One legend entry: a sample drawing `w` wide and 26 high, and its label in the interface language. */
export interface EntreeLegende {
  cle: string;
  w: number;
  libelle: string;
  dessin: ElementSvg[];
}

/** The legend entries the given persons and relations use, in legend order. */
export function entreesPresentes(
  document: { nodes: readonly unknown[]; edges: readonly unknown[] },
  options: { evenements?: boolean } = {},
): EntreeLegende[] {
  return appeler<EntreeLegende[]>('entreesPresentes', document, options);
}

/** Every legend entry, in legend order: the help's full legend. */
export function entreesLegende(): EntreeLegende[] {
  return appeler<EntreeLegende[]>('entreesLegende');
}

/** The arguments of `dessin.dessinRelationCanevas`, in order. */
export type DemandeDessinRelation = [
  relation: RelationDessin,
  pointSource: PointDessin,
  pointCible: PointDessin,
  source: NoeudDessin | null,
  cible: NoeudDessin | null,
  autrePartenaire: NoeudDessin | null,
];

// ---- The open record -------------------------------------------------------
// The engine holds the open genogram (its document, undo and redo, automatic
// layout); the editor sends it commands and draws the views it hands back.

/** A person's dated event. */
export interface PersonEvent {
  date: string;
  description: string;
  type: string;
}

/** A relationship's dated event (no category). */
export interface RelationEvent {
  date: string;
  description: string;
}

export interface Identity {
  firstName: string;
  lastName: string;
  gender: string;
  genderHistory?: string;
  birthDate: string;
  deathDate: string;
  manualAge: string;
  isDeceased: boolean;
  lifeSymbol: string;
  clinical: string[];
}

export interface PersonMetadata {
  identity: Identity;
  isPatient: boolean;
  pinned?: boolean;
  household: string;
  clinicalNotes: string;
  timeline: PersonEvent[];
}

/** A line's `data`, with the decorations the view adds to it. */
export interface RelationData {
  structuralType?: string;
  emotionalType?: string;
  direction?: string;
  eventLabel?: string;
  clinicalNotes?: string;
  timeline?: RelationEvent[];
  consanguinity?: string;
  filiationKind?: string;
  dateUnion?: string;
  dateSeparation?: string;
  dateDivorce?: string;
  siblingClass?: string;
  consanguineous?: true;
  consanguinityDegree?: string | null;
  incest?: true;
  incestDegree?: string | null;
  siblingStagger?: number;
  filiationStagger?: number;
  marqueCouple?: { x: number; y: number };
  [champ: string]: unknown;
}

interface VueNoeudCommun {
  id: string;
  position: { x: number; y: number };
  /** Canvas fields stored with the node (`selected`, `dragging`, `width`, `height`...). */
  [champ: string]: unknown;
}

export interface VuePersonne extends VueNoeudCommun {
  type: 'genogram';
  data: { metadata: PersonMetadata; evenements: boolean; editing?: true; [champ: string]: unknown };
  /** The person as a screen reader says it, in the interface language, as shown (anonymised under a mode). */
  ariaLabel: string;
}

export interface VuePointUnion extends VueNoeudCommun {
  type: 'union';
  data: Record<string, unknown>;
  focusable: false;
  ariaRole: 'img';
  ariaLabel: string;
}

/** The frame around a household, beneath the other nodes. */
export interface VueFoyer extends VueNoeudCommun {
  type: 'household';
  data: { label: string; width: number; height: number; selected: boolean };
  width: number;
  height: number;
  draggable: false;
  selectable: false;
  connectable: false;
  focusable: false;
  deletable: false;
  zIndex: 0;
}

export type VueNoeud = VueFoyer | VuePersonne | VuePointUnion;

export interface VueLien {
  id: string;
  source: string;
  target: string;
  sourceHandle: string;
  targetHandle: string;
  type: 'relation';
  data: RelationData;
  /** False on the left half of a couple line that has a right half. */
  focusable?: false;
  /** The line as a screen reader says it: who it joins and its label. */
  ariaLabel: string;
  [champ: string]: unknown;
}

/** What the canvas draws: household frames first, then the document's nodes; the decorated lines. */
export interface VueCanevas {
  nodes: VueNoeud[];
  edges: VueLien[];
  /** Anonymised household label → real label (empty with no anonymisation mode). */
  foyers: Record<string, string>;
}

/**
 * One list of a view as changes to the one received before: its length, the
 * places whose element changed (increasing) and those elements. Without
 * `indices` the elements are the whole list.
 */
export interface ChangementsListe<T> {
  taille: number;
  indices?: number[];
  elements: T[];
}

/** The canvas view as the changes since the answer of version `depuis`. */
export interface ChangementsVue {
  version: number;
  nodes: ChangementsListe<VueNoeud>;
  edges: ChangementsListe<VueLien>;
  /** Sent whole with every answer: anonymised household label → real label. */
  foyers: Record<string, string>;
}

export interface OptionsVue {
  /** The selected household, as stored. */
  foyerSelectionne?: string | null;
  /** The person whose first name is being typed on the canvas. */
  renommage?: string | null;
  /** Event letters under the symbols (shown unless false). */
  evenements?: boolean;
  /** Names, household labels and free texts replaced on what is shown (`aucun` unless given). */
  anonymat?: ModeAnonymat;
}

/** The history flags and the counter of the open record. */
export interface EtatSession {
  canUndo: boolean;
  canRedo: boolean;
  nextId: number;
  /** Moves on with every change of the document, the automatic layout included. */
  revision: number;
}

/** What the record store keeps; the identity is absent when nobody is the index patient. */
export interface ChampsDossier {
  firstName?: string;
  lastName?: string;
  birthDate?: string;
  nodes: unknown[];
  edges: unknown[];
  nextId: number;
  /** Digest of the structure the positions were laid out for: the next opening lays out only when it differs. */
  structureSignature: string;
}

export type TypeParent = 'pere' | 'mere' | 'frere' | 'soeur' | 'demi-frere' | 'demi-soeur' | 'conjoint' | 'enfant';

/** The new person's fields, and the answer to the guard's question if it asked one. */
export interface ChampsNouvellePersonne {
  firstName?: string;
  lastName?: string;
  gender?: string;
  birthDate?: string;
  lifeSymbol?: string;
  sharedParentId?: string;
  unionId?: string;
}

type ChampIdentiteTexte =
  'firstName' | 'lastName' | 'gender' | 'genderHistory' | 'birthDate' | 'deathDate' | 'manualAge' | 'lifeSymbol';

/** One person field: an identity field, or a metadata member (`field` then only names the undo step). */
export type MiseAJourPersonne =
  | { group: 'identity'; field: ChampIdentiteTexte; value: string }
  | { group: 'identity'; field: 'isDeceased'; value: boolean }
  | { group: 'identity'; field: 'clinical'; value: string[] }
  | { group: 'pinned'; field?: string; value: boolean }
  | { group: 'household' | 'clinicalNotes'; field?: string; value: string }
  | { group: 'timeline'; field?: string; value: PersonEvent[] };

/** Fields of a line; the union-level ones go on both halves of a couple line. */
export type ChampLien =
  | 'structuralType'
  | 'emotionalType'
  | 'consanguinity'
  | 'eventLabel'
  | 'clinicalNotes'
  | 'dateUnion'
  | 'dateSeparation'
  | 'dateDivorce'
  | 'filiationKind'
  | 'direction';

/** What the canvas reports about its nodes and lines. */
export type ChangementNoeud =
  | { type: 'position'; id: string; position?: { x: number; y: number }; dragging?: boolean }
  | { type: 'dimensions'; id: string; dimensions?: { width: number; height: number } }
  | { type: 'select'; id: string; selected: boolean }
  | { type: 'remove'; id: string };
export type ChangementLien = { type: 'select'; id: string; selected: boolean } | { type: 'remove'; id: string };

export interface LiensDemiFratrie {
  newEdges: VueLien[];
  /** Old sibling bonds the connectors replace. */
  retirees: string[];
  /** Old sibling bonds kept because they carry user input. */
  conservees: { id: string; motif: string }[];
}

/** Every command of the open record, and what each one answers. */
export type CommandeSession =
  | { type: 'addRelative'; personId: string; relativeType: TypeParent; fields?: ChampsNouvellePersonne }
  | { type: 'renameInline'; personId: string; text: string }
  | {
      type: 'createBond';
      firstId: string;
      secondId: string;
      emotionalType: string;
      structuralType?: 'normal' | 'jumeaux' | 'jumeaux-mono';
      direction?: '' | 'aToB' | 'bToA' | 'mutuelle';
    }
  | { type: 'createCouple'; firstId: string; secondId: string }
  | { type: 'attachChild'; parentId: string; childId: string; unionId?: string }
  | ({ type: 'updatePerson'; personId: string } & MiseAJourPersonne)
  | { type: 'updatePersonEvent'; personId: string; index: number; field: keyof PersonEvent; value: string }
  | { type: 'addPersonEvent'; personId: string }
  | { type: 'deletePersonEvent'; personId: string; index: number }
  | { type: 'setPatient'; personId: string; value: boolean }
  | { type: 'updateLine'; edgeId: string; field: ChampLien; value: string }
  | { type: 'updateLineEvent'; edgeId: string; index: number; field: keyof RelationEvent; value: string }
  | { type: 'addLineEvent'; edgeId: string }
  | { type: 'deleteLineEvent'; edgeId: string; index: number }
  | { type: 'deletePerson'; personId: string }
  | { type: 'deleteLine'; edgeId: string }
  | { type: 'renameHousehold'; label: string; newLabel: string; keyLabel?: string }
  | { type: 'removeHouseholdMember'; personId: string }
  | { type: 'dissolveHousehold'; label: string }
  | { type: 'canvasChanges'; nodes?: ChangementNoeud[]; edges?: ChangementLien[] }
  | { type: 'dragStart' }
  | { type: 'reorganise' }
  | { type: 'linkHalfSiblings' }
  /** The whole document replaced (an imported file), as one undo step. */
  | { type: 'replaceDocument'; document: GenogramDocument & { structureSignature?: string } }
  | { type: 'undo' }
  | { type: 'redo' };

interface ResultatsCommandes {
  addRelative: { newPersonId: string };
  deletePerson: { n: number };
  deleteLine: { n: number };
  renameHousehold: { selectedHousehold: string | null };
  linkHalfSiblings: LiensDemiFratrie;
  undo: { done: boolean };
  redo: { done: boolean };
}

/** The answer of a command: its own result, or an empty object. */
export type ResultatCommande<C extends CommandeSession> = C['type'] extends keyof ResultatsCommandes
  ? ResultatsCommandes[C['type']]
  : Record<string, never>;

/**
 * The record open in the editor. Every change goes through `commande`, which
 * throws an EngineError (its message already translated) when the engine
 * refuses it; a refused command changes nothing. Close it when the editor
 * closes: the engine keeps it until then.
 */
export class SessionEditeur {
  private constructor(
    readonly handle: number,
    private etatCourant: EtatSession,
  ) {}

  /**
   * Opens a stored record (`nodes`, `edges`, `nextId`) and lays it out,
   * unless its `structureSignature` says its positions were saved for the
   * structure it holds.
   */
  static ouvrir(dossier: {
    nodes?: unknown[];
    edges?: unknown[];
    nextId?: number | null;
    structureSignature?: string;
  }): SessionEditeur {
    const { session, etat } = appeler<{ session: number; etat: EtatSession }>('sessionOuvrir', dossier);
    return new SessionEditeur(session, etat);
  }

  /** The state after the last command. */
  get etat(): EtatSession {
    return this.etatCourant;
  }

  /** Runs one command; `maintenant` (ms, `Date.now()` by default) groups keystrokes into undo steps and dates new events. */
  commande<C extends CommandeSession>(commande: C, maintenant: number = Date.now()): ResultatCommande<C> {
    const { resultat, etat } = appeler<{ resultat: ResultatCommande<C>; etat: EtatSession }>(
      'sessionCommande',
      this.handle,
      commande,
      maintenant,
    );
    this.etatCourant = etat;
    return resultat;
  }

  annuler(maintenant?: number): boolean {
    return this.commande({ type: 'undo' }, maintenant).done;
  }

  retablir(maintenant?: number): boolean {
    return this.commande({ type: 'redo' }, maintenant).done;
  }

  /** The canvas's own changes (moves, selection, measured sizes, removals). */
  changementsCanevas(
    nodes: readonly ChangementNoeud[],
    edges: readonly ChangementLien[] = [],
    maintenant?: number,
  ): void {
    if (nodes.length === 0 && edges.length === 0) return;
    this.commande({ type: 'canvasChanges', nodes: [...nodes], edges: [...edges] }, maintenant);
  }

  vue(options: OptionsVue = {}): VueCanevas {
    return appeler<VueCanevas>('sessionVue', this.handle, options);
  }

  /**
   * The view as the changes since the answer whose `version` is `depuis`
   * (0, or any older version: the whole lists). A keystroke then sends and
   * parses one node rather than the whole genogram.
   */
  vueDepuis(options: OptionsVue, depuis: number): ChangementsVue {
    return appeler<ChangementsVue>('sessionVueDepuis', this.handle, options, depuis);
  }

  /** The fields to write to the record store after a change. */
  dossier(): ChampsDossier {
    return appeler<ChampsDossier>('sessionDossier', this.handle);
  }

  /** Lines that would go with the person (the deletion's confirmation). */
  liensPersonne(personId: string): number {
    return appeler<number>('sessionLiensPersonne', this.handle, personId);
  }

  /** Further lines that would go with this one (the deletion's confirmation). */
  cascadeLien(edgeId: string): number {
    return appeler<number>('sessionCascadeLien', this.handle, edgeId);
  }

  /** What linking half-siblings would do now, before any backup is taken. */
  demiFratries(): LiensDemiFratrie {
    return appeler<LiensDemiFratrie>('sessionDemiFratries', this.handle);
  }

  /** The add-relative guard's answer for each kind, in the order asked, on the open document. */
  gardesParente(personId: string, types: readonly TypeParent[]): ReponseGardeParent[] {
    return appeler<ReponseGardeParent[]>('sessionGardesParente', this.handle, personId, [...types]);
  }

  /** The branches that hold to the open document through one person, from its index patient. */
  branches(): Branche[] {
    return appeler<Branche[]>('sessionBranches', this.handle);
  }

  /** How many persons the branch `personId` heads holds; 0 when that person heads none. */
  tailleBranche(personId: string): number {
    return appeler<number>('sessionTailleBranche', this.handle, personId);
  }

  /**
   * The family pattern analysis of the open document, texts in the current
   * language, computed where the engine keeps the document (nothing is copied
   * across for it).
   */
  analyseFamille(): AnalyseFamille {
    return appeler<AnalyseFamille>('sessionAnalyseFamille', this.handle);
  }

  fermer(): void {
    appeler<null>('sessionFermer', this.handle);
  }
}

// ---- Anonymisation: display copies without names ----------------------------

/** How names are shown: as entered, as initials (J. E.) or as codes (P1, P2…). */
export type ModeAnonymat = 'aucun' | 'initiales' | 'codes';

/** Display copies of a genogram under a mode; the lists given are never changed. */
export interface DocumentAnonyme {
  nodes: unknown[];
  edges: unknown[];
  /** Anonymised household label → real label (empty with `aucun`). */
  foyers: Record<string, string>;
}

export const anonymat = {
  anonymiseDocument: (nodes: readonly unknown[], edges: readonly unknown[], mode: ModeAnonymat) =>
    appeler<DocumentAnonyme>('anonymiseDocument', nodes, edges, mode),
  /** The names shown under `mode`, or null when they stay as entered (no mode, or no name at all). */
  anonymiseName: (identity: { firstName?: string; lastName?: string }, mode: ModeAnonymat, numero = 1) =>
    appeler<{ firstName: string; lastName: string } | null>('anonymiseName', identity, mode, numero),
  /** " élodie" → "É."; blank text → "". */
  initialOf: (texte: string) => appeler<string>('initialOf', texte),
  /** 0 → "A", 25 → "Z", 26 → "AA". */
  householdLetters: (index: number) => appeler<string>('householdLetters', index),
};

/** The view of a document as it is, without opening it (previews, pictures). */
export function vueDocument(document: GenogramDocument, options: OptionsVue = {}): VueCanevas {
  return appeler<VueCanevas>('vueDocument', document, options);
}

// ---- Guards and readings for the member and relation sheets ----------------
// Asked on the document as the sheets receive it: the guards answer before an
// action is offered, the readings give what a line or a person shows.

/** Why an action is refused: its catalogue key, parameters and sentence. */
export interface MotifGarde extends EngineRefusal {
  texte: string;
}

/** The question a relative kind asks first (half-sibling's side, child's union). */
export interface ChoixParent {
  key: 'sharedParentId' | 'unionId';
  prompt: string;
  options: { id: string; label: string }[];
}

export interface ReponseGardeParent {
  blocked: boolean;
  /** The translated reason when blocked. */
  reason: string | null;
  motif: MotifGarde | null;
  choices: ChoixParent | null;
}

/** A document as the guards read it; `nextId` plays no part in them. */
export interface DocumentLu {
  nodes: readonly unknown[];
  edges: readonly unknown[];
  nextId?: number;
}

export const gardes = {
  checkAddRelative: (document: DocumentLu, relativeType: TypeParent, personId: string) =>
    appeler<ReponseGardeParent>('checkAddRelative', document, relativeType, personId),
  checkBond: (document: DocumentLu, firstId: string, secondId: string) =>
    appeler<MotifGarde | null>('checkBond', document, firstId, secondId),
  checkCouple: (document: DocumentLu, firstId: string, secondId: string) =>
    appeler<MotifGarde | null>('checkCouple', document, firstId, secondId),
  /** The refusal, or else the warning that the child leaves its present parents. */
  checkAttachChild: (document: DocumentLu, parentId: string, childId: string) =>
    appeler<{ motif: MotifGarde | null; avertissement: string | null }>(
      'checkAttachChild',
      document,
      parentId,
      childId,
    ),
};

/** Who a line joins, and its header text ("A & B → C", "A — B"). */
export interface DescriptionLien {
  kind: 'couple' | 'filiation' | 'direct';
  people: string[];
  child?: string;
  entete: string;
}

export interface ParenteTrouvee {
  related: boolean;
  kind: 'directe' | 'collaterale' | null;
  degree: string | null;
  degreeKey: string | null;
  commonAncestors: string[];
}

export interface VocabulaireNotation {
  symbolesVie: { valeur: string; libelle: string }[];
  conditions: { cle: string; region: string; couleur: string; libelle: string }[];
  evenements: { cle: string; couleur: string; libelle: string; lettre: string }[];
}

export const lectures = {
  /** The age shown for a person; `today` is the local calendar day, "YYYY-MM-DD". */
  ageText: (birthDate: string, deathDate: string, manualAge: string, today: string, deceased: boolean) =>
    appeler<string | null>('ageText', birthDate, deathDate, manualAge, today, deceased),
  describeEdge: (document: DocumentLu, edgeId: string) => appeler<DescriptionLien>('describeEdge', document, edgeId),
  /** A person as a screen reader says it (the canvas view already carries it as `ariaLabel`). */
  describePerson: (node: VuePersonne) => appeler<string>('describePerson', node),
  /** A line as a screen reader says it, read on the lists given (anonymised ones under a mode). */
  describeLink: (document: DocumentLu, edgeId: string) => appeler<string>('describeLink', document, edgeId),
  unionKinship: (document: DocumentLu, unionId: string) => appeler<ParenteTrouvee>('unionKinship', document, unionId),
  incestMark: (document: DocumentLu, edgeId: string) =>
    appeler<{ incest: boolean; degree: string | null }>('incestMark', document, edgeId),
  /** The text a couple line carries: its dates, or else its free label. */
  libelleUnion: (data: RelationData) => appeler<string>('libelleUnion', data),
  /** Life symbols, clinical conditions and event categories, in menu order, with their catalogue keys. */
  vocabulaireNotation: () => appeler<VocabulaireNotation>('vocabulaireNotation'),
};

// ---- Layers: branches that hold to the genogram through one person ---------
// Folding a branch hides its members from the canvas and from print; the
// document and its layout are not touched.

/** A family that holds to the rest of the genogram only through `attacheId`. */
export interface Branche {
  /** Stays visible when the branch is folded. */
  attacheId: string;
  /** That person's first and last names, or the catalogue's "no name". */
  nom: string;
  /** Persons and union nodes cut off from the index patient without `attacheId`. */
  membres: string[];
  /** Persons among `membres`, 2 or more. */
  nbPersonnes: number;
  /** Branches nested inside this one. */
  enfants: Branche[];
}

interface NoeudLu {
  id?: unknown;
  type?: unknown;
  data?: { metadata?: { isPatient?: unknown; identity?: { firstName?: unknown; lastName?: unknown } } };
}

/**
 * Only what the branches read crosses the seam: node ids, types, names and
 * the patient flag, and the two ends of each line. A large genogram's notes,
 * events and canvas fields would otherwise be written and read again as text
 * on every change, for a search that takes far less than that.
 */
function structureBranches(nodes: readonly unknown[], edges: readonly unknown[]) {
  return {
    nodes: nodes.map((value) => {
      const node = (value ?? {}) as NoeudLu;
      const metadata = node.data?.metadata;
      const identity = metadata?.identity;
      return {
        id: node.id,
        type: node.type,
        data: {
          metadata: {
            identity: { firstName: identity?.firstName, lastName: identity?.lastName },
            isPatient: metadata?.isPatient,
          },
        },
      };
    }),
    edges: edges.map((value) => {
      const edge = (value ?? {}) as { source?: unknown; target?: unknown };
      return { source: edge.source, target: edge.target };
    }),
  };
}

export const calques = {
  /** The branch tree, read from `patientId` (from the document's own index patient when null). */
  trouverBranches(nodes: readonly unknown[], edges: readonly unknown[], patientId: string | null): Branche[] {
    return appeler<Branche[]>('trouverBranches', structureBranches(nodes, edges), patientId);
  },
  /** Every node to hide for the folded branches, at any depth. */
  masques(arbre: readonly Branche[], replies: ReadonlySet<string>): Set<string> {
    if (replies.size === 0) return new Set();
    return new Set(appeler<string[]>('masquesBranches', arbre, [...replies]));
  },
  /**
   * The nodes that are not hidden and the edges that touch none of them. The
   * kept objects are the ones given, so views that compare them stay still.
   */
  sansMasques<N extends { id: string }, E extends { source: string; target: string }>(
    nodes: readonly N[],
    edges: readonly E[],
    hidden: ReadonlySet<string>,
  ): { nodes: N[]; edges: E[] } {
    if (hidden.size === 0) return { nodes: [...nodes], edges: [...edges] };
    return {
      nodes: nodes.filter((node) => !hidden.has(node.id)),
      edges: edges.filter((edge) => !hidden.has(edge.source) && !hidden.has(edge.target)),
    };
  },
};

// ---- Events recap: the record's dated facts, for timeline software ----------
// Collected from what the editor displays (anonymised names when the mode is
// on), filtered and sorted for the list, written as the events file.

export type CategorieRecap = 'naissance' | 'deces' | 'union' | 'separation' | 'divorce' | 'chronologie';
/** In the order of the category sort and of the toggles. */
export const CATEGORIES_RECAP: readonly CategorieRecap[] = [
  'naissance',
  'deces',
  'union',
  'separation',
  'divorce',
  'chronologie',
];

export type OrdreRecap = 'date' | 'personne' | 'categorie';
export const ORDRES_RECAP: readonly OrdreRecap[] = ['date', 'personne', 'categorie'];

/** One dated fact of the record. */
export interface RecapEvent {
  /** Stable key: `p:<person>:naissance`, `u:<union>:tl:<edge>:<i>`... */
  cle: string;
  categorie: CategorieRecap;
  /** As typed; may be empty. */
  date: string;
  /** The sort key: the full "YYYY-MM-DD" or the year; null when the date does not read. */
  tri: string | null;
  annee: number | null;
  /** The person, or the partners of the union, with their drawn names. */
  personnes: { id: string; nom: string }[];
  libelle: string;
  /** A timeline event's category, else empty. */
  type: string;
}

export interface FiltresRecap {
  /** Empty: every category. */
  categories: readonly CategorieRecap[];
  personneId: string | null;
  deAnnee: number | null;
  aAnnee: number | null;
}

export const recap = {
  /** Every event of the displayed persons and unions, in date order. */
  collectRecordEvents: (nodes: readonly unknown[], edges: readonly unknown[]) =>
    appeler<RecapEvent[]>('collectRecordEvents', nodes, edges),
  recapSortKey: (date: string) => appeler<string | null>('recapSortKey', date),
  filterRecapEvents: (events: readonly RecapEvent[], filtres: FiltresRecap) =>
    appeler<RecapEvent[]>('filterRecapEvents', events, filtres),
  sortRecapEvents: (events: readonly RecapEvent[], ordre: OrdreRecap) =>
    appeler<RecapEvent[]>('sortRecapEvents', events, ordre),
  /**
   * The events file's text: the displayed events that are checked, in their
   * order; `date` is the export's UTC day ("YYYY-MM-DD").
   */
  buildEventsFile: (
    displayed: readonly RecapEvent[],
    checked: Iterable<string>,
    date: string,
    titre: string,
    anonymise: boolean,
  ) => appeler<string>('buildEventsFile', displayed, [...checked], date, titre, anonymise),
};

// ---- Family pattern analysis: repetitions, patterns, chronology -------------
// Computed from the stored lists (real names, neither anonymised nor
// collapsed), never stored; texts in the current language.

/** One counted category: a clinical condition, deaths, separations, cutoffs, abuse or events. */
export interface CompteurAnalyse {
  cle: string;
  couleur: string;
  libelle: string;
  n: number;
  /** Persons and union nodes concerned, each once. */
  noeuds: string[];
}

/** A clinical condition found on two generations or more. */
export interface SchemaAnalyse {
  cle: string;
  texte: string;
  /** "Rose (G-2) → Léa (G0)" */
  detail: string;
  noeuds: string[];
}

export interface LienMarquant {
  /** The counter's category. */
  cle: string;
  texte: string;
  noeuds: string[];
}

export interface EntreeChronologie {
  /** Sort text: the full "YYYY-MM-DD" or the year. */
  tri: string;
  /** The date as shown: 12/05/1980, ~1980, avant 1982, 1980. */
  affiche: string;
  texte: string;
}

/** A missing field or a contradiction. */
export interface ElementAnalyse {
  cle: string;
  libelle: string;
  aide: string;
  n: number;
  noeuds: string[];
}

export interface AnalyseFamille {
  compteurs: CompteurAnalyse[];
  schemas: SchemaAnalyse[];
  liensMarquants: LienMarquant[];
  chronologie: EntreeChronologie[];
  manques: ElementAnalyse[];
  incoherences: ElementAnalyse[];
}

/** A dot drawn under a person while the analysis panel is open. */
export interface PastilleAnalyse {
  couleur: string;
  libelle: string;
}

export const analyseFamiliale = {
  analyseFamily: (nodes: readonly unknown[], edges: readonly unknown[]) =>
    appeler<AnalyseFamille>('analyseFamily', nodes, edges),
  /** How a date sorts and shows in the chronology; null when it does not read. */
  analysisDate: (texte: string) => appeler<{ tri: string; affiche: string } | null>('analysisDate', texte),
  /** "G0", "G+1", "G-2": a generation relative to the index patient's. */
  generationLabel: (n: number) => appeler<string>('generationLabel', n),
  /** Person id → its dots, in counter order. */
  analysisBadges: (compteurs: readonly CompteurAnalyse[], nodes: readonly unknown[]) =>
    appeler<Record<string, PastilleAnalyse[]>>('analysisBadges', compteurs, nodes),
};
