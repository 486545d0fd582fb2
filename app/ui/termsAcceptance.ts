// The record of the accepted terms of use, kept in Web Storage.
import { readStorage, writeStorage } from '../platform/webStorage';

export const TERMS_KEY = 'genogramme-cgv-acceptees';
export const TERMS_VERSION = 2;

export interface TermsAcceptance {
  version: number;
  le: string;
}

/** Reads a stored value; anything malformed counts as no acceptance. */
export function parseTermsAcceptance(stored: unknown): TermsAcceptance | null {
  if (typeof stored !== 'string' || stored === '') return null;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  const version = Number(record.version);
  if (!Number.isInteger(version) || version < 1) return null;
  return { version, le: typeof record.le === 'string' ? record.le : '' };
}

/** Whether the terms screen must be shown (also when storage cannot be read). */
export function termsNeeded(): boolean {
  const acceptance = parseTermsAcceptance(readStorage(TERMS_KEY));
  return acceptance === null || acceptance.version < TERMS_VERSION;
}

/** Stores the acceptance of the terms in force; a refused write is ignored. */
export function recordTermsAcceptance(nowIso: string): void {
  writeStorage(TERMS_KEY, JSON.stringify({ version: TERMS_VERSION, le: nowIso }));
}
