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

  parseApproxDate: (text: string) => appeler<ApproxDate | null>('parseApproxDate', text),
  /** Whole years from the birth date to `reference` (to `today` when none); `today` is "YYYY-MM-DD". */
  ageInYears: (birthDate: string, reference: string | null, manualAge: string, today: string) =>
    appeler<number | null>('ageInYears', birthDate, reference, manualAge, today),

  /** The text of a record file (keys in order, two-space indentation) stamped `exportedAt`. */
  buildRecordFile: (
    recordId: string,
    identity: { firstName?: string; lastName?: string; birthDate?: string } | null,
    document: GenogramDocument,
    exportedAt: string,
  ) => appeler<string>('buildRecordFile', recordId, identity, document, exportedAt),
  checksumStatus: (file: unknown) => appeler<ChecksumStatus>('checksumStatus', file),
  /** Why the parsed file is refused, or null when it is a valid record file. */
  validateRecordFile: (file: unknown) => appeler<RecordFileRefusal | null>('validateRecordFile', file),
  normalisePerson: (node: unknown) => appeler<unknown>('normalisePerson', node),
  normaliseEdge: (edge: unknown) => appeler<unknown>('normaliseEdge', edge),
};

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
  dessinRelationCanevas: (
    relation: RelationDessin,
    pointSource: PointDessin,
    pointCible: PointDessin,
    source: NoeudDessin | null,
    cible: NoeudDessin | null,
    autrePartenaire: NoeudDessin | null,
  ) =>
    appeler<DessinRelationCanevas>(
      'dessinRelationCanevas',
      relation,
      pointSource,
      pointCible,
      source,
      cible,
      autrePartenaire,
    ),
};
