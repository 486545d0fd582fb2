// Writing the open record back to the store after every change.
//
// A write seals the record (an asynchronous encryption) before it reaches the
// database, so two writes started together may reach it in either order, and
// an older state could then overwrite a newer one. Writes are therefore made
// one after the other: a change that comes while a write runs is written as
// soon as it ends, and the record is read only then, so a burst of changes
// (a drag, fast typing) gives one write of its latest state rather than a
// queue of outdated ones. The store always ends up holding the last state.
//
// Reading and sealing a whole genogram costs more than drawing one change,
// so a write starts once the change is on screen: two frames, as the canvas
// shows a new person only in the frame after the one that measured it, and
// then when the browser has a moment to spare.

// A hidden window paints no frame: the write then starts at once. A window
// hidden after the change stops its frames too, hence the safety delay; it is
// long, so that a slow frame on a large genogram is not overtaken by the write.
const ATTENTE_MAX_MS = 1000;
// How long the write may wait for a quiet moment once the change is painted.
const ATTENTE_CALME_MS = 200;

type RappelCalme = (suite: () => void, options: { timeout: number }) => number;

/** Runs `suite` once the change is painted and the browser is idle, or after ATTENTE_MAX_MS at the latest. */
export function apresPeinture(suite: () => void): void {
  let fait = false;
  const une = () => {
    if (fait) return;
    fait = true;
    suite();
  };
  const visible = typeof document === 'undefined' || document.visibilityState !== 'hidden';
  if (!visible || typeof requestAnimationFrame !== 'function') {
    setTimeout(une, 0);
    return;
  }
  const auCalme = (globalThis as { requestIdleCallback?: RappelCalme }).requestIdleCallback;
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      if (auCalme) auCalme(une, { timeout: ATTENTE_CALME_MS });
      else setTimeout(une, 0);
    }),
  );
  setTimeout(une, ATTENTE_MAX_MS);
}

// Queues holding a write not yet ended, so that a window about to close can
// finish them first.
const filesNonVides = new Set<FileEcritures<unknown>>();

/** Starts every pending write at once and resolves once all have ended, written or failed. */
export function terminerLesEcritures(): Promise<void> {
  const files = [...filesNonVides];
  for (const file of files) file.presser();
  return Promise.all(files.map((file) => file.terminees())).then(() => undefined);
}

export class FileEcritures<T> {
  private enCours = false;
  private planifiee = false;
  // Counts the delays asked for: a delay overtaken by `presser` must not start a later write.
  private delais = 0;
  private demande: (() => T) | null = null;
  private enAttente: Array<() => void> = [];

  /**
   * @param ecrire  writes one value; a rejection goes to `signaler`
   * @param signaler  told of a failed write (the next change writes everything again)
   * @param differer  runs the next write later, outside the change that asked for it
   */
  constructor(
    private readonly ecrire: (valeur: T) => Promise<unknown>,
    private readonly signaler: (erreur: unknown) => void,
    private readonly differer: (suite: () => void) => void = apresPeinture,
  ) {}

  /** Asks for a write of what `lire` gives when the write starts. */
  demander(lire: () => T): void {
    this.demande = lire;
    filesNonVides.add(this as FileEcritures<unknown>);
    if (this.enCours || this.planifiee) return;
    this.planifiee = true;
    const delai = ++this.delais;
    this.differer(() => {
      if (delai !== this.delais || !this.planifiee) return;
      this.planifiee = false;
      this.suivante();
    });
  }

  /** Starts a write that waits for a painted frame or a quiet moment now. */
  presser(): void {
    if (!this.planifiee) return;
    this.planifiee = false;
    this.delais += 1;
    this.suivante();
  }

  /**
   * Reads a pending value now, for a source about to disappear (the editor
   * closing); the write itself still happens in turn.
   */
  figer(): void {
    if (!this.demande) return;
    try {
      const valeur = this.demande();
      this.demande = () => valeur;
    } catch (erreur) {
      this.demande = null;
      this.signaler(erreur);
    }
  }

  /** Resolves once every write asked for so far has ended, written or failed. */
  terminees(): Promise<void> {
    if (!this.enCours && !this.planifiee && !this.demande) return Promise.resolve();
    return new Promise((resoudre) => this.enAttente.push(resoudre));
  }

  private suivante(): void {
    const lire = this.demande;
    if (this.enCours) return;
    if (!lire) {
      if (this.planifiee) return;
      filesNonVides.delete(this as FileEcritures<unknown>);
      for (const resoudre of this.enAttente.splice(0)) resoudre();
      return;
    }
    this.demande = null;
    let valeur: T;
    try {
      valeur = lire();
    } catch (erreur) {
      this.signaler(erreur);
      this.suivante();
      return;
    }
    this.enCours = true;
    let ecriture: Promise<unknown>;
    try {
      ecriture = this.ecrire(valeur);
    } catch (erreur) {
      ecriture = Promise.reject(erreur);
    }
    ecriture
      .catch((erreur: unknown) => this.signaler(erreur))
      .finally(() => {
        this.enCours = false;
        this.suivante();
      });
  }
}
