// A record file chosen to replace the open genogram: every check, question
// and message before the replacement. The engine reads and checks the file
// (checksum, limits, version, normalisation); the vault opens an encrypted
// one. Nothing here changes the open record: the caller replaces it with the
// document answered, once every question has been answered yes.
import { moteur, type GenogramDocument } from '../../../engine';
import { decryptImport, isEncryptedFile } from '../../../storage/vault';
import { traduire } from '../../messages';

/** The largest file taken, in bytes (8 MiB). */
export const TAILLE_MAX_IMPORT = 8_388_608;
const OCTETS_PAR_MO = 1_048_576;

export interface QuestionsImport {
  confirmer(texte: string): Promise<boolean>;
  informer(texte: string): Promise<void>;
  /** The password of an encrypted file; null when the user declines. */
  motDePasse(message: string): Promise<string | null>;
  journaliser(message: string, detail: unknown): void;
}

/** What the open genogram holds: replacing more than its lone index patient asks first. */
export interface ContenuOuvert {
  personnes: number;
  liens: number;
}

export type DocumentImporte = GenogramDocument & { structureSignature?: string };

/** The refusal of a file too large, before a byte of it is read. */
export function messageTropVolumineux(octets: number): string {
  return traduire('imports.tropVolumineux', {
    taille: Math.round(octets / OCTETS_PAR_MO),
    max: TAILLE_MAX_IMPORT / OCTETS_PAR_MO,
  });
}

/**
 * Reads `fichier` and asks what has to be asked. Answers the document to put
 * in place of the open one, or null when the import stops (refused, declined
 * or unreadable: the user has been told, except of a declined question).
 */
export async function lireImport(
  fichier: Blob,
  ouvert: () => ContenuOuvert,
  questions: QuestionsImport,
): Promise<DocumentImporte | null> {
  if (fichier.size > TAILLE_MAX_IMPORT) {
    await questions.informer(messageTropVolumineux(fichier.size));
    return null;
  }
  try {
    let texte = await fichier.text();
    const brut: unknown = JSON.parse(texte);
    if (isEncryptedFile(brut)) {
      const clair = await decryptImport(brut as Record<string, unknown>, () =>
        questions.motDePasse(traduire('imports.motDePasse')),
      );
      // Written again as it was parsed: the same key order and texts, so the same checksum.
      texte = JSON.stringify(clair);
    }
    const lecture = moteur.lireFichierDossier(texte, 1);
    if (lecture.etat === 'volumineux') {
      await questions.informer(messageTropVolumineux(new TextEncoder().encode(texte).length));
      return null;
    }
    if (lecture.etat === 'illisible') throw new Error('record file is not JSON');
    if (lecture.checksum === 'mismatch' && !(await questions.confirmer(traduire('imports.sommeFausse')))) {
      return null;
    }
    if (lecture.etat === 'refuse' || lecture.document === null) {
      const motif = lecture.motif?.texte ?? traduire('imports.invalide');
      await questions.informer(traduire('imports.echec', { motif }));
      return null;
    }
    if (lecture.avertissement) await questions.informer(lecture.avertissement.texte);
    const { personnes, liens } = ouvert();
    if (
      (personnes > 1 || liens > 0) &&
      !(await questions.confirmer(traduire('imports.remplaceTout', { n: personnes })))
    ) {
      return null;
    }
    return lecture.document;
  } catch (erreur) {
    questions.journaliser('Import impossible :', erreur);
    await questions.informer(traduire('imports.pasUnGenogramme'));
    return null;
  }
}
