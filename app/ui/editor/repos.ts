// Work the user has not asked for yet, done in the browser's idle moments.
//
// Each step is one indivisible piece of work (an engine call cannot be cut),
// so a step runs only in an idle period long enough to hold it: while frames
// are being drawn, or input is being handled, the browser offers short
// periods or none, and the work waits. A keystroke that comes during a step
// waits for that step alone, never for the whole work.

// An idle period is at most 50 ms; a step asks for most of one.
const RESTE_MIN_MS = 40;
// Without idle callbacks (some web views), a step waits this long after the
// last, then for a frame to be painted, and runs just after it.
const PAS_SANS_REPOS_MS = 200;
// Chromium may offer no idle period for a long time on a page that is doing
// nothing (seen with an anonymity mode on): past this wait, a step runs just
// after a painted frame, as without idle callbacks.
const ATTENTE_REPOS_MAX_MS = 2000;

interface Echeance {
  timeRemaining(): number;
  readonly didTimeout: boolean;
}
type RappelRepos = (suite: (echeance: Echeance) => void, options: { timeout: number }) => number;

/**
 * After `delaiMs`, runs `etape` in idle periods, one call per period, for as
 * long as it answers true. Answers how to cancel what has not run yet.
 */
export function pendantLeRepos(delaiMs: number, etape: () => boolean): () => void {
  const global = globalThis as { requestIdleCallback?: RappelRepos; cancelIdleCallback?: (id: number) => void };
  let annule = false;
  let minuterie: ReturnType<typeof setTimeout> | null = null;
  let rappel: number | null = null;
  let image: number | null = null;

  const executer = () => {
    if (!annule && etape()) suivante(global.requestIdleCallback ? 0 : PAS_SANS_REPOS_MS);
  };
  // Each idle callback is asked for from a task of its own: one asked for
  // inside an idle callback waits for the next idle period, which a page
  // that draws nothing may not open for a long time.
  const suivante = (attenteMs: number) => {
    minuterie = setTimeout(() => {
      minuterie = null;
      if (annule) return;
      if (global.requestIdleCallback) {
        rappel = global.requestIdleCallback(
          (echeance) => {
            rappel = null;
            if (annule) return;
            if (echeance.didTimeout) apresImage();
            // Too short a period (a frame is due): the next one may be longer.
            else if (echeance.timeRemaining() < RESTE_MIN_MS) suivante(0);
            else executer();
          },
          { timeout: ATTENTE_REPOS_MAX_MS },
        );
      } else {
        apresImage();
      }
    }, attenteMs);
  };
  const apresImage = () => {
    image = requestAnimationFrame(() => {
      image = null;
      minuterie = setTimeout(() => {
        minuterie = null;
        executer();
      }, 0);
    });
  };
  suivante(delaiMs);

  return () => {
    annule = true;
    if (minuterie !== null) clearTimeout(minuterie);
    if (rappel !== null) global.cancelIdleCallback?.(rappel);
    if (image !== null) cancelAnimationFrame(image);
  };
}
