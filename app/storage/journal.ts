// The error journal: technical errors met by the front end, kept on this
// machine only, in Web Storage so that it survives a broken database. It holds
// no record data and is never sent anywhere; the user downloads it to attach it
// to a support request.
import { nowIso, todayUtc } from '../platform/clock';
import { saveFile } from '../platform/download';
import { readStorage, removeStorage, writeStorage } from '../platform/webStorage';
import { traduire } from '../ui/messages';

export const JOURNAL_KEY = 'genogramme-journal-erreurs';

const MAX_ENTRIES = 50;
// Lengths in UTF-16 code units, as the web view counts them.
const MAX_MESSAGE = 300;
const MAX_STACK = 2000;
const EMPTY_MESSAGE = 'Erreur sans message';
const APP_VERSION = '0.11.1';

export const JOURNAL_TYPES = ['erreur', 'promesse', 'rendu', 'mise-a-jour'] as const;
export type JournalType = (typeof JOURNAL_TYPES)[number];

export interface JournalEntry {
  /** ISO 8601 time of the last occurrence. */
  quand: string;
  type: JournalType;
  /** Never empty. */
  message: string;
  /** Stack, or for a rendering failure the chain of views; may be empty. */
  pile: string;
  /** How many times in a row this entry occurred, at least 1. */
  fois: number;
}

export interface RawJournalEntry {
  quand?: unknown;
  type?: unknown;
  message?: unknown;
  pile?: unknown;
}

function isJournalType(value: unknown): value is JournalType {
  return typeof value === 'string' && (JOURNAL_TYPES as readonly string[]).includes(value);
}

/** The first `max` code units, without leaving half of a surrogate pair at the end. */
function cut(text: string, max: number): string {
  if (text.length <= max) return text;
  const head = text.slice(0, max);
  const last = head.charCodeAt(max - 1);
  return last >= 0xd800 && last <= 0xdbff ? head.slice(0, -1) : head;
}

export function normaliseJournalEntry(raw: unknown, now: string): JournalEntry {
  const fields: RawJournalEntry = typeof raw === 'object' && raw !== null ? (raw as RawJournalEntry) : {};
  const message = typeof fields.message === 'string' ? cut(fields.message, MAX_MESSAGE) : '';
  return {
    quand: typeof fields.quand === 'string' ? fields.quand : now,
    type: isJournalType(fields.type) ? fields.type : 'erreur',
    message: message === '' ? EMPTY_MESSAGE : message,
    pile: typeof fields.pile === 'string' ? cut(fields.pile, MAX_STACK) : '',
    fois: 1,
  };
}

/** The list with the entry added, or the last entry counted once more when it repeats. */
export function appendJournalEntry(list: readonly JournalEntry[], raw: unknown, now: string): JournalEntry[] {
  const entry = normaliseJournalEntry(raw, now);
  const last = list[list.length - 1];
  if (last && last.message === entry.message && last.type === entry.type) {
    return [...list.slice(0, -1), { ...last, fois: last.fois + 1, quand: entry.quand }];
  }
  return [...list, entry].slice(-MAX_ENTRIES);
}

function isStoredEntry(value: unknown): value is JournalEntry {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Record<string, unknown>;
  return (
    typeof entry.quand === 'string' &&
    isJournalType(entry.type) &&
    typeof entry.message === 'string' &&
    typeof entry.pile === 'string' &&
    Number.isSafeInteger(entry.fois) &&
    (entry.fois as number) >= 1
  );
}

/**
 * The stored entries; empty when the value is missing, not JSON or not an
 * array. Elements that are not entries are left out: one damaged element would
 * otherwise break every later recording, the count and the download.
 */
export function readJournal(): JournalEntry[] {
  const text = readStorage(JOURNAL_KEY);
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  return Array.isArray(value) ? value.filter(isStoredEntry) : [];
}

/** Adds an entry to the stored journal; never fails (a refused write loses the entry). */
export function recordJournalEntry(raw: RawJournalEntry): void {
  try {
    writeStorage(JOURNAL_KEY, JSON.stringify(appendJournalEntry(readJournal(), raw, nowIso())));
  } catch {
    // The journal must never make its caller fail.
  }
}

export function clearJournal(): void {
  removeStorage(JOURNAL_KEY);
}

/** Number of errors kept, repetitions included. */
export function journalCount(): number {
  return readJournal().reduce((sum, entry) => sum + entry.fois, 0);
}

export function formatJournal(entries: readonly JournalEntry[], version = 'dev', agent = ''): string {
  const lines = [traduire('journal.titre', { version })];
  if (agent !== '') lines.push(traduire('journal.navigateur', { agent }));
  lines.push(traduire('journal.perimetre1'), traduire('journal.perimetre2'), '');
  if (entries.length === 0) {
    lines.push(traduire('journal.vide'));
  }
  for (const entry of entries) {
    lines.push(`[${entry.quand}] ${entry.type}${entry.fois > 1 ? ` ×${entry.fois}` : ''}`, entry.message);
    if (entry.pile !== '') lines.push(entry.pile);
    lines.push('---');
  }
  return lines.join('\n');
}

/**
 * Offers the journal as a text file; resolves false when the user cancels the
 * save dialog, rejects with the system's message when the file cannot be written.
 */
export function downloadJournal(): Promise<boolean> {
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent;
  return saveFile({
    name: `genogramme-journal-erreurs-${todayUtc()}.txt`,
    content: formatJournal(readJournal(), APP_VERSION, agent),
    mimeType: 'text/plain;charset=utf-8',
    filterName: traduire('reglages.journal.titre'),
  });
}

/** Text of a thrown value; empty for nothing or for a value that refuses conversion. */
function textOf(value: unknown): string {
  if (value === undefined || value === null) return '';
  try {
    return String(value);
  } catch {
    return '';
  }
}

function messageOf(value: unknown): string {
  try {
    if (typeof value === 'object' && value !== null) {
      const message = (value as { message?: unknown }).message;
      if (typeof message === 'string' && message !== '') return message;
    }
  } catch {
    // A getter that throws: fall back to the text of the value.
  }
  return textOf(value);
}

function stackOf(value: unknown): string {
  try {
    if (typeof value === 'object' && value !== null) {
      const stack = (value as { stack?: unknown }).stack;
      if (typeof stack === 'string') return stack;
    }
  } catch {
    // Same as above.
  }
  return '';
}

let captureInstalled = false;

/** Records uncaught errors and unhandled rejections of the page; a second call does nothing. */
export function installErrorCapture(): void {
  if (captureInstalled || typeof window === 'undefined') return;
  captureInstalled = true;
  window.addEventListener('error', (event: ErrorEvent) => {
    const message = typeof event.message === 'string' && event.message !== '' ? event.message : textOf(event.error);
    recordJournalEntry({ type: 'erreur', message, pile: stackOf(event.error) });
  });
  window.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    recordJournalEntry({ type: 'promesse', message: messageOf(event.reason), pile: stackOf(event.reason) });
  });
}
