// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { dessin } from '../../../engine';
import { setLanguage, startMessages } from '../../messages';
import { annotationsDe, symboleDe } from './memo';
import type { MetadonneesPersonne } from './types';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../../generated/ziridarivo-engine.wasm')) });
  setLanguage('fr');
});
afterEach(() => {
  vi.restoreAllMocks();
  setLanguage('fr');
});

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null) {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

const personne = (identity: Record<string, unknown>, extra: Record<string, unknown> = {}): MetadonneesPersonne =>
  deepFreeze({ identity, ...extra });

describe('person drawings kept per metadata object', () => {
  it('asks the engine once per person until the person, the language or the day changes', () => {
    const symboles = vi.spyOn(dessin, 'symbolePersonne');
    const notes = vi.spyOn(dessin, 'annotationsPersonne');
    const anne = personne({ firstName: 'Anne', gender: 'femme', birthDate: '12/05/1980' });
    const inconnu = personne({ gender: 'homme' });

    const premier = symboleDe('p-1', anne);
    expect(symboleDe('p-1', anne)).toBe(premier);
    expect(annotationsDe(anne, 'fr', '2026-12-15')).toBe(annotationsDe(anne, 'fr', '2026-12-15'));
    expect([symboles.mock.calls.length, notes.mock.calls.length]).toEqual([1, 1]);

    // Another node with the same metadata still gets its own clip id.
    expect(JSON.stringify(symboleDe('p-2', personne({ gender: 'femme', clinical: ['addiction'] })))).toContain(
      'clin-p-2',
    );

    const renamed = personne({ ...anne.identity, firstName: 'Anna' });
    expect(annotationsDe(renamed, 'fr', '2026-12-15').nom.texte).toBe('Anna');

    expect(annotationsDe(inconnu, 'fr', '2026-12-15').nom.texte).toBe('Sans nom');
    setLanguage('en');
    expect(annotationsDe(inconnu, 'en', '2026-12-15').nom.texte).toBe('Unnamed');
    expect(annotationsDe(anne, 'en', '2027-12-15').age).toBe('47');
    expect(annotationsDe(anne, 'fr', '2026-12-15').age).toBe('46');
    expect(notes.mock.calls.length).toBe(5);
  });

  it('finds a drawing again by its content: a symbol whatever the names, the annotations as they were', () => {
    // What an anonymity mode does to every person, and undoes when it goes off.
    const symboles = vi.spyOn(dessin, 'symbolePersonne');
    const notes = vi.spyOn(dessin, 'annotationsPersonne');
    const ecrit = {
      household: 'Maison Vidal',
      clinicalNotes: 'Suivie depuis 2019',
      timeline: [{ date: '2019', type: 'sante', description: 'Hospitalisation' }],
    };
    const reelle = personne(
      { firstName: 'Claire', lastName: 'Vidal', gender: 'femme', clinical: ['addiction'] },
      ecrit,
    );
    const symbole = symboleDe('p-3', reelle);
    const annotees = annotationsDe(reelle, 'fr', '2026-12-15');
    // The mode also blanks the notes and the events' texts and renames the household.
    const codee = personne(
      { ...reelle.identity, firstName: 'P3', lastName: '' },
      { household: 'Foyer A', clinicalNotes: '', timeline: [{ date: '2019', type: 'sante', description: '' }] },
    );
    expect(symboleDe('p-3', codee)).toBe(symbole);
    expect(annotationsDe(codee, 'fr', '2026-12-15').nom.texte).toBe('P3');
    const revenue = personne({ ...reelle.identity }, ecrit);
    expect(symboleDe('p-3', revenue)).toBe(symbole);
    expect(annotationsDe(revenue, 'fr', '2026-12-15')).toBe(annotees);
    expect([symboles.mock.calls.length, notes.mock.calls.length]).toEqual([1, 2]);

    // Anything else drawn changes the symbol: another gender, the patient mark, another node (its clip id).
    const homme = symboleDe('p-3', personne({ ...reelle.identity, gender: 'homme' }, ecrit));
    expect(homme).not.toEqual(symbole);
    expect(symboleDe('p-3', personne(reelle.identity, { ...ecrit, isPatient: true }))).not.toEqual(symbole);
    expect(JSON.stringify(symboleDe('p-4', codee))).toContain('clin-p-4');
    expect(symboles.mock.calls.length).toBe(4);
  });
});
