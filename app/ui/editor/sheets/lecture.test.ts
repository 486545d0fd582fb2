import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { beforeAll, describe, expect, it } from 'vitest';

import { gardes, lectures, type TypeParent } from '../../../engine';
import { startMessages } from '../../messages';
import { documentLu } from './lecture';
import type { LienFiche, NoeudFiche } from './types';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../../generated/ziridarivo-engine.wasm')) });
});

function geler<T>(valeur: T): T {
  if (valeur && typeof valeur === 'object' && !Object.isFrozen(valeur)) {
    Object.freeze(valeur);
    for (const enfant of Object.values(valeur)) geler(enfant);
  }
  return valeur;
}

const personne = (
  id: string,
  firstName: string,
  lastName: string,
  extra: Record<string, unknown> = {},
): NoeudFiche => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: {
    metadata: {
      identity: { firstName, lastName, gender: '', birthDate: '1970', lifeSymbol: '', clinical: [] },
      isPatient: false,
      household: 'Roux',
      clinicalNotes: 'Notes longues',
      timeline: [{ date: '1990', description: 'Départ', type: 'migration' }],
      ...extra,
    },
  },
});
const union = (id: string): NoeudFiche => ({ id, type: 'union', position: { x: 10, y: 0 }, data: {} });
const lien = (
  id: string,
  source: string,
  sourceHandle: string,
  target: string,
  targetHandle: string,
  data: object,
): LienFiche => ({
  id,
  source,
  sourceHandle,
  target,
  targetHandle,
  type: 'relation',
  data: { clinicalNotes: 'Notes', timeline: [{ date: '2000', description: 'Fête' }], ...data },
});

// Paul has two unions (Jeanne, and one without a partner from which Zoé
// hangs); Hugo and Léa are Paul and Jeanne's children, with a sexual abuse
// bond between them; an unnamed sibling of Paul hangs from a single parent.
const nodes = geler([
  personne('paul', 'Paul', 'Roux'),
  personne('jeanne', 'Jeanne', 'Morel'),
  union('u1'),
  personne('hugo', 'Hugo', 'Roux'),
  personne('lea', 'Léa', 'Roux', { isPatient: true }),
  union('u2'),
  personne('zoe', 'Zoé', 'Roux'),
  personne('aieul', '', ''),
  personne('oncle', 'Luc', ''),
]);
const edges = geler([
  lien('e1', 'paul', 'right', 'u1', 'union-left', { structuralType: 'mariage', dateUnion: '1975' }),
  lien('e2', 'jeanne', 'left', 'u1', 'union-right', { structuralType: 'mariage', consanguinity: 'force' }),
  lien('e3', 'u1', 'union-children', 'hugo', 'top', { structuralType: 'filiation' }),
  lien('e4', 'u1', 'union-children', 'lea', 'top', { structuralType: 'filiation', filiationKind: 'adoption' }),
  lien('e5', 'paul', 'right', 'u2', 'union-left', { structuralType: 'divorce' }),
  lien('e6', 'u2', 'union-children', 'zoe', 'top', { structuralType: 'filiation' }),
  lien('e7', 'hugo', 'right', 'lea', 'left', {
    emotionalType: 'violence-sexuelle',
    direction: 'aToB',
    eventLabel: 'depuis 2015',
  }),
  lien('e8', 'aieul', 'bottom', 'paul', 'top', { structuralType: 'filiation' }),
  lien('e9', 'aieul', 'bottom', 'oncle', 'top', { structuralType: 'filiation' }),
]);

describe('the light document the sheets ask the engine on', () => {
  const complet = { nodes, edges };
  const leger = documentLu(nodes, edges);
  const personnes = nodes.filter((n) => n.type === 'genogram').map((n) => n.id);
  const paires = personnes.flatMap((a) => personnes.map((b) => [a, b] as const));
  const TYPES: TypeParent[] = ['pere', 'mere', 'frere', 'soeur', 'demi-frere', 'demi-soeur', 'conjoint', 'enfant'];

  it('gets the same answers as the whole document from every guard and reading', () => {
    for (const id of personnes) {
      for (const type of TYPES) {
        expect(gardes.checkAddRelative(leger, type, id), `${type} ${id}`).toEqual(
          gardes.checkAddRelative(complet, type, id),
        );
      }
    }
    for (const [a, b] of paires) {
      expect(gardes.checkBond(leger, a, b)).toEqual(gardes.checkBond(complet, a, b));
      expect(gardes.checkCouple(leger, a, b)).toEqual(gardes.checkCouple(complet, a, b));
      expect(gardes.checkAttachChild(leger, a, b)).toEqual(gardes.checkAttachChild(complet, a, b));
    }
    for (const edge of edges) {
      expect(lectures.describeEdge(leger, edge.id)).toEqual(lectures.describeEdge(complet, edge.id));
      expect(lectures.incestMark(leger, edge.id)).toEqual(lectures.incestMark(complet, edge.id));
    }
    expect(lectures.unionKinship(leger, 'u1')).toEqual(lectures.unionKinship(complet, 'u1'));
    // The fixture reaches the answers that read names and line qualities.
    expect(lectures.incestMark(complet, 'e7').incest).toBe(true);
    expect(gardes.checkAttachChild(complet, 'jeanne', 'zoe').avertissement).toContain('Paul Roux');
  });

  it('stays the same object while only what the guards ignore changes, and follows names and lines', () => {
    const avecNotes = nodes.map((n) =>
      n.id === 'lea'
        ? { ...n, data: { metadata: { ...(n.data as { metadata: object }).metadata, clinicalNotes: 'Autre' } } }
        : n,
    );
    const avecDate = edges.map((e) => (e.id === 'e1' ? { ...e, data: { ...e.data, dateUnion: '1976' } } : e));
    expect(documentLu(avecNotes, avecDate)).toBe(leger);

    const renomme = nodes.map((n) =>
      n.id === 'lea'
        ? {
            ...n,
            data: {
              metadata: { ...(n.data as { metadata: { identity: object } }).metadata, identity: { firstName: 'Lia' } },
            },
          }
        : n,
    );
    expect(documentLu(renomme, edges)).not.toBe(leger);
    const requalifie = edges.map((e) => (e.id === 'e7' ? { ...e, data: { ...e.data, emotionalType: 'proche' } } : e));
    expect(documentLu(nodes, requalifie)).not.toBe(documentLu(renomme, edges));
  });
});
