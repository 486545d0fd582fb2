/** The current time as ISO 8601 text in UTC. */
export function nowIso(): string {
  return new Date().toISOString();
}

/** The current UTC date as "YYYY-MM-DD". */
export function todayUtc(): string {
  return nowIso().slice(0, 10);
}
