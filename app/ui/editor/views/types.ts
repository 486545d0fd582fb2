// What the editor hands each canvas view in its node or edge `data`.

export interface IdentitePersonne {
  firstName?: string;
  lastName?: string;
  gender?: string;
  lifeSymbol?: string;
  [champ: string]: unknown;
}

export interface MetadonneesPersonne {
  identity: IdentitePersonne;
  isPatient?: boolean;
  pinned?: boolean;
  [champ: string]: unknown;
}

export interface PastilleAnalyse {
  libelle: string;
  couleur: string;
}

/** Present while the analysis panel is open. */
export interface AnalysePersonne {
  pastilles: readonly PastilleAnalyse[];
  /** The person is outside the active category. */
  estompe: boolean;
}

export interface DonneesPersonne {
  [champ: string]: unknown;
  /** The editor keeps this object identical while the person does not change: drawings are kept per object. */
  metadata: MetadonneesPersonne;
  /** The editor's event display flag. */
  evenements?: boolean;
  analyse?: AnalysePersonne;
  /** The first name is being typed on the canvas. */
  editing?: boolean;
  /** What the first-name field starts from: the stored first name, not the drawn one. */
  prenomSaisi?: string;
  onCommitName?: (prenom: string) => void;
  onCancelName?: () => void;
}

export interface DonneesFoyer {
  [champ: string]: unknown;
  label: string;
  width: number;
  height: number;
  selected?: boolean;
  /** Outside the analysis item shown: the frame ignores the pointer. */
  analyseEstompe?: boolean;
  onSelect?: (label: string) => void;
}

/** A relation's data with what the editor computes before drawing. */
export interface DonneesRelation {
  [champ: string]: unknown;
  structuralType?: string;
  emotionalType?: string;
  direction?: string;
  consanguineous?: boolean;
  incest?: boolean;
  siblingStagger?: number;
  filiationStagger?: number;
  marqueCouple?: { x: number; y: number };
  analyseEstompe?: boolean;
}
