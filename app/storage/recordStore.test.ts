import { describe, expect, it } from 'vitest';

import {
  newRecordId,
  sortSummaries,
  summariseRecord,
  unreadableSummary,
  withPatientIdentity,
  type PatientRecord,
} from './recordStore';

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null) {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

const person = (id: string, identity: Record<string, unknown>, isPatient = false) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { gender: 'femme', ...identity }, isPatient } },
});

const record = (extra: Partial<PatientRecord>): PatientRecord =>
  deepFreeze({
    id: 'patient-1-a',
    firstName: 'Léa',
    lastName: 'Roux',
    birthDate: '1980',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-02T00:00:00.000Z',
    nodes: [],
    edges: [],
    nextId: 2,
    ...extra,
  });

describe('summariseRecord', () => {
  it.each([
    [
      'the patient node wins, an empty value included',
      [person('node-2', { firstName: 'Autre' }), person('patient', { firstName: '', lastName: 'Martin' }, true)],
      { firstName: '', lastName: 'Martin', birthDate: '1980' },
    ],
    [
      'without a patient node the record speaks',
      [person('node-2', { firstName: 'Autre' })],
      { firstName: 'Léa', lastName: 'Roux', birthDate: '1980' },
    ],
    [
      'the first patient node counts',
      [person('a', { firstName: 'Un' }, true), person('b', { firstName: 'Deux' }, true)],
      { firstName: 'Un', lastName: 'Roux', birthDate: '1980' },
    ],
  ])('%s', (_, nodes, names) => {
    expect(summariseRecord(record({ nodes }))).toEqual({
      id: 'patient-1-a',
      ...names,
      createdAt: '2026-01-01T00:00:00.000Z',
      updatedAt: '2026-01-02T00:00:00.000Z',
      exemple: false,
    });
  });

  it('marks the example only when the record says so', () => {
    expect(summariseRecord(record({ exemple: true })).exemple).toBe(true);
  });
});

describe('sortSummaries', () => {
  it('puts the newest first, keeps key order for equal times and a missing time last', () => {
    const entries = deepFreeze([
      { id: 'a', updatedAt: '2026-01-01T00:00:00.000Z' },
      { id: 'b' },
      { id: 'c', updatedAt: '2026-03-01T00:00:00.000Z' },
      { id: 'd', updatedAt: '2026-01-01T00:00:00.000Z' },
    ]);
    expect(sortSummaries(entries).map((e) => e.id)).toEqual(['c', 'a', 'd', 'b']);
  });
});

describe('unreadableSummary', () => {
  it.each([
    [
      { id: 'patient-9', updatedAt: '2026-01-01T00:00:00.000Z', vault: 1 },
      { id: 'patient-9', illisible: true, updatedAt: '2026-01-01T00:00:00.000Z' },
    ],
    [{ id: 'patient-9' }, { id: 'patient-9', illisible: true, updatedAt: '' }],
    [{ updatedAt: '2026-01-01T00:00:00.000Z' }, null],
    ['texte', null],
  ])('%j', (stored, expected) => {
    expect(unreadableSummary(stored)).toEqual(expected);
  });
});

describe('newRecordId', () => {
  it.each([
    [0.123456789, 'patient-1765800000000-4fzzzx'],
    [0.5, 'patient-1765800000000-i'],
  ])('random %s', (random, expected) => {
    expect(newRecordId(1765800000000, random)).toBe(expected);
  });
});

describe('withPatientIdentity', () => {
  it('replaces the three fields of every index patient and keeps the rest', () => {
    const nodes = deepFreeze([
      person('patient', { firstName: 'A', deathDate: '2020' }, true),
      person('node-2', { firstName: 'B' }),
    ]);
    const out = withPatientIdentity(nodes, { firstName: 'Zoé', lastName: 'Ünal', birthDate: 'vers 1990' });
    expect(out[0]).toMatchObject({
      data: {
        metadata: {
          isPatient: true,
          identity: { firstName: 'Zoé', lastName: 'Ünal', birthDate: 'vers 1990', deathDate: '2020', gender: 'femme' },
        },
      },
    });
    expect(out[1]).toBe(nodes[1]);
  });
});
