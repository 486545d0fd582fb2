// Where the vault stands. Its keys live only in memory: a fresh page is locked.
import { getSetting } from './recordStore';

export const VAULT_CONFIG_KEY = 'vault-config';

let keys: CryptoKey | null = null;

export async function isVaultConfigured(): Promise<boolean> {
  return (await getSetting(VAULT_CONFIG_KEY)) !== undefined;
}

export function isVaultUnlocked(): boolean {
  return keys !== null;
}

/** Forgets the keys held in memory. */
export function lockVault(): void {
  keys = null;
}
