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

interface Echeance {
  timeRemaining(): number;
}
type RappelRepos = (suite: (echeance: Echeance) => void) => number;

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

  const suivante = () => {
    if (annule) return;
    if (global.requestIdleCallback) {
      rappel = global.requestIdleCallback((echeance) => {
        rappel = null;
        if (annule) return;
        if (echeance.timeRemaining() < RESTE_MIN_MS) suivante();
        else if (etape()) suivante();
      });
    } else {
      minuterie = setTimeout(() => {
        minuterie = null;
        image = requestAnimationFrame(() => {
          image = null;
          minuterie = setTimeout(() => {
            minuterie = null;
            if (!annule && etape()) suivante();
          }, 0);
        });
      }, PAS_SANS_REPOS_MS);
    }
  };
  minuterie = setTimeout(() => {
    minuterie = null;
    suivante();
  }, delaiMs);

  return () => {
    annule = true;
    if (minuterie !== null) clearTimeout(minuterie);
    if (rappel !== null) global.cancelIdleCallback?.(rappel);
    if (image !== null) cancelAnimationFrame(image);
  };
}
