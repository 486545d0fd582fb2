// What the editor hands the member and relation sheets: the document as it is
// stored, and the operations that change it.
import type { ChampsNouvellePersonne, PersonEvent, RelationData, RelationEvent, TypeParent } from '../../../engine';

/** A node of the document; only persons (`genogram`) are read in detail. */
export interface NoeudFiche {
  id: string;
  type?: string;
  position?: { x: number; y: number };
  data?: unknown;
  [champ: string]: unknown;
}

/** A person's stored fields; any of them may be missing in an older record. */
export interface MetadonneesFiche {
  identity?: {
    firstName?: string;
    lastName?: string;
    gender?: string;
    genderHistory?: string;
    birthDate?: string;
    deathDate?: string;
    manualAge?: string;
    isDeceased?: boolean;
    lifeSymbol?: string;
    clinical?: readonly string[];
  };
  isPatient?: boolean;
  pinned?: boolean;
  household?: string;
  clinicalNotes?: string;
  timeline?: readonly Partial<PersonEvent>[];
}

export interface PersonneFiche extends NoeudFiche {
  data: { metadata: MetadonneesFiche; [champ: string]: unknown };
}

export interface LienFiche {
  id: string;
  source: string;
  target: string;
  sourceHandle?: string | null;
  targetHandle?: string | null;
  type?: string;
  data?: RelationData & { timeline?: readonly Partial<RelationEvent>[] };
  [champ: string]: unknown;
}

/** The groups of a person-field update: an identity field, or a member of the metadata. */
export type GroupeMetadonnees = 'identity' | 'household' | 'clinicalNotes' | 'pinned' | 'timeline';

export type NatureLienDirect = 'normal' | 'jumeaux' | 'jumeaux-mono';

export interface MemberSheetProps {
  node: PersonneFiche;
  nodes: readonly NoeudFiche[];
  edges: readonly LienFiche[];
  /** Distinct non-empty trimmed household labels of the document, sorted. */
  householdLabels: readonly string[];
  onClose: () => void;
  onUpdateMetadata: (group: GroupeMetadonnees, field: string, value: string | boolean | string[]) => void;
  onUpdateTimelineEvent: (index: number, field: keyof PersonEvent, value: string) => void;
  onDeleteTimelineEvent: (index: number) => void;
  onAddTimelineEvent: () => void;
  onSetAsPatient: (value: boolean) => void;
  onAddRelation: (kind: TypeParent, fields: ChampsNouvellePersonne) => void;
  onAddTransversalRelation: (otherId: string, emotionalType: string, structuralType: NatureLienDirect) => void;
  onAddFiliation: (parentId: string, childId: string, options: { unionId?: string }) => void;
  onLinkAsCouple: (otherId: string) => void;
  onDelete: () => void;
}

export type ChampDateCouple = 'dateUnion' | 'dateSeparation' | 'dateDivorce';

export interface RelationSheetProps {
  edge: LienFiche;
  nodes: readonly NoeudFiche[];
  edges: readonly LienFiche[];
  onUpdateStructuralType: (value: string) => void;
  onUpdateFiliationKind: (value: string) => void;
  onUpdateEmotionalType: (value: string) => void;
  onUpdateDirection: (value: string) => void;
  onUpdateConsanguinity: (value: string) => void;
  onUpdateEventLabel: (value: string) => void;
  onUpdateClinicalNotes: (value: string) => void;
  onUpdateDateCouple: (field: ChampDateCouple, value: string) => void;
  onUpdateTimelineEvent: (index: number, field: keyof RelationEvent, value: string) => void;
  onDeleteTimelineEvent: (index: number) => void;
  onAddTimelineEvent: () => void;
  onDelete: () => void;
}
