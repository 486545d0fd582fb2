import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { nomCopieSecurite, nomSauvegarde } from './fichiers';

describe('record file names', () => {
  // East of UTC: just after midnight locally, UTC is still on the day before.
  const zoneAvant = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Europe/Paris';
  });
  afterAll(() => {
    if (zoneAvant === undefined) delete process.env.TZ;
    else process.env.TZ = zoneAvant;
  });

  it.each([
    [
      '2027-01-01T23:30:00.000Z',
      'genogramme-2027-01-01.json',
      'genogramme-avant-migration-fratrie-2027-01-02-00h30.json',
    ],
    [
      '2026-03-07T08:05:00.000Z',
      'genogramme-2026-03-07.json',
      'genogramme-avant-migration-fratrie-2026-03-07-09h05.json',
    ],
    [
      '2026-12-31T22:59:00.000Z',
      'genogramme-2026-12-31.json',
      'genogramme-avant-migration-fratrie-2026-12-31-23h59.json',
    ],
  ])('at %s the backup takes the UTC day and the safety copy the local minute', (moment, sauvegarde, copie) => {
    expect(nomSauvegarde(new Date(moment))).toBe(sauvegarde);
    expect(nomCopieSecurite(new Date(moment))).toBe(copie);
  });
});
