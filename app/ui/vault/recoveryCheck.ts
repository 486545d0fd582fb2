// When the home screen asks the user to retype the recovery code.
export const RECOVERY_CHECK_DAYS = 182;
export const DAY_MS = 86_400_000;

export interface RecoveryCheckState {
  /** No check yet, an unreadable date, or 182 days or more since the last one. */
  due: boolean;
  /** Whole days since the last check, never below 0; null when there is none. */
  days: number | null;
}

export function recoveryCheckState(lastCheck: unknown, nowMs: number): RecoveryCheckState {
  const time = typeof lastCheck === 'string' ? Date.parse(lastCheck) : NaN;
  if (Number.isNaN(time)) return { due: true, days: null };
  const elapsed = nowMs - time;
  return { due: elapsed >= RECOVERY_CHECK_DAYS * DAY_MS, days: Math.max(0, Math.floor(elapsed / DAY_MS)) };
}
