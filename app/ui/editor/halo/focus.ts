// Where the keyboard enters the quick-add toolbar of a person.
import { toolbarButtons } from '../../canvas';

/** Marks the button the keyboard enters the toolbar by. */
export const ATTRIBUT_PREMIER = 'data-halo-premier';

/**
 * Moves the focus into the toolbar shown around `personId`: its first
 * button, the top pill when it is shown. False while the toolbar is not drawn.
 */
export function focaliserHalo(personId: string): boolean {
  const boutons = toolbarButtons(personId);
  const premier = boutons.find((b) => b.hasAttribute(ATTRIBUT_PREMIER)) ?? boutons[0];
  if (!premier) return false;
  premier.focus({ preventScroll: true });
  return true;
}
