// Restoring a record from an exported file: always added as a new record,
// never replacing one. The engine checks the file; the vault opens it when
// it is encrypted.
import { moteur } from '../../engine';
import { isKeyedObject } from '../../guards';
import { createRecord, type PatientRecord } from '../../storage/recordStore';
import { decryptImport, isEncryptedFile } from '../../storage/vault';
import { traduire } from '../messages';

export type RestoreOutcome =
  | { kind: 'restored'; record: PatientRecord }
  /** The user declined to restore a file whose checksum does not match. */
  | { kind: 'cancelled' }
  /** The engine refused the file; `message` is the line to show. */
  | { kind: 'refused'; message: string }
  /** Not readable, not JSON, not decrypted, or not stored: `message` is the line to show. */
  | { kind: 'unreadable'; message: string };

export interface RestoreQuestions {
  /** Asks for the password of an encrypted file; null when the user declines. */
  askPassword: (message: string) => Promise<string | null>;
  /** A yes/no question. */
  confirm: (question: string) => Promise<boolean>;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

export async function restoreRecordFile(fileText: string, questions: RestoreQuestions): Promise<RestoreOutcome> {
  try {
    let file: unknown = JSON.parse(fileText);
    if (isEncryptedFile(file)) {
      file = await decryptImport(file as Record<string, unknown>, () =>
        questions.askPassword(traduire('accueil.restaurer.motDePasse')),
      );
    }
    if (
      moteur.checksumStatus(file) === 'mismatch' &&
      !(await questions.confirm(traduire('accueil.restaurer.sommeFausse')))
    ) {
      return { kind: 'cancelled' };
    }
    const problem = moteur.validateRecordFile(file);
    if (problem !== null)
      return { kind: 'refused', message: traduire('accueil.restaurer.echec', { detail: problem.texte }) };
    if (!isKeyedObject(file)) throw new Error('validated file is not an object');

    const nodes = Array.isArray(file.nodes) ? file.nodes.map((node) => moteur.normalisePerson(node)) : [];
    const edges = Array.isArray(file.edges) ? file.edges.map((edge) => moteur.normaliseEdge(edge)) : [];
    const nextId = typeof file.nextId === 'number' ? file.nextId : 2;
    // The file's positions stay as they were saved when its structure is the one they were laid out for.
    const signature =
      typeof file.structureSignature === 'string' ? { structureSignature: file.structureSignature } : {};
    const record = await createRecord(
      { firstName: text(file.firstName), lastName: text(file.lastName), birthDate: text(file.birthDate) },
      { nodes, edges, nextId, ...signature },
    );
    return { kind: 'restored', record };
  } catch (error) {
    console.error('Restauration impossible :', error);
    return { kind: 'unreadable', message: traduire('accueil.restaurer.illisible') };
  }
}
