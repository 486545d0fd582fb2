// A small family for the accessibility journeys: Paul and Jeanne, married,
// parents of Léa, the index patient.
import { lien, union } from './fixtures';

const personne = (id: string, identity: object, patient = false) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { lastName: 'Roux', ...identity }, isPatient: patient } },
});

export const FAMILLE_CLAVIER = {
  id: 'patient-1765000000000-roux03',
  firstName: 'Léa',
  lastName: 'Roux',
  birthDate: '',
  createdAt: '2026-12-01T09:00:00.000Z',
  updatedAt: '2026-12-01T09:00:00.000Z',
  nextId: 10,
  nodes: [
    personne('node-paul', { firstName: 'Paul', gender: 'homme', birthDate: 'avant 1930' }),
    personne('node-jeanne', {
      firstName: 'Jeanne',
      gender: 'femme',
      birthDate: 'vers 1950',
      deathDate: '2010',
      isDeceased: true,
    }),
    union('union-1'),
    personne('patient', { firstName: 'Léa', gender: 'femme' }, true),
  ],
  edges: [
    lien('edge-pj', 'node-paul', 'right', 'union-1', 'union-left', { structuralType: 'mariage', dateUnion: '1975' }),
    lien('edge-jp', 'node-jeanne', 'left', 'union-1', 'union-right', { structuralType: 'mariage', dateUnion: '1975' }),
    lien('edge-fl', 'union-1', 'union-children', 'patient', 'top', { structuralType: 'filiation' }),
  ],
};

/** The same family, Paul and Jeanne living under one roof. */
export const FAMILLE_CLAVIER_FOYER = {
  ...FAMILLE_CLAVIER,
  nodes: FAMILLE_CLAVIER.nodes.map((n) =>
    n.id === 'node-paul' || n.id === 'node-jeanne'
      ? { ...n, data: { metadata: { ...(n.data as { metadata: object }).metadata, household: 'Roux' } } }
      : n,
  ),
};
