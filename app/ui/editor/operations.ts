// What the editor offers the controls around the canvas: the quick-add
// toolbar, the member and relation sheets, the household panel, the search
// box and the top bar read the open genogram and call these operations; none
// of them changes the document itself.
import { createContext, useContext } from 'react';

import type { AutoBackupState } from '../../platform/autoBackup';
import type {
  ChampsNouvellePersonne,
  ModeAnonymat,
  PersonEvent,
  RelationEvent,
  TypeParent,
  VueLien,
  VueNoeud,
  VuePersonne,
} from '../../engine';

export type { ModeAnonymat };

/** Where linking mode goes once the second person is chosen. */
export interface DemandeLien {
  /** `union` makes the two persons a couple; absent for a bond. */
  kind?: 'union';
  /** Shown in the linking banner. */
  label: string;
  /** For a bond: the quality (`emotionalType`) it gets. */
  value?: string;
  /** For an abuse only, relative to the starting person. */
  direction?: 'aToB' | 'bToA' | 'mutuelle';
}

/** The selection, the panels and linking mode. */
export interface EtatEditeur {
  /** Moves on with every change of the document. */
  revision: number;
  canUndo: boolean;
  canRedo: boolean;
  /** The document counter: the number the next generated id takes. */
  nextId: number;
  /** The person whose toolbar and sheet are shown. */
  personne: string | null;
  /** The line whose relation sheet is shown. */
  lien: string | null;
  /** The selected household, as stored. */
  foyer: string | null;
  /** The person whose first name is being typed on the canvas. */
  renommage: string | null;
  ficheOuverte: boolean;
  analyseOuverte: boolean;
  /** The analysis item whose persons stay bright on the canvas; cleared as the panel closes. */
  analyseCle: string | null;
  calquesOuverts: boolean;
  /** The `attacheId` of every folded branch; forgotten when the record closes. */
  replies: ReadonlySet<string>;
  /**
   * Present while linking mode lasts; `message` is a guard's refusal of the
   * last person chosen. `depart` is the person selected when it began: a
   * click on a union point or a line meanwhile changes the selection, not
   * where the link starts.
   */
  liaison: { demande: DemandeLien; message: string | null; depart: string | null } | null;
  /** Event letters under the symbols. */
  evenements: boolean;
  duplicationOuverte: boolean;
  /** The question of the password prompt while an imported file asks for one. */
  motDePasse: string | null;
  /** The record's last export (ISO 8601), once there has been one. */
  lastExportAt: string | null;
  /** A display mode only: never stored, back to `aucun` at every opening. */
  anonymat: ModeAnonymat;
  /** The print preview is shown over the editor. */
  apercuOuvert: boolean;
  /** The events recap dialog is shown. */
  recapOuvert: boolean;
  /** The folder backup, read as the record opens, after a failed copy and after asking again. */
  sauvegarde: AutoBackupState;
}

/** A person-field group: an identity field, or a member of the metadata. */
export type GroupeMetadonnees = 'identity' | 'household' | 'clinicalNotes' | 'pinned' | 'timeline';
export type ChampDateCouple = 'dateUnion' | 'dateSeparation' | 'dateDivorce';
export type NatureLienDirect = 'normal' | 'jumeaux' | 'jumeaux-mono';

/** The quick-add toolbar around the selected person. */
export interface OperationsHalo {
  /** Adds a relative, selects the new person and opens its first-name field. */
  onQuickAdd(kind: TypeParent, fields: ChampsNouvellePersonne): void;
  onOpenInspector(): void;
  onRename(): void;
  onCycleGender(gender: string): void;
  onTogglePin(): void;
  /** Asks first; resolves once answered (and done). */
  onDeletePerson(): Promise<void>;
  onStartLink(demande: DemandeLien): void;
}

/** The member sheet of the selected person. */
export interface OperationsFicheMembre {
  onClose(): void;
  onUpdateMetadata(group: GroupeMetadonnees, field: string, value: string | boolean | string[] | PersonEvent[]): void;
  onUpdateTimelineEvent(index: number, field: keyof PersonEvent, value: string): void;
  onDeleteTimelineEvent(index: number): void;
  onAddTimelineEvent(): void;
  onSetAsPatient(value: boolean): void;
  /** Adds a relative; the selection stays where it is. */
  onAddRelation(kind: TypeParent, fields: ChampsNouvellePersonne): void;
  onAddTransversalRelation(otherId: string, emotionalType: string, structuralType: NatureLienDirect): void;
  onAddFiliation(parentId: string, childId: string, options?: { unionId?: string }): void;
  onLinkAsCouple(otherId: string): void;
  onDelete(): Promise<void>;
}

/** The relation sheet of the selected line. */
export interface OperationsFicheLien {
  onUpdateStructuralType(value: string): void;
  onUpdateFiliationKind(value: string): void;
  onUpdateEmotionalType(value: string): void;
  onUpdateDirection(value: string): void;
  onUpdateConsanguinity(value: string): void;
  onUpdateEventLabel(value: string): void;
  onUpdateClinicalNotes(value: string): void;
  /** Any other field than the three couple dates is ignored. */
  onUpdateDateCouple(field: ChampDateCouple, value: string): void;
  onUpdateTimelineEvent(index: number, field: keyof RelationEvent, value: string): void;
  onDeleteTimelineEvent(index: number): void;
  onAddTimelineEvent(): void;
  onDelete(): Promise<void>;
}

/** The household panel of the selected household. */
export interface OperationsFoyer {
  /** One call per keystroke: the typing of one new name is one undo step. */
  onRename(newLabel: string): void;
  onRemoveMember(personId: string): void;
  onDissolve(): void;
  onClose(): void;
}

export interface OperationsEditeur {
  halo: OperationsHalo;
  ficheMembre: OperationsFicheMembre;
  ficheLien: OperationsFicheLien;
  foyer: OperationsFoyer;
  /** The layers panel and the quick-add toolbar's branch button. */
  calques: {
    /** Folds the branch `attacheId` heads, or unfolds it. */
    basculer(attacheId: string): void;
    toutDeplier(): void;
    fermer(): void;
  };
  /** The analysis panel. */
  analyse: {
    /** Opens or closes the panel, the active item cleared either way. */
    basculer(): void;
    fermer(): void;
    /** Makes the item active, or clears it when it already is. */
    choisir(cle: string): void;
  };
  /** The search box: selects the person and centres the view on it. */
  recherche: { onSelect(personId: string): void };
  historique: { annuler(): void; retablir(): void };
  /** The top bar. */
  actions: {
    reorganiser(): void;
    basculerAnalyse(): void;
    basculerCalques(): void;
    basculerEvenements(): void;
    /** Writes a backup file; true once written (false when cancelled or failed). */
    exporter(): Promise<boolean>;
    ouvrirDuplication(): void;
    fermerDuplication(): void;
    /** Creates the copy with this identity; answers its record id. */
    dupliquer(identite: { firstName: string; lastName: string; birthDate: string }): Promise<string>;
    /** Replaces the genogram by the file's, after its checks and questions. */
    importerFichier(file: File): Promise<void>;
    relierDemiFratries(): Promise<void>;
    /** The password prompt's answer: the typed text, or null when declined. */
    repondreMotDePasse(reponse: string | null): void;
    choisirAnonymat(mode: ModeAnonymat): void;
    /** The displayed genogram as a PNG picture, saved under its picture name. */
    exporterImage(): Promise<void>;
    ouvrirApercu(): void;
    fermerApercu(): void;
    ouvrirEvenements(): void;
    fermerEvenements(): void;
  };
}

/** Everything the controls read, with the operations. */
export interface Editeur {
  etat: EtatEditeur;
  /** Persons and union points as stored, with their display flags (household frames left out). */
  nodes: readonly VueNoeud[];
  /** The lines, with the couple values reconciled and the kinship marks. */
  edges: readonly VueLien[];
  /** The selected person, when it still exists. */
  personne: VuePersonne | null;
  /** The selected line, when it still exists. */
  lien: VueLien | null;
  /** The selected household and its members, when it has any. */
  foyer: { label: string; members: VuePersonne[] } | null;
  /** Distinct non-empty trimmed household labels, in the language's order. */
  householdLabels: readonly string[];
  /** Set when the last selection came from the keyboard; the toolbar reads and clears it. */
  focusClavierRef: { current: boolean };
  operations: OperationsEditeur;
}

export const ContexteEditeur = createContext<Editeur | null>(null);

/** The open genogram and its operations, for a control shown inside the editor. */
export function useEditeur(): Editeur {
  const editeur = useContext(ContexteEditeur);
  if (!editeur) throw new Error('useEditeur: outside GenogramEditor');
  return editeur;
}
