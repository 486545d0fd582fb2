import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { beforeAll, describe, expect, it } from 'vitest';

import type { AutoBackupState } from '../../platform/autoBackup';
import { setLanguage, startMessages } from '../messages';
import { backupChipContent, exportReminderOn } from './backupChipContent';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../generated/ziridarivo-engine.wasm')) });
  setLanguage('fr');
});

const JOUR = 86_400_000;
const MAINTENANT = Date.parse('2026-06-15T12:00:00.000Z');
const ilYa = (jours: number) => new Date(MAINTENANT - jours * JOUR).toISOString();

describe('exportReminderOn', () => {
  it.each([
    ['the patient alone, never exported', 1, null, false],
    ['five persons, never exported', 5, null, true],
    ['exported 13 days ago', 5, ilYa(13), false],
    ['exported 13.99 days ago', 5, ilYa(13.99), false],
    ['exported exactly 14 days ago', 5, ilYa(14), true],
    ['exported 40 days ago', 2, ilYa(40), true],
    ['the patient alone, exported 40 days ago', 1, ilYa(40), false],
    ['an unreadable export date', 3, 'hier', true],
  ])('%s', (_, nodes, lastExportAt, on) => {
    expect(exportReminderOn(nodes, lastExportAt, MAINTENANT, 14)).toBe(on);
  });
});

describe('backupChipContent', () => {
  const JAMAIS = "Ce dossier n'a jamais été exporté.";
  const SUITE = 'Ces données ne vivent que sur cet appareil — pensez à exporter une sauvegarde.';
  it.each<[AutoBackupState, boolean, string | null, string, string, string, string]>([
    // The pause wins over everything, reminder or not.
    ['needs-permission', true, null, 'warn', 'Sauvegarde en pause', 'reauthorize', 'Réactiver'],
    ['needs-permission', false, ilYa(1), 'warn', 'Sauvegarde en pause', 'reauthorize', 'Réactiver'],
    // A folder backup in force hides the reminder.
    ['ready', true, null, 'ok', 'Sauvegarde active', 'export', 'Exporter une copie'],
    ['ready', false, ilYa(1), 'ok', 'Sauvegarde active', 'export', 'Exporter une copie'],
    ['off', true, null, 'warn', 'Sauvegarde à faire', 'export', 'Exporter maintenant'],
    ['unsupported', true, ilYa(20), 'warn', 'Sauvegarde à faire', 'export', 'Exporter maintenant'],
    ['off', false, ilYa(13), 'neutral', 'Données locales', 'export', 'Exporter une sauvegarde'],
    ['unsupported', false, null, 'neutral', 'Données locales', 'export', 'Exporter une sauvegarde'],
  ])('%s, reminder %s, last export %s', (state, reminder, lastExportAt, tone, label, action, actionLabel) => {
    expect(backupChipContent(state, reminder, lastExportAt, 14)).toMatchObject({ tone, label, action, actionLabel });
  });

  it('says why the reminder is on: never exported, or the number of days', () => {
    expect(backupChipContent('off', true, null, 14).detail).toBe(`${JAMAIS} ${SUITE}`);
    expect(backupChipContent('off', true, ilYa(30), 14).detail).toBe(
      `Dernier export il y a plus de 14 jours. ${SUITE}`,
    );
  });

  it('speaks English too', () => {
    setLanguage('en');
    try {
      expect(backupChipContent('needs-permission', false, null, 14).label).toBe('Backup paused');
      expect(backupChipContent('off', true, ilYa(30), 14).detail).toMatch(/^Last export more than 14 days ago\. /);
    } finally {
      setLanguage('fr');
    }
  });
});
