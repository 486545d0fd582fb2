// The encrypted vault. Records are sealed with a random data key that is stored
// only wrapped: under a key derived from the password and, optionally, under one
// derived from a recovery code. The unwrapped key lives in this module's memory
// only (a fresh page is locked) and is imported non-extractable. No password,
// code or key is ever logged or written anywhere in clear.
import { traduireMessage } from '../engine';
import { isKeyedObject } from '../guards';
import { nowIso } from '../platform/clock';
import { requestResult, runRequest, runTransaction, STORE_PATIENTS, STORE_SETTINGS } from './database';

export const VAULT_CONFIG_KEY = 'vault-config';
export const VAULT_ITERATIONS = 600_000;
/** Iteration counts accepted from an imported file: a larger one would freeze the page. */
export const MIN_IMPORT_ITERATIONS = 1;
export const MAX_IMPORT_ITERATIONS = 2_000_000;
export const MIN_PASSWORD_LENGTH = 8;
export const RECOVERY_ALPHABET = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
export const RECOVERY_SYMBOLS = 30;
export const AUTO_LOCK_CHECK_MS = 15_000;

const SALT_BYTES = 16;
const IV_BYTES = 12;
const DATA_KEY_BYTES = 32;
// Older vaults (version 1) encrypted this text to check a password.
const V1_MARKER = 'genogramme-coffre-1';

export interface EncryptedText {
  iv: string;
  data: string;
}

export interface WrappedKey {
  salt: string;
  wrapped: EncryptedText;
}

export interface VaultConfigV2 {
  version: 2;
  iterations: number;
  password: WrappedKey;
  recovery: WrappedKey | null;
}

/** Written by older versions: the key derived from the password is the data key. */
export interface VaultConfigV1 {
  version?: unknown;
  salt: string;
  iterations: number;
  verifier: EncryptedText;
}

export type VaultConfig = VaultConfigV2 | VaultConfigV1;

export interface SealedRecord extends EncryptedText {
  id: unknown;
  updatedAt: unknown;
  vault: 1;
}

export type VaultErrorKey =
  | 'coffre.err.exportVerrouille'
  | 'coffre.err.importChiffre'
  | 'coffre.err.dechiffrement'
  | 'coffre.err.ecritureVerrouillee'
  | 'coffre.err.dossierChiffre';

/** A refusal of the vault; `message` is the translated sentence. */
export class VaultError extends Error {
  constructor(readonly cle: VaultErrorKey) {
    super(traduireMessage(cle));
    this.name = 'VaultError';
  }
}

// ---- State held in memory ---------------------------------------------------

let dataKey: CryptoKey | null = null;
let configInForce: VaultConfigV2 | null = null;
let locked = false;
// A vault, once set up, is never turned off: after one configuration has been
// read in this page, a missing one is a storage fault, not the absence of a vault.
let configSeen = false;

export function isVaultUnlocked(): boolean {
  return dataKey !== null;
}

export function isVaultLocked(): boolean {
  return locked;
}

/** Forgets the data key and the configuration held in memory. */
export function lockVault(): void {
  dataKey = null;
  configInForce = null;
  locked = true;
}

function holdKey(key: CryptoKey, config: VaultConfigV2): void {
  dataKey = key;
  configInForce = config;
  locked = false;
  configSeen = true;
}

// ---- Primitives -------------------------------------------------------------

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder('utf-8', { fatal: true });

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  }
  return btoa(binary);
}

export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function randomBytes(count: number): Uint8Array<ArrayBuffer> {
  return crypto.getRandomValues(new Uint8Array(count));
}

async function deriveKey(secret: string, salt: Uint8Array<ArrayBuffer>, iterations: number): Promise<CryptoKey> {
  const material = await crypto.subtle.importKey('raw', utf8.encode(secret), 'PBKDF2', false, ['deriveKey']);
  return crypto.subtle.deriveKey(
    { name: 'PBKDF2', salt, iterations, hash: 'SHA-256' },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

function importDataKey(raw: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', raw, { name: 'AES-GCM' }, false, ['encrypt', 'decrypt']);
}

async function encryptText(key: CryptoKey, text: string): Promise<EncryptedText> {
  const iv = randomBytes(IV_BYTES);
  const data = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, utf8.encode(text));
  return { iv: bytesToBase64(iv), data: bytesToBase64(new Uint8Array(data)) };
}

/** Fails on a wrong key, altered data or a value that is not an encrypted text. */
async function decryptText(key: CryptoKey, value: unknown): Promise<string> {
  if (!isEncryptedText(value)) throw new Error('not an encrypted text');
  const plain = await crypto.subtle.decrypt(
    { name: 'AES-GCM', iv: base64ToBytes(value.iv) },
    key,
    base64ToBytes(value.data),
  );
  return fromUtf8.decode(plain);
}

async function wrapDataKey(secret: string, raw: Uint8Array, iterations: number): Promise<WrappedKey> {
  const salt = randomBytes(SALT_BYTES);
  const key = await deriveKey(secret, salt, iterations);
  return { salt: bytesToBase64(salt), wrapped: await encryptText(key, bytesToBase64(raw)) };
}

/** The raw data key, or null when the secret does not open `wrapped` (or it is damaged). */
async function unwrapDataKey(
  secret: string,
  wrapped: unknown,
  iterations: number,
): Promise<Uint8Array<ArrayBuffer> | null> {
  if (!isWrappedKey(wrapped) || secret === '') return null;
  try {
    const key = await deriveKey(secret, base64ToBytes(wrapped.salt), iterations);
    const raw = base64ToBytes(await decryptText(key, wrapped.wrapped));
    return raw.length === DATA_KEY_BYTES ? raw : null;
  } catch {
    return null;
  }
}

async function keyFromRaw(raw: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  try {
    return await importDataKey(raw);
  } finally {
    raw.fill(0);
  }
}

function isEncryptedText(value: unknown): value is EncryptedText {
  return isKeyedObject(value) && typeof value.iv === 'string' && typeof value.data === 'string';
}

function isWrappedKey(value: unknown): value is WrappedKey {
  return isKeyedObject(value) && typeof value.salt === 'string' && isEncryptedText(value.wrapped);
}

function isV2(config: VaultConfig): config is VaultConfigV2 {
  return config.version === 2;
}

/** An iteration count within the bounds accepted from outside, or null. */
export function acceptedIterations(value: unknown): number | null {
  return typeof value === 'number' &&
    Number.isInteger(value) &&
    value >= MIN_IMPORT_ITERATIONS &&
    value <= MAX_IMPORT_ITERATIONS
    ? value
    : null;
}

// ---- Recovery code ----------------------------------------------------------

/** 30 symbols in 6 groups of 5 joined by dashes. */
export function generateRecoveryCode(bytes: Uint8Array = randomBytes(RECOVERY_SYMBOLS)): string {
  let code = '';
  for (let i = 0; i < RECOVERY_SYMBOLS; i += 1) {
    if (i > 0 && i % 5 === 0) code += '-';
    // 256 is a multiple of 32, so every symbol is equally likely.
    code += RECOVERY_ALPHABET[bytes[i]! % 32];
  }
  return code;
}

/** The secret behind a typed code, whatever its case, spacing, grouping, and O/I/L for 0/1. */
export function normaliseRecoveryCode(text: string): string {
  let out = '';
  for (const char of text.toUpperCase()) {
    const symbol = char === 'I' || char === 'L' ? '1' : char === 'O' ? '0' : char;
    if (RECOVERY_ALPHABET.includes(symbol)) out += symbol;
  }
  return out;
}

// ---- Configuration ------------------------------------------------------------

/** The stored configuration; rejects when the database cannot be read. */
async function loadConfig(): Promise<VaultConfig | null> {
  const value = await runRequest(STORE_SETTINGS, 'readonly', (s) => s.get(VAULT_CONFIG_KEY) as IDBRequest<unknown>);
  if (value === undefined) return null;
  configSeen = true;
  // Whatever is stored there means a vault exists; a damaged value simply opens with nothing.
  return (isKeyedObject(value) ? value : {}) as unknown as VaultConfig;
}

function storeConfig(config: VaultConfigV2): Promise<void> {
  return runRequest(STORE_SETTINGS, 'readwrite', (s) => s.put(config, VAULT_CONFIG_KEY), { strict: true }).then(
    () => undefined,
  );
}

/**
 * The stored configuration, or null (also when it cannot be read); updates the
 * locked flag. A configuration that cannot be read may well exist: without a
 * key the vault then counts as locked, so that nothing is written in clear.
 */
export async function readVaultConfig(): Promise<VaultConfig | null> {
  let config: VaultConfig | null = null;
  let unreadable = false;
  try {
    config = await loadConfig();
  } catch (error) {
    unreadable = true;
    console.error('Lecture de la configuration du coffre impossible :', error);
  }
  locked = dataKey === null && (config !== null || unreadable || configSeen);
  return config;
}

/**
 * Whether a value may be written without a key: only when no vault exists,
 * which the stored configuration itself must say. A configuration seen in this
 * page, or one that cannot be read, refuses.
 */
async function noVaultStored(): Promise<boolean> {
  if (locked || configSeen) return false;
  try {
    return (await loadConfig()) === null;
  } catch (error) {
    console.error('Lecture de la configuration du coffre impossible :', error);
    return false;
  }
}

export async function isVaultConfigured(): Promise<boolean> {
  return (await readVaultConfig()) !== null;
}

export async function hasRecoveryCode(): Promise<boolean> {
  const config = await readVaultConfig();
  return config !== null && isV2(config) && config.recovery !== null && config.recovery !== undefined;
}

// ---- Records --------------------------------------------------------------------

async function sealWith(key: CryptoKey, record: Record<string, unknown>): Promise<SealedRecord> {
  return { id: record.id, updatedAt: record.updatedAt, vault: 1, ...(await encryptText(key, JSON.stringify(record))) };
}

async function openWith(key: CryptoKey, value: Record<string, unknown>): Promise<unknown> {
  return JSON.parse(await decryptText(key, value));
}

function isSealed(value: unknown): value is Record<string, unknown> {
  return isKeyedObject(value) && value.vault === 1;
}

/** What the record store keeps for `record`: sealed while unlocked, in clear only when no vault exists. */
export async function sealRecord<T extends object>(record: T): Promise<T | SealedRecord> {
  const key = dataKey;
  if (key) return sealWith(key, record as Record<string, unknown>);
  if (!(await noVaultStored())) {
    // The key may have arrived while the configuration was read.
    if (dataKey) return sealWith(dataKey, record as Record<string, unknown>);
    throw new VaultError('coffre.err.ecritureVerrouillee');
  }
  return record;
}

/**
 * The record behind a stored value; a plain value comes back unchanged. A
 * sealed record opens only under the key it is stored under: a sealed value
 * copied to another entry must not pass for that entry's record (its next
 * save would overwrite the record it was copied from).
 */
export async function openSealedRecord(value: unknown): Promise<unknown> {
  if (!isSealed(value)) return value;
  const key = dataKey;
  if (!key) throw new VaultError('coffre.err.dossierChiffre');
  const opened = await openWith(key, value);
  if (!isKeyedObject(opened) || opened.id !== value.id) throw new Error('The sealed record belongs to another entry.');
  return opened;
}

function readAllStored(): Promise<unknown[]> {
  return runRequest(STORE_PATIENTS, 'readonly', (s) => s.getAll());
}

/** Copies stamped with a new `updatedAt`, sealed under `key`. */
async function resealAll(key: CryptoKey, records: readonly unknown[]): Promise<SealedRecord[]> {
  const sealed: SealedRecord[] = [];
  for (const record of records) {
    if (!isKeyedObject(record)) continue;
    sealed.push(await sealWith(key, { ...record, updatedAt: nowIso() }));
  }
  return sealed;
}

/**
 * Stores a new configuration together with records sealed under its key, in one
 * strict transaction: either both are on disk or neither is, so no record is
 * ever left sealed under a key that no stored configuration wraps.
 */
function storeConfigWithRecords(
  config: VaultConfigV2,
  sealed: readonly SealedRecord[],
  guard: (stored: unknown) => boolean,
): Promise<void> {
  return runTransaction(
    [STORE_PATIENTS, STORE_SETTINGS],
    'readwrite',
    async (tx) => {
      const settings = tx.objectStore(STORE_SETTINGS);
      const stored = await requestResult(settings.get(VAULT_CONFIG_KEY) as IDBRequest<unknown>);
      if (!guard(stored)) throw new Error('The vault configuration changed meanwhile; nothing was written.');
      const patients = tx.objectStore(STORE_PATIENTS);
      for (const record of sealed) patients.put(record);
      settings.put(config, VAULT_CONFIG_KEY);
    },
    { strict: true },
  );
}

// ---- Operations -------------------------------------------------------------------

/**
 * Sets up the vault and seals every stored record. Reads everything first: a
 * record that cannot be read refuses the activation with nothing changed. An
 * existing configuration is never replaced.
 */
export async function activateVault(
  password: string,
  options: { withRecovery?: boolean } = {},
): Promise<string | null> {
  if ((await loadConfig()) !== null) throw new Error('A vault is already set up.');
  const records: unknown[] = [];
  for (const stored of await readAllStored()) records.push(await openSealedRecord(stored));

  const raw = randomBytes(DATA_KEY_BYTES);
  const code = options.withRecovery ? generateRecoveryCode() : null;
  const config: VaultConfigV2 = {
    version: 2,
    iterations: VAULT_ITERATIONS,
    password: await wrapDataKey(password, raw, VAULT_ITERATIONS),
    recovery: code === null ? null : await wrapDataKey(normaliseRecoveryCode(code), raw, VAULT_ITERATIONS),
  };
  const key = await keyFromRaw(raw);
  await storeConfigWithRecords(config, await resealAll(key, records), (stored) => stored === undefined);
  holdKey(key, config);
  return code;
}

async function unlockV1(password: string, config: VaultConfigV1): Promise<boolean> {
  let oldKey: CryptoKey;
  try {
    const iterations = acceptedIterations(config.iterations);
    if (typeof config.salt !== 'string' || iterations === null) return false;
    oldKey = await deriveKey(password, base64ToBytes(config.salt), iterations);
    if ((await decryptText(oldKey, config.verifier)) !== V1_MARKER) return false;
  } catch {
    return false;
  }
  // A record that the old key cannot open stays as it is (it was unreadable
  // already); it must not keep every other record locked away.
  const records: unknown[] = [];
  for (const stored of await readAllStored()) {
    try {
      records.push(isSealed(stored) ? await openWith(oldKey, stored) : stored);
    } catch {
      // Listed as unreadable, as before the upgrade.
    }
  }
  const raw = randomBytes(DATA_KEY_BYTES);
  const upgraded: VaultConfigV2 = {
    version: 2,
    iterations: VAULT_ITERATIONS,
    password: await wrapDataKey(password, raw, VAULT_ITERATIONS),
    recovery: null,
  };
  const key = await keyFromRaw(raw);
  const sameConfig = JSON.stringify(config);
  await storeConfigWithRecords(
    upgraded,
    await resealAll(key, records),
    (stored) => JSON.stringify(stored) === sameConfig,
  );
  holdKey(key, upgraded);
  return true;
}

/** True once unlocked; false for a wrong password or no vault. Storage failures reject. */
export async function unlockVault(password: string): Promise<boolean> {
  const config = await loadConfig();
  if (config === null) return false;
  if (!isV2(config)) return unlockV1(password, config);
  const raw = await unwrapDataKey(password, config.password, config.iterations);
  if (raw === null) return false;
  holdKey(await keyFromRaw(raw), config);
  return true;
}

/** The version 2 configuration and its raw data key opened with `password`, or null. */
async function openWithPassword(
  password: string,
): Promise<{ config: VaultConfigV2; raw: Uint8Array<ArrayBuffer> } | null> {
  let config = await loadConfig();
  if (config === null) return null;
  if (!isV2(config)) {
    if (!(await unlockVault(password))) return null;
    config = await loadConfig();
    if (config === null || !isV2(config)) return null;
  }
  const raw = await unwrapDataKey(password, config.password, config.iterations);
  return raw === null ? null : { config, raw };
}

/** Re-wraps the data key under `next`; records are not rewritten. Leaves the vault unlocked. */
export async function changeVaultPassword(current: string, next: string): Promise<boolean> {
  const opened = await openWithPassword(current);
  if (opened === null) return false;
  const { config, raw } = opened;
  try {
    const changed: VaultConfigV2 = { ...config, password: await wrapDataKey(next, raw, config.iterations) };
    await storeConfig(changed);
    holdKey(await importDataKey(raw), changed);
    return true;
  } finally {
    raw.fill(0);
  }
}

/** A new recovery code replacing the previous one, or null for a wrong password or no vault. */
export async function regenerateRecoveryCode(password: string): Promise<string | null> {
  const opened = await openWithPassword(password);
  if (opened === null) return null;
  const { config, raw } = opened;
  try {
    const code = generateRecoveryCode();
    const changed: VaultConfigV2 = {
      ...config,
      recovery: await wrapDataKey(normaliseRecoveryCode(code), raw, config.iterations),
    };
    await storeConfig(changed);
    if (dataKey !== null) configInForce = changed;
    return code;
  } finally {
    raw.fill(0);
  }
}

async function recoveryConfig(): Promise<(VaultConfigV2 & { recovery: WrappedKey }) | null> {
  const config = await loadConfig();
  return config !== null && isV2(config) && isWrappedKey(config.recovery)
    ? (config as VaultConfigV2 & { recovery: WrappedKey })
    : null;
}

/** Whether the typed code opens the stored vault; changes nothing. */
export async function verifyRecoveryCode(code: string): Promise<boolean> {
  const config = await recoveryConfig();
  if (config === null) return false;
  const raw = await unwrapDataKey(normaliseRecoveryCode(code), config.recovery, config.iterations);
  raw?.fill(0);
  return raw !== null;
}

export async function removeRecoveryCode(): Promise<boolean> {
  const config = await recoveryConfig();
  if (config === null) return false;
  const changed: VaultConfigV2 = { ...config, recovery: null };
  await storeConfig(changed);
  if (dataKey !== null) configInForce = changed;
  return true;
}

/** Sets a new password with the recovery code, which keeps working; leaves the vault unlocked. */
export async function resetPasswordWithRecoveryCode(code: string, newPassword: string): Promise<boolean> {
  const config = await recoveryConfig();
  if (config === null) return false;
  const raw = await unwrapDataKey(normaliseRecoveryCode(code), config.recovery, config.iterations);
  if (raw === null) return false;
  try {
    const changed: VaultConfigV2 = { ...config, password: await wrapDataKey(newPassword, raw, config.iterations) };
    await storeConfig(changed);
    holdKey(await importDataKey(raw), changed);
    return true;
  } finally {
    raw.fill(0);
  }
}

// ---- Record files -------------------------------------------------------------------

/** The text to write for a record file: encrypted while unlocked, refused while locked. */
export async function encryptExport(text: string): Promise<string> {
  const key = dataKey;
  const config = configInForce;
  if (!key || !config) {
    if (!(await noVaultStored())) throw new VaultError('coffre.err.exportVerrouille');
    return text;
  }
  const { iv, data } = await encryptText(key, text);
  const file: Record<string, unknown> = {
    app: 'genogramme',
    vault: 2,
    kdf: { iterations: config.iterations },
    password: config.password,
    iv,
    data,
  };
  if (config.recovery) file.recovery = config.recovery;
  return JSON.stringify(file, null, 2);
}

export function isEncryptedFile(value: unknown): boolean {
  return isKeyedObject(value) && (value.vault === 1 || value.vault === 2) && typeof value.data === 'string';
}

/**
 * The plain record file inside an encrypted one. A file exported from this
 * vault opens with the key held; any other asks `askPassword` for the password
 * it was exported under.
 */
export async function decryptImport(
  file: Record<string, unknown>,
  askPassword: () => Promise<string | null | undefined>,
): Promise<unknown> {
  const key = dataKey;
  if (key) {
    try {
      return await openWith(key, file);
    } catch {
      // Not from this vault: ask for its password.
    }
  }
  const password = await askPassword();
  if (!password) throw new VaultError('coffre.err.importChiffre');
  const kdf = isKeyedObject(file.kdf) ? file.kdf : {};
  const iterations = acceptedIterations(kdf.iterations);
  if (iterations === null) throw new VaultError('coffre.err.dechiffrement');
  try {
    let fileKey: CryptoKey;
    if (file.vault === 2) {
      const raw = await unwrapDataKey(password, file.password, iterations);
      if (raw === null) throw new Error('wrong password');
      fileKey = await keyFromRaw(raw);
    } else {
      if (typeof kdf.salt !== 'string') throw new Error('no salt');
      fileKey = await deriveKey(password, base64ToBytes(kdf.salt), iterations);
    }
    return await openWith(fileKey, file);
  } catch {
    throw new VaultError('coffre.err.dechiffrement');
  }
}

// ---- Inactivity lock ------------------------------------------------------------------

const ACTIVITY_EVENTS = ['pointerdown', 'keydown', 'wheel', 'touchstart', 'mousemove'] as const;

/** The delay in milliseconds for a stored number of minutes; 0 means never. */
export function autoLockDelay(minutes: unknown): number {
  return typeof minutes === 'number' && Number.isFinite(minutes) && minutes > 0 ? minutes * 60_000 : 0;
}

/**
 * Calls `lock` once no activity has been seen on `target` for the delay,
 * checking every 15 s; answers the step that stops the watch.
 */
export function autoLock(
  minutes: unknown,
  lock: () => void,
  target: Pick<EventTarget, 'addEventListener' | 'removeEventListener'> = window,
  now: () => number = Date.now,
): () => void {
  const delay = autoLockDelay(minutes);
  if (delay === 0) return () => undefined;
  let lastActivity = now();
  const onActivity = () => {
    lastActivity = now();
  };
  for (const type of ACTIVITY_EVENTS) target.addEventListener(type, onActivity, { passive: true });
  const stop = () => {
    clearInterval(timer);
    for (const type of ACTIVITY_EVENTS) target.removeEventListener(type, onActivity);
  };
  const timer = setInterval(() => {
    if (now() - lastActivity >= delay) {
      stop();
      lock();
    }
  }, AUTO_LOCK_CHECK_MS);
  return stop;
}
