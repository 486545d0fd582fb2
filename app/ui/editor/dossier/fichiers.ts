// Record files leaving the editor: their names, and how one is handed to the
// user (sealed by the vault when it is on, through the native save dialog in
// the desktop shell, a download elsewhere).
import type { FileToSave } from '../../../platform/download';
import { encryptExport } from '../../../storage/vault';
import { traduire } from '../../messages';
import { jourLocal, jourUtc } from '../views/memo';

const deux = (n: number) => String(n).padStart(2, '0');

/** `genogramme-YYYY-MM-DD.json`, the UTC calendar day: the same name wherever the machine is. */
export function nomSauvegarde(moment: Date): string {
  return `genogramme-${jourUtc(moment)}.json`;
}

/**
 * The copy taken before old sibling bonds are replaced, named after the
 * local day and minute, as the user will look for it in their folder.
 */
export function nomCopieSecurite(moment: Date): string {
  return `genogramme-avant-migration-fratrie-${jourLocal(moment)}-${deux(moment.getHours())}h${deux(moment.getMinutes())}.json`;
}

/** What saving a file needs from outside. */
export interface SortieFichiers {
  /** `saveFile`: true once written, false when the dialog was cancelled; rejects on a failed write. */
  enregistrer(fichier: FileToSave): Promise<boolean>;
  informer(texte: string): Promise<void>;
  journaliser(message: string, detail: unknown): void;
}

/**
 * Hands a record file's text to the user under `nom`. True when a file was
 * written; a cancelled dialog answers false and shows nothing, a failure
 * shows why and answers false.
 */
export async function enregistrerFichierDossier(texte: string, nom: string, sortie: SortieFichiers): Promise<boolean> {
  let contenu: string;
  try {
    contenu = await encryptExport(texte);
  } catch (erreur) {
    // A locked vault refuses to let a record out in clear.
    sortie.journaliser('Export refusé :', erreur);
    await sortie.informer(erreur instanceof Error ? erreur.message : String(erreur));
    return false;
  }
  try {
    return await sortie.enregistrer({
      name: nom,
      content: contenu,
      mimeType: 'application/json',
      filterName: traduire('natif.filtre'),
    });
  } catch (erreur) {
    sortie.journaliser('Enregistrement natif impossible :', erreur);
    await sortie.informer(traduire('canevas.err.enregistrement'));
    return false;
  }
}
