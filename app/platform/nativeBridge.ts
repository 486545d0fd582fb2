// Typed calls to the desktop shell's native commands. The shell defines the
// bridge object before any page script runs; every call answers through a
// promise that rejects with the shell's error text.
/** Name under which the shell exposes its bridge object in the page. */
export const BRIDGE_NAME = '__ziridarivoNatif';

interface BridgeObject {
  invoke(commande: string, args: Record<string, unknown>): Promise<unknown>;
}

function bridge(): BridgeObject {
  const candidate = (window as unknown as Record<string, unknown>)[BRIDGE_NAME] as Partial<BridgeObject> | undefined;
  if (typeof candidate?.invoke !== 'function') {
    throw new Error('Native bridge unavailable: this page is not running in the desktop shell.');
  }
  return candidate as BridgeObject;
}

export async function invoke(commande: string, args: Record<string, unknown>): Promise<unknown> {
  try {
    return await bridge().invoke(commande, args);
  } catch (error) {
    // Callers show and journal `message`: make sure there is one.
    throw error instanceof Error ? error : new Error(String(error));
  }
}

export function expect<T>(commande: string, answer: unknown, isType: (value: unknown) => value is T): T {
  if (!isType(answer))
    throw new Error(`Unexpected answer of the native command ${commande}: ${JSON.stringify(answer)}`);
  return answer;
}

const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
const isText = (value: unknown): value is string => typeof value === 'string';
const isTextOrNone = (value: unknown): value is string | null => value === null || typeof value === 'string';
export const isNone = (value: unknown): value is null => value === null || value === undefined;

export async function cheminExiste(chemin: string): Promise<boolean> {
  return expect('chemin_existe', await invoke('chemin_existe', { chemin }), isBoolean);
}

export async function ecrireFichierTexte(chemin: string, contenu: string): Promise<void> {
  expect('ecrire_fichier_texte', await invoke('ecrire_fichier_texte', { chemin, contenu }), isNone);
}

// JSON carries text only: bytes travel as base64, in slices so that a large
// picture does not overflow the argument list of `fromCharCode`.
function base64(octets: Uint8Array): string {
  const SLICE = 0x8000;
  let binaire = '';
  for (let debut = 0; debut < octets.length; debut += SLICE) {
    binaire += String.fromCharCode(...octets.subarray(debut, debut + SLICE));
  }
  return btoa(binaire);
}

export async function ecrireFichierOctets(chemin: string, octets: Uint8Array): Promise<void> {
  expect('ecrire_fichier_octets', await invoke('ecrire_fichier_octets', { chemin, contenu: base64(octets) }), isNone);
}

export async function joindreChemin(dossier: string, nom: string): Promise<string> {
  return expect('joindre_chemin', await invoke('joindre_chemin', { dossier, nom }), isText);
}

export async function dialogueDossier(): Promise<string | null> {
  return expect('dialogue_dossier', await invoke('dialogue_dossier', {}), isTextOrNone);
}

export async function dialogueEnregistrer(nomParDefaut: string, filtre: string): Promise<string | null> {
  return expect('dialogue_enregistrer', await invoke('dialogue_enregistrer', { nomParDefaut, filtre }), isTextOrNone);
}

export async function dialogueMessage(texte: string): Promise<void> {
  expect('dialogue_message', await invoke('dialogue_message', { texte }), isNone);
}

export async function dialogueConfirmation(texte: string): Promise<boolean> {
  return expect('dialogue_confirmation', await invoke('dialogue_confirmation', { texte }), isBoolean);
}

export async function imprimer(): Promise<void> {
  expect('imprimer', await invoke('imprimer', {}), isNone);
}
