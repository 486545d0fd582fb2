// What the updates section says at each step of a check or an installation.
import { traduire } from '../messages';

export type UpdateStep = 'verification' | 'aucune' | 'disponible' | 'telechargement' | 'installee' | 'erreur';

export function updateStepText(step: string, detail: string): string {
  switch (step) {
    case 'verification':
      return traduire('maj.verification');
    case 'aucune':
      return traduire('maj.aucune');
    case 'disponible':
      return traduire('maj.disponible', { detail });
    case 'telechargement':
      return traduire('maj.telechargement');
    case 'installee':
      return traduire('maj.installee', { detail });
    case 'erreur':
      return traduire('maj.erreur', { detail });
    default:
      return '';
  }
}

// The shell fails with a catalogue key, optionally followed by one space and a
// detail (libcurl's text, an HTTP status, the system's text).
const UPDATER_ERROR = /^(maj\.err\.[A-Za-z]+)(?: ([\s\S]*))?$/;

/**
 * The sentence for an updater failure in the current language; any other
 * message (a bridge failure, a malformed answer) is shown as it is.
 */
export function updateErrorText(message: string): string {
  const match = UPDATER_ERROR.exec(message);
  if (!match) return message;
  const [, key, detail] = match;
  const text = traduire(key!, { detail: detail ?? '' });
  // A key this front end does not know yet: the raw message says more than the key alone.
  if (text === key) return message;
  // Texts put their detail in brackets: without one, the empty brackets go.
  return text.replace(/ \(\)/g, '');
}
