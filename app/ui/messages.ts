// The interface language: chosen once at start-up, changed only by
// setLanguage, mirrored into the engine which holds the catalogues.
import { initEngine, moteur, traduireMessage, type LangueCatalogue } from '../engine';
import { readStorage, writeStorage } from '../platform/webStorage';

export type Langue = LangueCatalogue;

export const LANGUE_STOCKEE = 'genogramme-langue';

/** The languages offered in menus; the pseudo-locale is reached only through the stored setting. */
export const LANGUES_OFFERTES: ReadonlyArray<{ cle: Langue; nom: string }> = [
  { cle: 'fr', nom: 'Français' },
  { cle: 'en', nom: 'English' },
];

const CATALOGUES: readonly Langue[] = ['fr', 'en', 'pseudo'];

function isCatalogue(value: unknown): value is Langue {
  return typeof value === 'string' && (CATALOGUES as readonly string[]).includes(value);
}

/** Stored setting first, then the browser language's first two letters, then French. */
export function chooseStartupLanguage(stored: string | null, browserLanguage: string | undefined): Langue {
  if (isCatalogue(stored)) return stored;
  const prefix = (browserLanguage ?? '').slice(0, 2).toLowerCase();
  return LANGUES_OFFERTES.some((l) => l.cle === prefix) ? (prefix as Langue) : 'fr';
}

function setLangAttribute(langue: Langue): void {
  if (typeof document !== 'undefined') document.documentElement.lang = langue;
}

let courante: Langue = chooseStartupLanguage(
  readStorage(LANGUE_STOCKEE),
  typeof navigator === 'undefined' ? undefined : navigator.language,
);
setLangAttribute(courante);

const abonnes = new Set<() => void>();

/** Loads the engine and hands it the language chosen at start-up. */
export async function startMessages(options?: Parameters<typeof initEngine>[0]): Promise<void> {
  await initEngine(options);
  moteur.setLanguage(courante);
}

export function currentLanguage(): Langue {
  return courante;
}

export function effectiveLocale(): 'fr' | 'en' {
  return courante === 'pseudo' ? 'fr' : courante;
}

export function setLanguage(cle: string): void {
  if (!isCatalogue(cle) || cle === courante) return;
  courante = cle;
  moteur.setLanguage(cle);
  writeStorage(LANGUE_STOCKEE, cle);
  setLangAttribute(cle);
  for (const abonne of [...abonnes]) abonne();
}

export function subscribeLanguage(abonne: () => void): () => void {
  abonnes.add(abonne);
  return () => {
    abonnes.delete(abonne);
  };
}

export function traduire(cle: string, parametres?: Record<string, unknown>): string {
  return traduireMessage(cle, parametres);
}

export function compareText(
  a: unknown,
  b: unknown,
  options?: { sensitivity?: 'base' | 'accent' | 'case' | 'variant'; numeric?: boolean },
): number {
  return moteur.compareText(a, b, options);
}
