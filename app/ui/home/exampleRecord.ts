// The example record new users learn on: built once, then reopened whatever
// the user did to it since. The record store knows it by its `exemple` flag.
import { moteur } from '../../engine';
import { createRecord, listRecords, withPatientIdentity, type RecordIdentity } from '../../storage/recordStore';

export const EXAMPLE_IDENTITY: RecordIdentity = { firstName: 'Camille', lastName: 'Exemple', birthDate: '1985-06-15' };

let opening: Promise<string> | null = null;

async function findOrCreateExample(): Promise<string> {
  // An unreadable record does not say whether it was the example: a damaged
  // example is therefore built again rather than left unreachable.
  const existing = (await listRecords()).find((entry) => !entry.illisible && entry.exemple);
  if (existing) return existing.id;
  const start = moteur.newRecordDocument();
  const [patient] = withPatientIdentity(start.nodes, EXAMPLE_IDENTITY);
  const built = moteur.construireExemple(patient, start.nextId);
  const record = await createRecord(EXAMPLE_IDENTITY, built, { exemple: true });
  return record.id;
}

/**
 * The id of the example record, created the first time. Calls made while one
 * is under way share it, so a double click never stores two examples.
 */
export function openExampleRecord(): Promise<string> {
  opening ??= findOrCreateExample().finally(() => {
    opening = null;
  });
  return opening;
}

/** The developer console's line when the example record cannot be had. */
export function logExampleFailure(error: unknown): void {
  console.error("Création du dossier d'exemple impossible :", error);
}
