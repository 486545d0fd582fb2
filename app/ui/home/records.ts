// How a record appears in the home screen's list.
import { anonymat, moteur } from '../../engine';
import type { RecordIdentity } from '../../storage/recordStore';
import { traduire } from '../messages';

type Names = Pick<RecordIdentity, 'firstName' | 'lastName'>;

function firstCharacter(text: string): string {
  return [...text][0] ?? '';
}

/**
 * "Élise Marchand", or "É. M." in initials mode (the engine's anonymisation,
 * the same as the editor's); the unnamed text when both names are empty.
 */
export function recordDisplayName(entry: Names, initialsOnly: boolean): string {
  const shown = initialsOnly ? anonymat.anonymiseName(entry, 'initiales') : null;
  const name = shown ? `${shown.firstName} ${shown.lastName}` : `${entry.firstName} ${entry.lastName}`;
  return name.trim() === '' ? traduire('notation.sansNom') : name.trim();
}

/** The avatar's letter: from the first name, else the last name, else "?". */
export function avatarLetter(entry: Names): string {
  const source = entry.firstName !== '' ? entry.firstName : entry.lastName !== '' ? entry.lastName : '?';
  return firstCharacter(source.trim()).toUpperCase();
}

/** The user's calendar day as "YYYY-MM-DD". */
export function localToday(now: Date = new Date()): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

/** The age when the birth date allows it, else the date as typed, else the missing-date text. */
export function recordDetail(birthDate: string, today: string): string {
  let age: number | null = null;
  try {
    age = birthDate.trim() === '' ? null : moteur.ageInYears(birthDate, null, '', today);
  } catch (error) {
    console.error("Calcul de l'âge impossible :", error);
  }
  if (age !== null) return traduire('accueil.dossiers.age', { age });
  return birthDate !== '' ? birthDate : traduire('accueil.dossiers.sansDate');
}

/** Whether the birth date cannot be read as an approximate date (a warning only). */
export function isUnknownDateFormat(birthDate: string): boolean {
  if (birthDate.trim() === '') return false;
  try {
    return moteur.parseApproxDate(birthDate) === null;
  } catch {
    // Without the date reader there is nothing to warn about.
    return false;
  }
}
