// The open record's editor, apart from its views: it sends every change to
// the engine's session (which holds the document, the history and the
// automatic layout), keeps the selection, the panels and linking mode, asks
// the confirmations, shows refusals, and writes the record back to the store
// after every change. The screen subscribes to it; the controls around the
// canvas call its operations.
import {
  analyseFamiliale,
  calques,
  EngineError,
  gardes,
  moteur,
  lectures,
  type AnalyseFamille,
  type DocumentSvg,
  type Branche,
  type ChampLien,
  type ChampsDossier,
  type ChampsNouvellePersonne,
  type CommandeSession,
  type MiseAJourPersonne,
  type ReponseGardeParent,
  type ResultatCommande,
  type TypeParent,
  type SessionEditeur,
  type VueLien,
  type VueNoeud,
  type VuePersonne,
} from '../../engine';
import type { ChangementLien, ChangementNoeud } from '../../engine';
import type { AutoBackupStatus } from '../../platform/autoBackup';
import type { FileToSave } from '../../platform/download';
import type { PatientRecord, RecordIdentity } from '../../storage/recordStore';
import { currentLanguage, traduire } from '../messages';
import { exportReminderOn } from '../sauvegarde/backupChipContent';
import { enregistrerFichierDossier, lireImport, nomCopieSecurite, nomSauvegarde } from './dossier';
import { documentImage, exporterPng, nomImage } from './barre/image';
import type { ProjectionAnalyse } from './analyse/projection';
import { FileEcritures } from './enregistrement';
import type { ChampDateCouple, DemandeLien, EtatEditeur, ModeAnonymat, OperationsEditeur } from './operations';
import { appliquerChangements, partagerListe } from './partage';
import { pendantLeRepos } from './repos';
import { jourLocal } from './views/memo';

/** The folder backup as the editor uses it (`autoBackup` and the vault's `encryptExport`). */
export interface ServicesSauvegarde {
  lire(): Promise<AutoBackupStatus>;
  /** Asks the browser for the folder's write permission again. */
  reautoriser(): Promise<AutoBackupStatus>;
  chiffrer(texte: string): Promise<string>;
  /** True once written; false otherwise, never rejects. */
  ecrire(identite: { id: string; firstName: string; lastName: string }, texte: string): Promise<boolean>;
}

/** What the editor needs from outside: dialogs, the store, the clock, the console. */
export interface ServicesEditeur {
  /** Resolves with the user's answer (a native dialog in the desktop shell). */
  confirmer(texte: string): Promise<boolean>;
  informer(texte: string): Promise<void>;
  /** Writes the whole record (`updateRecord`). */
  ecrire(dossier: PatientRecord): Promise<unknown>;
  maintenant(): number;
  /** Developer console. */
  journaliser(message: string, detail: unknown): void;
  /** `saveFile`: true once written, false when the dialog was cancelled. */
  enregistrerFichier(fichier: FileToSave): Promise<boolean>;
  /** `setSetting`, resolved once stored. */
  ecrireReglage(cle: string, valeur: unknown): Promise<void>;
  /** `duplicateRecord`: the new record. */
  dupliquer(
    source: { nodes: unknown[]; edges: unknown[]; nextId: number; structureSignature?: string },
    identite: RecordIdentity,
  ): Promise<PatientRecord>;
  sauvegarde: ServicesSauvegarde;
}

/** The genogram part of the session's record fields, as files and copies take it. */
function documentDe(champs: ChampsDossier) {
  const { nodes, edges, nextId, structureSignature } = champs;
  return { nodes, edges, nextId, structureSignature };
}

/** The settings entry that keeps a trace of the last sibling-bond migration. */
const REGLAGE_MIGRATION_FRATRIE = 'journal-migration-fratrie';

/** What the canvas draws, derived from the document and the display options. */
export interface VueEditeur {
  /** Household frames first, then persons and union points. */
  nodes: readonly VueNoeud[];
  edges: readonly VueLien[];
  /** Under an anonymity mode, each household label drawn → the label as stored. */
  foyers: Readonly<Record<string, string>>;
}

/** A view as the engine last answered it for one mode, with its nodes by id. */
interface VueGardee {
  cle: string;
  vue: VueEditeur;
  version: number;
  parId: ReadonlyMap<string, VueNoeud>;
}

// Centring on a person found by the search box.
const ZOOM_CENTRAGE = 1.1;
const DUREE_CENTRAGE_MS = 400;
// A person's box before the canvas has measured it.
const LARGEUR_NON_MESUREE = 80;
const HAUTEUR_NON_MESUREE = 95;

// The modes whose lists are made ahead, while the names are shown and the
// browser is idle, so that the first switch to one of them finds them ready:
// the engine's anonymised view of a large genogram costs more than drawing it.
const MODES_PREPARES: readonly ModeAnonymat[] = ['initiales', 'codes'];
// What makes the lists of a mode out of date; a change of one of them
// prepares them again once the changes pause (typing gives one preparation,
// not one per key).
const CHAMPS_DES_VUES: readonly (keyof EtatEditeur)[] = ['revision', 'foyer', 'renommage', 'evenements', 'anonymat'];
const PAUSE_AVANT_PREPARATION_MS = 1000;

const CHAMPS_DATE_COUPLE: ReadonlySet<string> = new Set(['dateUnion', 'dateSeparation', 'dateDivorce']);
const GROUPES_METADONNEES: ReadonlySet<string> = new Set(['pinned', 'household', 'clinicalNotes', 'timeline']);

const estPersonne = (noeud: VueNoeud | undefined): noeud is VuePersonne => noeud?.type === 'genogram';
const estDemiCouple = (lien: VueLien) => lien.targetHandle === 'union-left' || lien.targetHandle === 'union-right';

function texteErreur(erreur: unknown): string {
  return erreur instanceof Error ? erreur.message : String(erreur);
}

// The folder copy waits for a pause in the changes: a drag or a burst of
// typing writes one file, not one per step.
const DELAI_COPIE_DOSSIER_MS = 2000;
/** Days without an export after which the backup chip reminds the user. */
export const JOURS_RAPPEL_EXPORT = 14;

export class ControleurEditeur {
  private etat: EtatEditeur;
  private readonly abonnes = new Set<() => void>();
  private readonly ecritures: FileEcritures<PatientRecord>;
  private readonly vuesParMode = new Map<ModeAnonymat, VueGardee>();
  // The version of the engine's last answer for each of its two views: the
  // real one and the one drawn under a mode (both modes share it).
  private readonly versionsEnvoyees = [0, 0];
  private branchesCourantes: { cle: string; arbre: readonly Branche[] } | null = null;
  private tailleCourante: { cle: string; taille: number } | null = null;
  private ageCourant: { cle: string; texte: string | null } | null = null;
  private analyseCourante: { cle: string; resultat: AnalyseFamille | null } | null = null;
  private projectionCourante: { resultat: AnalyseFamille; cle: string | null; projection: ProjectionAnalyse } | null =
    null;
  // The halo and the member sheet ask for the same person's guards.
  private readonly gardesCourantes = new Map<string, Map<TypeParent, ReponseGardeParent>>();
  private affichee: {
    vue: VueEditeur;
    replies: ReadonlySet<string>;
    arbre: readonly Branche[];
    resultat: VueEditeur & { masques: ReadonlySet<string> };
  } | null = null;
  private centrer: ((x: number, y: number, zoom: number, dureeMs: number) => void) | null = null;
  private montrer: ((personId: string) => void) | null = null;
  // The label the household had when it was selected: the undo key of a rename being typed.
  private foyerALaSelection: string | null = null;
  private ferme = false;
  // The password prompt's pending answer; the prompts of several imports wait for one another.
  private reponseMotDePasse: ((reponse: string | null) => void) | null = null;
  private fileMotsDePasse: Promise<unknown> = Promise.resolve();
  private copieEnAttente: ReturnType<typeof setTimeout> | null = null;
  private annulerPreparation: (() => void) | null = null;

  readonly focusClavierRef = { current: false };
  readonly operations: OperationsEditeur;

  constructor(
    private readonly session: SessionEditeur,
    private readonly dossier: PatientRecord,
    private readonly services: ServicesEditeur,
  ) {
    const { canUndo, canRedo, revision, nextId } = session.etat;
    this.etat = {
      revision,
      canUndo,
      canRedo,
      nextId,
      personne: null,
      lien: null,
      foyer: null,
      renommage: null,
      ficheOuverte: false,
      analyseOuverte: false,
      analyseCle: null,
      calquesOuverts: false,
      replies: new Set(),
      liaison: null,
      evenements: true,
      duplicationOuverte: false,
      motDePasse: null,
      lastExportAt: dossier.lastExportAt ?? null,
      anonymat: 'aucun',
      apercuOuvert: false,
      recapOuvert: false,
      sauvegarde: 'off',
    };
    this.ecritures = new FileEcritures(
      (valeur) => services.ecrire(valeur),
      (erreur) => services.journaliser('Erreur de sauvegarde IndexedDB :', erreur),
    );
    this.operations = this.creerOperations();
    // The record is written once as opened: its identity fields follow the index patient.
    this.enregistrer();
    this.lireSauvegarde();
    // Idle periods come only once the opening is drawn: it is not delayed.
    this.planifierPreparation(0);
  }

  // ---- Subscription (useSyncExternalStore) -------------------------------------

  readonly subscribe = (abonne: () => void): (() => void) => {
    this.abonnes.add(abonne);
    return () => this.abonnes.delete(abonne);
  };

  readonly getSnapshot = (): EtatEditeur => this.etat;

  private modifier(partiel: Partial<EtatEditeur>): void {
    const avant = this.etat;
    this.etat = { ...this.etat, ...partiel };
    const changes = CHAMPS_DES_VUES.filter((champ) => this.etat[champ] !== avant[champ]);
    if (changes.length > 0) {
      // A mode switched alone is no burst of changes: the next idle period will do.
      this.planifierPreparation(changes.length === 1 && changes[0] === 'anonymat' ? 0 : PAUSE_AVANT_PREPARATION_MS);
    }
    for (const abonne of [...this.abonnes]) abonne();
  }

  /** The record as read when the editor opened. */
  get dossierOuvert(): PatientRecord {
    return this.dossier;
  }

  /**
   * The record closes: a pending write starts now rather than after a frame
   * that may never come, so that the list and a reopening read it (they wait
   * for `terminerLesEcritures`); the engine forgets the session.
   */
  fermer(): void {
    if (this.ferme) return;
    this.ferme = true;
    // An import waiting for a password stops there.
    this.repondreMotDePasse(null);
    // Changes of the last two seconds are in the store; the folder gets them at the next opening.
    this.annulerCopieDossier();
    this.annulerPreparation?.();
    this.ecritures.figer();
    this.ecritures.presser();
    this.session.fermer();
  }

  /** Resolves once the record holds every change made so far (or its write failed). */
  enregistre(): Promise<void> {
    return this.ecritures.terminees();
  }

  /** How the view brings a person into sight, zoom unchanged (the canvas offers it once shown). */
  brancherMontrer(montrer: ((personId: string) => void) | null): void {
    this.montrer = montrer;
  }

  /** How the view is centred on a canvas point (the canvas offers it once shown). */
  brancherCentrage(centrer: ((x: number, y: number, zoom: number, dureeMs: number) => void) | null): void {
    this.centrer = centrer;
  }

  // ---- What the canvas draws -----------------------------------------------------

  /**
   * The canvas lists, asked of the engine only when the document or a display
   * option changed; parts equal to the previous lists are those same objects.
   */
  vue(): VueEditeur {
    return this.vuePour(this.etat.anonymat).vue;
  }

  /**
   * The view with the data as entered. It is the canvas's own view unless an
   * anonymity mode is on: the sheets and panels keep showing, and editing,
   * the real names then.
   */
  vueReelle(): VueEditeur {
    return this.vuePour('aucun').vue;
  }

  /**
   * The lists drawn under `anonymat`. Each mode keeps its own: a switch of the
   * mode and back, with the document unchanged, hands the canvas the very
   * objects it drew before, without a word to the engine (the sheets keep the
   * real view current under a mode, so the way back to the names is ready).
   */
  private vuePour(anonymat: ModeAnonymat, ancrer = false): VueGardee {
    const { foyer, renommage, evenements } = this.etat;
    const cle = this.cleVues();
    const gardee = this.vuesParMode.get(anonymat);
    const tenue = (v: VueGardee) => this.versionsEnvoyees.includes(v.version);
    if (gardee?.cle === cle && !(ancrer && !tenue(gardee))) return gardee;
    // Only what changed since lists held here crosses the seam and is parsed:
    // this mode's last lists while the engine still holds their answer, else
    // the lists it answered last (a mode switched then sends what the mode changes).
    const tenues = [...this.vuesParMode.values()].filter(tenue);
    const avant =
      gardee && tenues.includes(gardee)
        ? gardee
        : tenues.reduce<VueGardee | undefined>((a, v) => (a && a.version > v.version ? a : v), undefined);
    const changements = this.session.vueDepuis(
      { foyerSelectionne: foyer, renommage, evenements, anonymat },
      avant?.version ?? 0,
    );
    let nodes = appliquerChangements(avant?.vue.nodes ?? [], changements.nodes);
    let edges = appliquerChangements(avant?.vue.edges ?? [], changements.edges);
    if (gardee && avant !== gardee) {
      // The changes came against another mode's lists (the engine keeps one
      // answer for both modes): what this mode drew before and still draws
      // stays the very object it was, and is not drawn again.
      nodes = partagerListe(gardee.vue.nodes, nodes);
      edges = partagerListe(gardee.vue.edges, edges);
    }
    // Asked again only for the engine to hold it: the lists stay those drawn.
    const memes = gardee?.cle === cle && nodes === gardee.vue.nodes && edges === gardee.vue.edges;
    const vue: VueEditeur = memes ? gardee.vue : { nodes, edges, foyers: changements.foyers };
    const parId = memes ? gardee.parId : new Map(vue.nodes.map((n) => [n.id, n]));
    const nouvelle = { cle, vue, version: changements.version, parId };
    this.vuesParMode.set(anonymat, nouvelle);
    this.versionsEnvoyees[anonymat === 'aucun' ? 0 : 1] = changements.version;
    return nouvelle;
  }

  /** What the lists of every mode follow: the document and the display options. */
  private cleVues(): string {
    const { revision, foyer, renommage, evenements } = this.etat;
    return JSON.stringify([revision, foyer, renommage, evenements, currentLanguage()]);
  }

  /**
   * Makes the other modes' lists in the coming idle periods, one mode per
   * period, after `pauseMs`; a change of the document or of a display option
   * starts again from there. Only while the names are shown. Under a mode,
   * the engine's one anonymised answer must be the drawn mode's, since each
   * change is sent against it: a mode drawn from lists made ahead has it
   * answered again (the names' lists are kept current by the sheets).
   */
  private planifierPreparation(pauseMs: number): void {
    this.annulerPreparation?.();
    this.annulerPreparation = null;
    if (this.ferme) return;
    this.annulerPreparation = pendantLeRepos(pauseMs, () => {
      const aFaire = (): ModeAnonymat[] => {
        const { anonymat, renommage } = this.etat;
        // The first-name field typed into on the canvas changes the lists at its end.
        if (this.ferme || renommage !== null) return [];
        const cle = this.cleVues();
        if (anonymat !== 'aucun') {
          const dessinee = this.vuesParMode.get(anonymat);
          return dessinee?.cle === cle && !this.versionsEnvoyees.includes(dessinee.version) ? [anonymat] : [];
        }
        return MODES_PREPARES.filter((mode) => this.vuesParMode.get(mode)?.cle !== cle);
      };
      const mode = aFaire()[0];
      if (mode === undefined) return false;
      try {
        this.vuePour(mode, true);
      } catch (erreur) {
        // The switch itself asks again, and shows what goes wrong then.
        this.services.journaliser('Préparation des listes anonymisées impossible :', erreur);
        return false;
      }
      return aFaire().length > 0;
    });
  }

  /**
   * The branches that hold to the genogram through one person, asked again
   * only when the document or the language changed.
   */
  branches(): readonly Branche[] {
    const cle = `${this.etat.revision}|${currentLanguage()}`;
    if (this.branchesCourantes?.cle !== cle) {
      this.branchesCourantes = { cle, arbre: this.session.branches() };
    }
    return this.branchesCourantes.arbre;
  }

  /**
   * The add-relative guards of a person, answered by the session on the
   * document it holds; kept until the document or the language changes.
   */
  readonly gardesParente = (personId: string, types: readonly TypeParent[]): Map<TypeParent, ReponseGardeParent> => {
    const cle = JSON.stringify([this.etat.revision, currentLanguage(), personId, types]);
    const connue = this.gardesCourantes.get(cle);
    if (connue) return connue;
    let reponses: Map<TypeParent, ReponseGardeParent>;
    try {
      const liste = this.session.gardesParente(personId, types);
      reponses = new Map(types.map((type, i) => [type, liste[i]!]));
    } catch (erreur) {
      // A guard that cannot answer leaves the kinds offered: the operation checks again.
      this.services.journaliser('Garde de parenté indisponible :', erreur);
      reponses = new Map();
    }
    if (!this.gardesCourantes.has(cle) && this.gardesCourantes.size >= 4) this.gardesCourantes.clear();
    this.gardesCourantes.set(cle, reponses);
    return reponses;
  };

  /**
   * The family analysis of the genogram as it is now, asked of the engine
   * only while its panel is open, and again after each change; null while
   * the panel is closed (or when the engine could not answer).
   */
  analyse(): AnalyseFamille | null {
    if (!this.etat.analyseOuverte) {
      // Only needed while the panel is open: it is not kept for a later opening.
      this.analyseCourante = null;
      this.projectionCourante = null;
      return null;
    }
    const cle = `${this.etat.revision}|${currentLanguage()}`;
    if (this.analyseCourante?.cle !== cle) {
      let resultat: AnalyseFamille | null = null;
      try {
        resultat = this.session.analyseFamille();
      } catch (erreur) {
        this.services.journaliser('Analyse familiale impossible :', erreur);
      }
      this.analyseCourante = { cle, resultat };
    }
    return this.analyseCourante.resultat;
  }

  /**
   * What the canvas shows of the analysis: each person's dots and the nodes
   * of the active item (looked for among the counters, then the missing
   * fields, then the contradictions). The dots are asked again only when the
   * analysis itself changed.
   */
  projectionAnalyse(): ProjectionAnalyse | null {
    const resultat = this.analyse();
    if (!resultat) return null;
    const cle = this.etat.analyseCle;
    const avant = this.projectionCourante;
    if (avant?.resultat === resultat && avant.cle === cle) return avant.projection;
    const pastilles =
      avant?.resultat === resultat
        ? avant.projection.pastilles
        : analyseFamiliale.analysisBadges(
            resultat.compteurs,
            // The dots only ask which nodes are persons: the rest of each node need not cross the seam.
            this.vue()
              .nodes.filter((n) => n.type === 'genogram')
              .map(({ id, type }) => ({ id, type })),
          );
    const item =
      cle === null
        ? undefined
        : [...resultat.compteurs, ...resultat.manques, ...resultat.incoherences].find((e) => e.cle === cle);
    const projection = { pastilles, eclaires: item ? new Set(item.noeuds) : null };
    this.projectionCourante = { resultat, cle, projection };
    return projection;
  }

  /** How many persons the branch `personId` heads holds (0 for none), kept until the document changes. */
  tailleBranche(personId: string): number {
    const cle = `${this.etat.revision}|${personId}`;
    if (this.tailleCourante?.cle !== cle) this.tailleCourante = { cle, taille: this.session.tailleBranche(personId) };
    return this.tailleCourante.taille;
  }

  /** What the canvas shows: the view without the folded branches (positions unchanged). */
  vueAffichee(): VueEditeur & { masques: ReadonlySet<string> } {
    const vue = this.vue();
    const { replies } = this.etat;
    if (replies.size === 0) return { ...vue, masques: replies };
    const arbre = this.branches();
    const avant = this.affichee;
    if (avant && avant.vue === vue && avant.replies === replies && avant.arbre === arbre) return avant.resultat;
    const masques = calques.masques(arbre, replies);
    const resultat = { ...calques.sansMasques(vue.nodes, vue.edges, masques), foyers: vue.foyers, masques };
    this.affichee = { vue, replies, arbre, resultat };
    return resultat;
  }

  /** The index patient as drawn (anonymised under a mode). */
  private patientAffiche(): VuePersonne | undefined {
    return this.vue().nodes.find((n): n is VuePersonne => estPersonne(n) && n.data.metadata.isPatient);
  }

  /**
   * The record's title. Under an anonymity mode only the drawn (anonymised)
   * names count: the record's own names would give the person away.
   */
  titre(): string {
    const identite = this.patientAffiche()?.data.metadata.identity;
    if (this.etat.anonymat !== 'aucun') {
      return `${identite?.firstName ?? ''} ${identite?.lastName ?? ''}`.trim() || traduire('canevas.dossier.anonyme');
    }
    const prenom = identite?.firstName ?? this.dossier.firstName;
    const nom = identite?.lastName ?? this.dossier.lastName;
    return `${prenom} ${nom}`.trim() || traduire('canevas.dossier.sansNom');
  }

  /** The index patient's age on `today` (local "YYYY-MM-DD"), whatever the mode; null when unknown. */
  age(today: string): string | null {
    const naissance = this.patientAffiche()?.data.metadata.identity.birthDate || this.dossier.birthDate || '';
    // Read at every render of the editor: asked of the engine only when the date or the day changed.
    const cle = `${naissance}|${today}|${currentLanguage()}`;
    if (this.ageCourant?.cle !== cle) {
      this.ageCourant = { cle, texte: lectures.ageText(naissance, '', '', today, false) };
    }
    return this.ageCourant.texte;
  }

  /** The SVG document the picture is drawn from: what the canvas shows, with the legend. */
  documentImage(): DocumentSvg | null {
    const { nodes, edges } = this.vueAffichee();
    const { anonymat, evenements } = this.etat;
    return documentImage({ nodes, edges, anonymise: anonymat !== 'aucun', evenements }, jourLocal(new Date()));
  }

  private async exporterImage(): Promise<void> {
    const svg = this.documentImage();
    if (!svg) return;
    const identite = this.patientAffiche()?.data.metadata.identity;
    const nom = nomImage(
      this.etat.anonymat !== 'aucun',
      identite?.firstName ?? this.dossier.firstName,
      identite?.lastName ?? this.dossier.lastName,
      new Date(this.services.maintenant()),
    );
    await exporterPng(svg, nom, this.services);
  }

  private basculerAnalyse(): void {
    this.modifier({
      analyseOuverte: !this.etat.analyseOuverte,
      analyseCle: null,
      ficheOuverte: false,
      calquesOuverts: false,
    });
  }

  private basculerBranche(attacheId: string): void {
    const replies = new Set(this.etat.replies);
    if (!replies.delete(attacheId)) replies.add(attacheId);
    this.modifier({ replies });
    this.relacherSiMasquee();
  }

  /** A person or line folded away is no longer selected, and its sheet closes. */
  private relacherSiMasquee(): void {
    const { personne, lien, replies } = this.etat;
    if (replies.size === 0 || (personne === null && lien === null)) return;
    const { masques } = this.vueAffichee();
    if (personne !== null && masques.has(personne)) {
      this.modifier({ personne: null, renommage: null, ficheOuverte: false });
    }
    const ligne = lien === null ? undefined : this.vue().edges.find((e) => e.id === lien);
    if (ligne && (masques.has(ligne.source) || masques.has(ligne.target))) this.modifier({ lien: null });
  }

  private noeud(id: string | null): VueNoeud | undefined {
    if (id === null) return undefined;
    return this.vuePour(this.etat.anonymat).parId.get(id);
  }

  /** The selected person, when it still exists. */
  private personneSelectionnee(): VuePersonne | null {
    const noeud = this.noeud(this.etat.personne);
    return estPersonne(noeud) ? noeud : null;
  }

  // ---- Changes -------------------------------------------------------------------

  /**
   * Runs one command of the session. A refusal is shown in a message dialog
   * and written to the console; the document, history and counter are then
   * exactly as they were.
   */
  private executer<C extends CommandeSession>(commande: C): ResultatCommande<C> | null {
    if (this.ferme) return null;
    let resultat: ResultatCommande<C>;
    try {
      resultat = this.session.commande(commande, this.services.maintenant());
    } catch (erreur) {
      this.refuser(erreur);
      return null;
    }
    this.apresChangement();
    return resultat;
  }

  private refuser(erreur: unknown): void {
    this.services.journaliser(
      erreur instanceof EngineError ? 'Modification refusée :' : 'Modification impossible :',
      erreur,
    );
    void this.services.informer(texteErreur(erreur));
  }

  /** Takes the session's new state; a changed document is written back at once. */
  private apresChangement(): void {
    const { canUndo, canRedo, revision, nextId } = this.session.etat;
    const change = revision !== this.etat.revision;
    if (change || canUndo !== this.etat.canUndo || canRedo !== this.etat.canRedo || nextId !== this.etat.nextId) {
      this.modifier({ canUndo, canRedo, revision, nextId });
    }
    if (change) {
      this.enregistrer();
      this.relacherSiMasquee();
    }
  }

  private enregistrer(): void {
    this.ecritures.demander(() => this.dossierCourant());
    this.planifierCopieDossier();
  }

  // ---- Folder backup -------------------------------------------------------------

  /** Takes a new backup state; becoming `ready` writes the record, and so schedules its copy. */
  private prendreSauvegarde(statut: AutoBackupStatus): void {
    if (this.ferme || statut.state === this.etat.sauvegarde) return;
    this.modifier({ sauvegarde: statut.state });
    this.enregistrer();
  }

  private lireSauvegarde(): void {
    this.services.sauvegarde.lire().then(
      (statut) => this.prendreSauvegarde(statut),
      (erreur: unknown) => this.services.journaliser('Lecture de la sauvegarde automatique impossible :', erreur),
    );
  }

  private annulerCopieDossier(): void {
    if (this.copieEnAttente !== null) clearTimeout(this.copieEnAttente);
    this.copieEnAttente = null;
  }

  /**
   * The record file is taken now, as the change left it, and written into
   * the folder once two seconds pass without another change.
   */
  private planifierCopieDossier(): void {
    if (this.ferme || this.etat.sauvegarde !== 'ready') return;
    this.annulerCopieDossier();
    const champs = this.session.dossier();
    const { firstName, lastName } = this.identiteDossier(champs);
    const texte = this.texteFichier(this.services.maintenant(), champs);
    this.copieEnAttente = setTimeout(() => {
      this.copieEnAttente = null;
      void this.copierDossier({ id: this.dossier.id, firstName, lastName }, texte);
    }, DELAI_COPIE_DOSSIER_MS);
  }

  private async copierDossier(identite: { id: string; firstName: string; lastName: string }, texte: string) {
    let contenu: string;
    try {
      contenu = await this.services.sauvegarde.chiffrer(texte);
    } catch (erreur) {
      // The vault locked meanwhile: nothing leaves in clear.
      this.services.journaliser('Sauvegarde automatique impossible :', erreur);
      this.lireSauvegarde();
      return;
    }
    // A folder gone or a permission withdrawn shows in the chip as the status read again.
    if (!(await this.services.sauvegarde.ecrire(identite, contenu))) this.lireSauvegarde();
  }

  /** The chip's action while paused: the browser asks the user again. */
  readonly reautoriserSauvegarde = (): void => {
    this.services.sauvegarde.reautoriser().then(
      (statut) => this.prendreSauvegarde(statut),
      (erreur: unknown) =>
        this.services.journaliser('Réautorisation de la sauvegarde automatique impossible :', erreur),
    );
  };

  /** Whether the chip reminds the user to export: more than the patient alone, and no export for 14 days. */
  rappelExport(): boolean {
    const noeuds = this.vue().nodes.filter((n) => n.type !== 'household').length;
    return exportReminderOn(noeuds, this.etat.lastExportAt, this.services.maintenant(), JOURS_RAPPEL_EXPORT);
  }

  /** The record as stored: its identity follows the index patient, else stays its own. */
  private dossierCourant(): PatientRecord {
    const champs = this.session.dossier();
    const { lastExportAt } = this.etat;
    return {
      ...this.dossier,
      ...(lastExportAt !== null ? { lastExportAt } : {}),
      firstName: champs.firstName ?? this.dossier.firstName,
      lastName: champs.lastName ?? this.dossier.lastName,
      birthDate: champs.birthDate ?? this.dossier.birthDate,
      nodes: champs.nodes,
      edges: champs.edges,
      nextId: champs.nextId,
      structureSignature: champs.structureSignature,
    };
  }

  // ---- Record files ----------------------------------------------------------------

  /** The real identity of the record: its index patient's, else the record's own (never anonymised). */
  identiteDossier(champs: ChampsDossier = this.session.dossier()): {
    firstName: string;
    lastName: string;
    birthDate: string;
  } {
    return {
      firstName: champs.firstName ?? this.dossier.firstName ?? '',
      lastName: champs.lastName ?? this.dossier.lastName ?? '',
      birthDate: champs.birthDate ?? this.dossier.birthDate ?? '',
    };
  }

  /** The record file of the genogram as it is now, stamped `maintenant`. */
  private texteFichier(maintenant: number, champs: ChampsDossier = this.session.dossier()): string {
    return moteur.buildRecordFile(
      this.dossier.id,
      this.identiteDossier(champs),
      documentDe(champs),
      new Date(maintenant).toISOString(),
    );
  }

  private enregistrerFichier(texte: string, nom: string): Promise<boolean> {
    return enregistrerFichierDossier(texte, nom, {
      enregistrer: (fichier) => this.services.enregistrerFichier(fichier),
      informer: (t) => this.services.informer(t),
      journaliser: (m, d) => this.services.journaliser(m, d),
    });
  }

  private async exporter(): Promise<boolean> {
    const maintenant = this.services.maintenant();
    const ecrit = await this.enregistrerFichier(this.texteFichier(maintenant), nomSauvegarde(new Date(maintenant)));
    if (!ecrit || this.ferme) return ecrit;
    this.modifier({ lastExportAt: new Date(maintenant).toISOString() });
    this.enregistrer();
    await this.ecritures.terminees();
    return true;
  }

  /** Asks the password prompt, one prompt at a time. */
  private demanderMotDePasse(message: string): Promise<string | null> {
    const tour = this.fileMotsDePasse.then(
      () =>
        new Promise<string | null>((resolve) => {
          if (this.ferme) {
            resolve(null);
            return;
          }
          this.reponseMotDePasse = resolve;
          this.modifier({ motDePasse: message });
        }),
    );
    this.fileMotsDePasse = tour.catch(() => undefined);
    return tour;
  }

  private repondreMotDePasse(reponse: string | null): void {
    const resoudre = this.reponseMotDePasse;
    this.reponseMotDePasse = null;
    if (this.etat.motDePasse !== null) this.modifier({ motDePasse: null });
    resoudre?.(reponse);
  }

  private async importerFichier(fichier: File): Promise<void> {
    if (this.ferme) return;
    const document = await lireImport(
      fichier,
      () => {
        const { nodes, edges } = this.vue();
        return { personnes: nodes.filter((n) => n.type === 'genogram').length, liens: edges.length };
      },
      {
        confirmer: (t) => this.services.confirmer(t),
        informer: (t) => this.services.informer(t),
        motDePasse: (message) => this.demanderMotDePasse(message),
        journaliser: (m, d) => this.services.journaliser(m, d),
      },
    );
    if (document === null || this.ferme) return;
    try {
      this.session.commande({ type: 'replaceDocument', document }, this.services.maintenant());
    } catch (erreur) {
      this.services.journaliser('Import impossible :', erreur);
      await this.services.informer(traduire('imports.pasUnGenogramme'));
      return;
    }
    // The ids of the former genogram mean nothing in the new one.
    this.modifier({
      personne: null,
      lien: null,
      foyer: null,
      renommage: null,
      ficheOuverte: false,
      liaison: null,
      replies: new Set(),
    });
    this.apresChangement();
  }

  private async dupliquer(identite: RecordIdentity): Promise<string> {
    const copie = await this.services.dupliquer(documentDe(this.session.dossier()), identite);
    this.modifier({ duplicationOuverte: false });
    return copie.id;
  }

  /**
   * Sibship connectors between half-siblings. When old sibling bonds are to
   * go, a copy of the record as it is and a trace of the change are written
   * first; without that copy nothing changes.
   */
  private async relierDemiFratries(): Promise<void> {
    if (this.ferme) return;
    const plan = this.session.demiFratries();
    if (plan.newEdges.length === 0) {
      await this.services.informer(traduire('canevas.info.aucuneDemiFratrie'));
      return;
    }
    if (plan.retirees.length > 0) {
      const maintenant = this.services.maintenant();
      const moment = new Date(maintenant);
      const copie = await this.enregistrerFichier(this.texteFichier(maintenant), nomCopieSecurite(moment));
      if (!copie || this.ferme) return;
      try {
        await this.services.ecrireReglage(REGLAGE_MIGRATION_FRATRIE, {
          date: moment.toISOString(),
          patientId: this.dossier.id,
          retires: plan.retirees.length,
          conserves: plan.conservees.length,
          conservees: plan.conservees,
        });
      } catch (erreur) {
        this.services.journaliser('Erreur de sauvegarde IndexedDB :', erreur);
        return;
      }
    }
    const resultat = this.executer({ type: 'linkHalfSiblings' });
    if (!resultat || resultat.retirees.length === 0) return;
    const lignes = [
      traduire('app.migration.remplaces', { retires: resultat.retirees.length, nouveaux: resultat.newEdges.length }),
      traduire('app.migration.sauvegarde'),
    ];
    if (resultat.conservees.length > 0) {
      lignes.push(traduire('app.migration.conserves', { n: resultat.conservees.length }));
    }
    await this.services.informer(lignes.join('\n\n'));
  }

  // ---- Canvas events ---------------------------------------------------------------

  /** Moves, selection flags and measured sizes, stored at once (a removal is its own undo step). */
  readonly surChangementsNoeuds = (changements: ChangementNoeud[]): void => {
    // Under an anonymity mode the canvas measures persons drawn with codes or
    // initials: the record keeps the size it holds, measured with the names
    // (a switch of the mode would otherwise write the record and redraw the
    // view twice over); a person never measured takes the size shown.
    const retenus =
      this.etat.anonymat === 'aucun'
        ? changements
        : changements.filter((c) => c.type !== 'dimensions' || typeof this.noeud(c.id)?.height !== 'number');
    if (retenus.length > 0) this.executer({ type: 'canvasChanges', nodes: retenus });
  };

  readonly surChangementsLiens = (changements: ChangementLien[]): void => {
    this.executer({ type: 'canvasChanges', edges: changements });
  };

  /** A whole drag is one undo step. */
  readonly surDebutGlisser = (): void => {
    this.executer({ type: 'dragStart' });
  };

  readonly surClicNoeud = (id: string): void => {
    const noeud = this.noeud(id);
    if (!noeud || noeud.type === 'household') return;
    if (this.etat.liaison && noeud.type === 'genogram') {
      this.relier(id);
      return;
    }
    if (noeud.type === 'genogram') {
      this.modifier({ personne: id, lien: null, foyer: null, renommage: null });
    } else {
      // A union point stands for its couple line.
      const demis = this.vue().edges.filter((lien) => lien.target === id && estDemiCouple(lien));
      const ligne = demis.find((lien) => lien.targetHandle === 'union-right') ?? demis[0];
      this.modifier({ personne: null, foyer: null, lien: ligne?.id ?? null });
    }
  };

  readonly surDoubleClicNoeud = (id: string): void => {
    // While linking, the clicks a double click is made of already chose the second person.
    if (this.etat.liaison || !estPersonne(this.noeud(id))) return;
    this.modifier({
      personne: id,
      lien: null,
      foyer: null,
      renommage: null,
      ficheOuverte: true,
      analyseOuverte: false,
      analyseCle: null,
      calquesOuverts: false,
    });
  };

  readonly surClicLien = (id: string): void => {
    this.modifier({ lien: id, personne: null, foyer: null, renommage: null, ficheOuverte: false });
  };

  readonly surClicFond = (): void => {
    this.modifier({ liaison: null, personne: null, lien: null, foyer: null, renommage: null, ficheOuverte: false });
  };

  /** A household frame's name was chosen (as drawn: under a mode, the anonymised label). */
  readonly choisirFoyer = (affiche: string): void => {
    const foyers = this.vue().foyers;
    const label = Object.hasOwn(foyers, affiche) ? foyers[affiche]! : affiche;
    this.foyerALaSelection = label;
    this.modifier({ foyer: label, personne: null, lien: null, renommage: null, ficheOuverte: false });
  };

  readonly validerPrenom = (texte: string): void => {
    const personne = this.etat.renommage;
    if (personne === null) return;
    this.executer({ type: 'renameInline', personId: personne, text: texte });
    this.modifier({ renommage: null });
  };

  /** The first name the inline field starts from: as stored, whatever the canvas draws under a mode. */
  readonly prenomEnregistre = (personId: string): string => {
    const noeud = this.vueReelle().nodes.find((n) => n.id === personId);
    return estPersonne(noeud) ? (noeud.data.metadata.identity.firstName ?? '') : '';
  };

  readonly annulerPrenom = (): void => {
    this.modifier({ renommage: null });
  };

  readonly terminerLiaison = (): void => {
    if (this.etat.liaison) this.modifier({ liaison: null });
  };

  // ---- Linking mode ----------------------------------------------------------------------

  private relier(autre: string): void {
    const liaison = this.etat.liaison;
    if (!liaison) return;
    const depart = liaison.depart;
    if (depart === null || !estPersonne(this.noeud(depart)) || depart === autre) {
      this.modifier({ liaison: { ...liaison, message: traduire('lien.garde.autreQueDepart') } });
      return;
    }
    const { demande } = liaison;
    const document = { nodes: this.vue().nodes.filter((noeud) => noeud.type !== 'household'), edges: this.vue().edges };
    const motif =
      demande.kind === 'union'
        ? gardes.checkCouple(document, depart, autre)
        : gardes.checkBond(document, depart, autre);
    if (motif) {
      this.modifier({ liaison: { ...liaison, message: motif.texte } });
      return;
    }
    this.modifier({ liaison: null });
    if (demande.kind === 'union') {
      this.executer({ type: 'createCouple', firstId: depart, secondId: autre });
    } else {
      this.executer({
        type: 'createBond',
        firstId: depart,
        secondId: autre,
        emotionalType: demande.value ?? 'normale',
        structuralType: 'normal',
        ...(demande.direction ? { direction: demande.direction } : {}),
      });
    }
  }

  // ---- Deleting -----------------------------------------------------------------------------

  private async supprimerPersonne(): Promise<void> {
    const personne = this.personneSelectionnee();
    if (!personne) return;
    const n = this.session.liensPersonne(personne.id);
    const { firstName = '', lastName = '' } = personne.data.metadata.identity;
    // Under an anonymity mode the question must not name anyone, not even by initials.
    const nom =
      (this.etat.anonymat === 'aucun' ? `${firstName} ${lastName}`.trim() : '') ||
      traduire('canevas.supprimer.cettePersonne');
    const question =
      n > 0
        ? traduire('canevas.supprimer.confirmeAvecLiens', { nom, n })
        : traduire('canevas.supprimer.confirme', { nom });
    if (!(await this.services.confirmer(question))) return;
    if (this.executer({ type: 'deletePerson', personId: personne.id })) {
      const partiel: Partial<EtatEditeur> = { renommage: null, ficheOuverte: false };
      // The answer may come after another person was chosen: that one stays.
      if (this.etat.personne === personne.id) partiel.personne = null;
      this.modifier(partiel);
    }
  }

  private async supprimerLien(): Promise<void> {
    const lien = this.etat.lien;
    if (lien === null || !this.vue().edges.some((e) => e.id === lien)) return;
    const n = this.session.cascadeLien(lien);
    const question =
      n > 0 ? traduire('canevas.supprimerLien.confirmeAvecCascade', { n }) : traduire('canevas.supprimerLien.confirme');
    if (!(await this.services.confirmer(question))) return;
    if (this.executer({ type: 'deleteLine', edgeId: lien }) && this.etat.lien === lien) {
      this.modifier({ lien: null });
    }
  }

  // ---- Operations offered to the controls ----------------------------------------------------

  /** Runs `faire` on the selected person, when there is one. */
  private surPersonne(faire: (id: string) => void): void {
    const personne = this.personneSelectionnee();
    if (personne) faire(personne.id);
  }

  private surLien(faire: (id: string) => void): void {
    const lien = this.etat.lien;
    if (lien !== null) faire(lien);
  }

  private champLien(field: ChampLien) {
    return (value: string) => this.surLien((edgeId) => this.executer({ type: 'updateLine', edgeId, field, value }));
  }

  private ajouterParent(kind: Parameters<OperationsEditeur['halo']['onQuickAdd']>[0], fields: ChampsNouvellePersonne) {
    const personne = this.personneSelectionnee();
    if (!personne) return null;
    return this.executer({ type: 'addRelative', personId: personne.id, relativeType: kind, fields });
  }

  private creerOperations(): OperationsEditeur {
    return {
      halo: {
        onQuickAdd: (kind, fields) => {
          const resultat = this.ajouterParent(kind, fields);
          if (resultat) {
            const nouvelle = resultat.newPersonId;
            this.modifier({ personne: nouvelle, lien: null, foyer: null, renommage: nouvelle });
            // A new parent lands above the person, possibly above the window: its name is typed at once.
            this.montrer?.(nouvelle);
          }
        },
        onOpenInspector: () =>
          this.modifier({ ficheOuverte: true, analyseOuverte: false, analyseCle: null, calquesOuverts: false }),
        onRename: () => this.surPersonne((id) => this.modifier({ renommage: id })),
        onCycleGender: (gender) =>
          this.surPersonne((personId) =>
            this.executer({ type: 'updatePerson', personId, group: 'identity', field: 'gender', value: gender }),
          ),
        onTogglePin: () => {
          const personne = this.personneSelectionnee();
          if (!personne) return;
          const value = personne.data.metadata.pinned !== true;
          this.executer({ type: 'updatePerson', personId: personne.id, group: 'pinned', value });
        },
        onDeletePerson: () => this.supprimerPersonne(),
        onStartLink: (demande: DemandeLien) =>
          this.modifier({ liaison: { demande, message: null, depart: this.personneSelectionnee()?.id ?? null } }),
      },

      ficheMembre: {
        onClose: () => this.modifier({ ficheOuverte: false }),
        onUpdateMetadata: (group, field, value) =>
          this.surPersonne((personId) => {
            if (group !== 'identity' && !GROUPES_METADONNEES.has(group)) return;
            const miseAJour = { group, field, value } as MiseAJourPersonne;
            this.executer({ type: 'updatePerson', personId, ...miseAJour });
          }),
        onUpdateTimelineEvent: (index, field, value) =>
          this.surPersonne((personId) => this.executer({ type: 'updatePersonEvent', personId, index, field, value })),
        onDeleteTimelineEvent: (index) =>
          this.surPersonne((personId) => this.executer({ type: 'deletePersonEvent', personId, index })),
        onAddTimelineEvent: () => this.surPersonne((personId) => this.executer({ type: 'addPersonEvent', personId })),
        onSetAsPatient: (value) =>
          this.surPersonne((personId) => this.executer({ type: 'setPatient', personId, value })),
        onAddRelation: (kind, fields) => {
          this.ajouterParent(kind, fields);
        },
        onAddTransversalRelation: (otherId, emotionalType, structuralType) =>
          this.surPersonne((firstId) =>
            this.executer({ type: 'createBond', firstId, secondId: otherId, emotionalType, structuralType }),
          ),
        onAddFiliation: (parentId, childId, options = {}) => {
          this.executer({
            type: 'attachChild',
            parentId,
            childId,
            ...(options.unionId !== undefined ? { unionId: options.unionId } : {}),
          });
        },
        onLinkAsCouple: (otherId) =>
          this.surPersonne((firstId) => this.executer({ type: 'createCouple', firstId, secondId: otherId })),
        onDelete: () => this.supprimerPersonne(),
      },

      ficheLien: {
        onUpdateStructuralType: this.champLien('structuralType'),
        onUpdateFiliationKind: this.champLien('filiationKind'),
        onUpdateEmotionalType: this.champLien('emotionalType'),
        onUpdateDirection: this.champLien('direction'),
        onUpdateConsanguinity: this.champLien('consanguinity'),
        onUpdateEventLabel: this.champLien('eventLabel'),
        onUpdateClinicalNotes: this.champLien('clinicalNotes'),
        onUpdateDateCouple: (field: ChampDateCouple, value: string) => {
          if (CHAMPS_DATE_COUPLE.has(field)) this.champLien(field)(value);
        },
        onUpdateTimelineEvent: (index, field, value) =>
          this.surLien((edgeId) => this.executer({ type: 'updateLineEvent', edgeId, index, field, value })),
        onDeleteTimelineEvent: (index) =>
          this.surLien((edgeId) => this.executer({ type: 'deleteLineEvent', edgeId, index })),
        onAddTimelineEvent: () => this.surLien((edgeId) => this.executer({ type: 'addLineEvent', edgeId })),
        onDelete: () => this.supprimerLien(),
      },

      foyer: {
        onRename: (newLabel) => {
          const label = this.etat.foyer;
          if (label === null) return;
          const resultat = this.executer({
            type: 'renameHousehold',
            label,
            newLabel,
            keyLabel: this.foyerALaSelection ?? label,
          });
          if (resultat) this.modifier({ foyer: resultat.selectedHousehold });
        },
        onRemoveMember: (personId) => {
          this.executer({ type: 'removeHouseholdMember', personId });
        },
        onDissolve: () => {
          const label = this.etat.foyer;
          if (label === null) return;
          if (this.executer({ type: 'dissolveHousehold', label })) this.modifier({ foyer: null });
        },
        onClose: () => this.modifier({ foyer: null }),
      },

      analyse: {
        basculer: () => this.basculerAnalyse(),
        fermer: () => {
          if (this.etat.analyseOuverte) this.modifier({ analyseOuverte: false, analyseCle: null });
        },
        choisir: (cle) => this.modifier({ analyseCle: this.etat.analyseCle === cle ? null : cle }),
      },

      recherche: {
        onSelect: (personId) => {
          const personne = this.noeud(personId);
          if (!estPersonne(personne)) return;
          this.modifier({ personne: personId, lien: null, foyer: null });
          const largeur = typeof personne.width === 'number' ? personne.width : LARGEUR_NON_MESUREE;
          const hauteur = typeof personne.height === 'number' ? personne.height : HAUTEUR_NON_MESUREE;
          this.centrer?.(
            personne.position.x + largeur / 2,
            personne.position.y + hauteur / 2,
            ZOOM_CENTRAGE,
            DUREE_CENTRAGE_MS,
          );
        },
      },

      calques: {
        basculer: (attacheId) => this.basculerBranche(attacheId),
        toutDeplier: () => this.modifier({ replies: new Set() }),
        fermer: () => this.modifier({ calquesOuverts: false }),
      },

      historique: {
        annuler: () => {
          this.executer({ type: 'undo' });
        },
        retablir: () => {
          this.executer({ type: 'redo' });
        },
      },

      actions: {
        reorganiser: () => {
          this.executer({ type: 'reorganise' });
        },
        basculerAnalyse: () => this.basculerAnalyse(),
        basculerCalques: () =>
          this.modifier({
            calquesOuverts: !this.etat.calquesOuverts,
            ficheOuverte: false,
            analyseOuverte: false,
            analyseCle: null,
          }),
        basculerEvenements: () => this.modifier({ evenements: !this.etat.evenements }),
        exporter: () => this.exporter(),
        ouvrirDuplication: () => this.modifier({ duplicationOuverte: true }),
        fermerDuplication: () => this.modifier({ duplicationOuverte: false }),
        dupliquer: (identite) => this.dupliquer(identite),
        importerFichier: (fichier) => this.importerFichier(fichier),
        relierDemiFratries: () => this.relierDemiFratries(),
        repondreMotDePasse: (reponse) => this.repondreMotDePasse(reponse),
        choisirAnonymat: (mode: ModeAnonymat) => {
          if (mode !== this.etat.anonymat) this.modifier({ anonymat: mode });
        },
        exporterImage: () => this.exporterImage(),
        ouvrirApercu: () => this.modifier({ apercuOuvert: true }),
        fermerApercu: () => this.modifier({ apercuOuvert: false }),
        ouvrirEvenements: () => this.modifier({ recapOuvert: true }),
        fermerEvenements: () => this.modifier({ recapOuvert: false }),
      },
    };
  }
}
