// An advisory score for a new password. Only the 8-character minimum and the
// confirmation are enforced; the score only tells the user how guessable it is.
import { MIN_PASSWORD_LENGTH } from '../../storage/vault';

export type StrengthLabel = '' | 'mdp.tropCourt' | 'mdp.faible' | 'mdp.moyen' | 'mdp.bon' | 'mdp.excellent';

export interface PasswordScore {
  score: 0 | 1 | 2 | 3 | 4;
  /** Catalogue key of the level; empty for an empty password. */
  label: StrengthLabel;
  percent: number;
}

const WEAK_PASSWORDS = new Set([
  'password',
  'motdepasse',
  'azertyuiop',
  'qwertyuiop',
  'qwerty123',
  '12345678',
  '123456789',
  '1234567890',
  '00000000',
  'abcdefgh',
  'iloveyou',
  'sunshine',
  'football',
  'chouchou',
  'bonjour1',
]);

// Four consecutive characters of any of these make a password weak.
const SEQUENCES = ['abcdefghijklmnopqrstuvwxyz', '01234567890', 'azertyuiop', 'qwertyuiop'];
const RUN = 4;

const LABELS: Record<1 | 2 | 3 | 4, StrengthLabel> = {
  1: 'mdp.faible',
  2: 'mdp.moyen',
  3: 'mdp.bon',
  4: 'mdp.excellent',
};

function containsSequence(lower: string): boolean {
  return SEQUENCES.some((sequence) => {
    for (let i = 0; i + RUN <= sequence.length; i += 1) {
      if (lower.includes(sequence.slice(i, i + RUN))) return true;
    }
    return false;
  });
}

function classCount(text: string): number {
  const classes = [/[a-z]/, /[A-Z]/, /[0-9]/, /[^a-zA-Z0-9]/];
  return classes.filter((pattern) => pattern.test(text)).length;
}

export function scorePassword(text: string): PasswordScore {
  if (text === '') return { score: 0, label: '', percent: 0 };
  if (text.length < MIN_PASSWORD_LENGTH) return { score: 0, label: 'mdp.tropCourt', percent: 12 };
  let score = 1;
  if (text.length >= 12) score += 1;
  if (text.length >= 16) score += 1;
  if (classCount(text) >= 3) score += 1;
  const lower = text.toLowerCase();
  const characters = [...text];
  const oneCharacter = characters.every((char) => char === characters[0]);
  if (oneCharacter || WEAK_PASSWORDS.has(lower) || containsSequence(lower)) score = 1;
  const bounded = Math.min(4, Math.max(1, score)) as 1 | 2 | 3 | 4;
  return { score: bounded, label: LABELS[bounded], percent: bounded * 25 };
}
