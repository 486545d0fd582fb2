// What the backup chip says for a backup state and the export reminder: the
// first matching row wins, so a folder backup in force hides the reminder.
import type { AutoBackupState } from '../../platform/autoBackup';
import { traduire } from '../messages';

export type ChipTone = 'ok' | 'warn' | 'neutral';
export type ChipAction = 'reauthorize' | 'export';

export interface BackupChipContent {
  tone: ChipTone;
  label: string;
  detail: string;
  action: ChipAction;
  actionLabel: string;
}

export function backupChipContent(
  autoBackupState: AutoBackupState,
  exportReminder: boolean,
  lastExportAt: string | null | undefined,
  reminderDays: number,
): BackupChipContent {
  if (autoBackupState === 'needs-permission') {
    return {
      tone: 'warn',
      label: traduire('pastille.pause'),
      detail: traduire('pastille.pause.detail'),
      action: 'reauthorize',
      actionLabel: traduire('pastille.reactiver'),
    };
  }
  if (exportReminder && autoBackupState !== 'ready') {
    const depuis = lastExportAt
      ? traduire('pastille.aFaire.dernier', { n: reminderDays })
      : traduire('pastille.aFaire.jamais');
    return {
      tone: 'warn',
      label: traduire('pastille.aFaire'),
      detail: `${depuis} ${traduire('pastille.aFaire.suite')}`,
      action: 'export',
      actionLabel: traduire('pastille.aFaire.action'),
    };
  }
  if (autoBackupState === 'ready') {
    return {
      tone: 'ok',
      label: traduire('pastille.active'),
      detail: traduire('pastille.active.detail'),
      action: 'export',
      actionLabel: traduire('pastille.active.action'),
    };
  }
  return {
    tone: 'neutral',
    label: traduire('pastille.locales'),
    detail: traduire('pastille.locales.detail'),
    action: 'export',
    actionLabel: traduire('pastille.locales.action'),
  };
}

const JOUR_MS = 86_400_000;

/**
 * The export reminder: on for a record holding more than its patient that
 * was never exported, or not for `reminderDays` days or more.
 */
export function exportReminderOn(
  nodeCount: number,
  lastExportAt: string | null | undefined,
  nowMs: number,
  reminderDays: number,
): boolean {
  if (nodeCount <= 1) return false;
  if (!lastExportAt) return true;
  const since = Date.parse(lastExportAt);
  // An unreadable date counts as no export at all.
  if (Number.isNaN(since)) return true;
  return (nowMs - since) / JOUR_MS >= reminderDays;
}
