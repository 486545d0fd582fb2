// Matching names whatever their accents and case, in node order, at most eight.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { beforeAll, describe, expect, it } from 'vitest';

import type { VueNoeud } from '../../../engine';
import { setLanguage, startMessages } from '../../messages';
import { entreesRecherche, resultatsRecherche } from './pliage';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../../generated/ziridarivo-engine.wasm')) });
});

const personne = (id: string, firstName?: string, lastName?: string) =>
  Object.freeze({
    id,
    type: 'genogram',
    position: { x: 0, y: 0 },
    data: { metadata: { identity: { firstName, lastName } }, evenements: true },
  }) as unknown as VueNoeud;
const union = (id: string) => ({ id, type: 'union', position: { x: 0, y: 0 }, data: {} }) as unknown as VueNoeud;

const FAMILLE = [
  personne('p1', 'Éloïse', 'Martin'),
  union('u1'),
  personne('p2', 'ÉLODIE', 'Roux'),
  personne('p3', 'Chloé', 'Dœuf'),
  personne('p4', '  ', ''),
  personne('p5', 'Hélène'),
];

describe('search results', () => {
  it.each([
    ['elo', ['p1', 'p2']],
    ['ELO', ['p1', 'p2']],
    ['éLo', ['p1', 'p2']],
    ['  martin ', ['p1']],
    ['eloise martin', ['p1']],
    ['helene', ['p5']],
    ['sans', ['p4']],
    ['   ', []],
    ['', []],
    ['zz', []],
  ])('%j finds %j', (requete, ids) => {
    expect(resultatsRecherche(entreesRecherche(FAMILLE), requete).map((e) => e.id)).toEqual(ids);
  });

  it('lists the first eight of twelve matches, in node order', () => {
    const martins = Array.from({ length: 12 }, (_, i) => personne(`m${i}`, `P${i}`, 'Martin'));
    const trouves = resultatsRecherche(entreesRecherche([union('u'), ...martins]), 'mart');
    expect(trouves.map((e) => e.id)).toEqual(['m0', 'm1', 'm2', 'm3', 'm4', 'm5', 'm6', 'm7']);
    expect(trouves[0]!.label).toBe('P0 Martin');
  });

  it('labels an unnamed person in the current language', () => {
    const sansNom = [personne('x')];
    expect(entreesRecherche(sansNom)[0]!.label).toBe('Sans nom');
    setLanguage('en');
    try {
      expect(entreesRecherche(sansNom)[0]!.label).toBe('Unnamed');
      expect(resultatsRecherche(entreesRecherche(sansNom), 'unn').map((e) => e.id)).toEqual(['x']);
    } finally {
      setLanguage('fr');
    }
  });
});
