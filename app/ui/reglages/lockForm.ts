// What each password-lock form does once submitted, apart from the view: the
// checks on the typed entries first, then the vault operation, each answer
// turned into what the section shows next.
import {
  activateVault,
  changeVaultPassword,
  MIN_PASSWORD_LENGTH,
  regenerateRecoveryCode,
  removeRecoveryCode,
} from '../../storage/vault';

export type LockForm = 'enable' | 'change' | 'recovery-add' | 'recovery-remove';

export interface LockFields {
  current: string;
  next: string;
  confirm: string;
  withRecovery: boolean;
}

export const EMPTY_FIELDS: LockFields = { current: '', next: '', confirm: '', withRecovery: true };

/** What a submission ends in: an error key to show, or the form closed with what changed. */
export type LockOutcome =
  | { kind: 'error'; key: string }
  | { kind: 'done'; vaultConfigured?: boolean; recoveryConfigured?: boolean; code?: string };

/** The entries refused before any operation runs, as the error key to show. */
export function checkLockFields(form: LockForm, fields: LockFields): string | null {
  if (form !== 'enable' && form !== 'change') return null;
  if (fields.next.length < MIN_PASSWORD_LENGTH) {
    return form === 'enable' ? 'reglages.coffre.err.min8' : 'reglages.coffre.err.min8Nouveau';
  }
  if (fields.next !== fields.confirm) return 'reglages.coffre.err.confirmation';
  return null;
}

async function run(form: LockForm, fields: LockFields): Promise<LockOutcome> {
  switch (form) {
    case 'enable': {
      const code = await activateVault(fields.next, { withRecovery: fields.withRecovery });
      return code === null
        ? { kind: 'done', vaultConfigured: true }
        : { kind: 'done', vaultConfigured: true, recoveryConfigured: true, code };
    }
    case 'change':
      return (await changeVaultPassword(fields.current, fields.next))
        ? { kind: 'done' }
        : { kind: 'error', key: 'reglages.coffre.err.mdpActuel' };
    case 'recovery-add': {
      const code = await regenerateRecoveryCode(fields.current);
      return code === null
        ? { kind: 'error', key: 'reglages.coffre.err.mdp' }
        : { kind: 'done', recoveryConfigured: true, code };
    }
    case 'recovery-remove':
      await removeRecoveryCode();
      return { kind: 'done', recoveryConfigured: false };
  }
}

const FAILURE_KEYS: Record<LockForm, string> = {
  enable: 'reglages.coffre.err.activation',
  change: 'reglages.coffre.err.changement',
  'recovery-add': 'reglages.coffre.err.generation',
  'recovery-remove': 'reglages.coffre.err.suppression',
};

/** Checks the entries, then runs the form's operation; never rejects. */
export async function submitLockForm(form: LockForm, fields: LockFields): Promise<LockOutcome> {
  const refused = checkLockFields(form, fields);
  if (refused !== null) return { kind: 'error', key: refused };
  try {
    return await run(form, fields);
  } catch (error) {
    console.error('Opération du verrouillage impossible :', error);
    return { kind: 'error', key: FAILURE_KEYS[form] };
  }
}
