import { describe, expect, it } from 'vitest';

import { appliquerChangements, partager, partagerListe } from './partage';

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null) {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

// A person node as the engine's view gives it, parsed afresh each time.
const personne = (id: string, prenom: string, x = 0) =>
  deepFreeze({
    id,
    type: 'genogram',
    position: { x, y: 0 },
    data: { metadata: { identity: { firstName: prenom, clinical: ['addiction'] }, timeline: [] }, evenements: true },
  });

describe('partagerListe', () => {
  const avant = deepFreeze([personne('patient', 'Léa'), personne('node-2', 'Paul'), personne('node-3', 'Anne')]);

  it('gives back the previous list itself when the new one is equal throughout', () => {
    const apres = deepFreeze([personne('patient', 'Léa'), personne('node-2', 'Paul'), personne('node-3', 'Anne')]);
    expect(partagerListe(avant, apres)).toBe(avant);
  });

  it('keeps every untouched person, and the untouched parts of the one that changed', () => {
    const apres = deepFreeze([personne('patient', 'Léa'), personne('node-2', 'Pierre'), personne('node-3', 'Anne')]);
    const liste = partagerListe(avant, apres);
    expect(liste).not.toBe(avant);
    expect(liste[0]).toBe(avant[0]);
    expect(liste[2]).toBe(avant[2]);
    expect(liste[1]).toEqual(apres[1]);
    expect(liste[1]!.data.metadata).not.toBe(avant[1]!.data.metadata);
    expect(liste[1]!.data.metadata.identity.clinical).toBe(avant[1]!.data.metadata.identity.clinical);
    expect(liste[1]!.position).toBe(avant[1]!.position);
  });

  it('keeps the drawing data of a person that only moved', () => {
    const apres = deepFreeze([personne('patient', 'Léa', 40), personne('node-2', 'Paul'), personne('node-3', 'Anne')]);
    const [deplacee] = partagerListe(avant, apres);
    expect(deplacee).not.toBe(avant[0]);
    expect(deplacee!.position).toEqual({ x: 40, y: 0 });
    expect(deplacee!.data).toBe(avant[0]!.data);
  });

  it('matches by id, so that an insertion or a removal leaves the others shared', () => {
    const insere = partagerListe(avant, deepFreeze([personne('node-9', 'Noé'), ...avant.map((p) => ({ ...p }))]));
    expect(insere.slice(1)).toEqual(avant);
    insere.slice(1).forEach((p, i) => expect(p).toBe(avant[i]));

    const retire = partagerListe(avant, deepFreeze([personne('patient', 'Léa'), personne('node-3', 'Anne')]));
    expect(retire).toEqual([avant[0], avant[2]]);
    expect(retire[1]).toBe(avant[2]);
  });
});

describe('partager', () => {
  it.each([
    ['a member added', { a: 1 }, { a: 1, b: 2 }],
    ['a member gone', { a: 1, b: 2 }, { a: 1 }],
    ['a member gone and another added', { a: 1, b: undefined }, { a: 1, c: undefined }],
    ['an undefined member replaced by a missing one', { a: 1, b: undefined }, { a: 1 }],
    ['a longer list', { l: [1, 2] }, { l: [1, 2, 3] }],
    ['an object turned into a list', { v: { 0: 'x' } }, { v: ['x'] }],
    ['a number turned into a text', { v: 1 }, { v: '1' }],
  ])('sees %s as a change', (_, avant, apres) => {
    const resultat = partager(deepFreeze(avant), deepFreeze(apres));
    expect(resultat).not.toBe(avant);
    expect(resultat).toStrictEqual(apres);
  });
});

describe('appliquerChangements', () => {
  const avant = deepFreeze([personne('patient', 'Léa'), personne('node-2', 'Paul'), personne('node-3', 'Anne')]);

  it('gives back the previous list itself when nothing changed', () => {
    expect(appliquerChangements(avant, { taille: 3, indices: [], elements: [] })).toBe(avant);
  });

  it('puts the changed element in place and keeps every other one without looking at it', () => {
    const liste = appliquerChangements(avant, { taille: 3, indices: [1], elements: [personne('node-2', 'Pierre')] });
    expect(liste.map((p) => p.data.metadata.identity.firstName)).toEqual(['Léa', 'Pierre', 'Anne']);
    expect(liste[0]).toBe(avant[0]);
    expect(liste[2]).toBe(avant[2]);
    // The changed person still shares what did not change.
    expect(liste[1]!.position).toBe(avant[1]!.position);
    expect(liste[1]!.data.metadata.identity.clinical).toBe(avant[1]!.data.metadata.identity.clinical);
  });

  it('shares with the element of the same id when the places moved, and follows a longer or shorter list', () => {
    // A frame put in front: every place shifts by one.
    const cadre = { ...personne('cadre-Nid', ''), type: 'household' };
    const decale = appliquerChangements(avant, {
      taille: 4,
      indices: [0, 1, 2, 3],
      elements: [cadre, personne('patient', 'Léa'), personne('node-2', 'Paul'), personne('node-3', 'Anne')],
    });
    expect(decale.slice(1)).toEqual(avant);
    decale.slice(1).forEach((p, i) => expect(p).toBe(avant[i]));

    const ajoute = appliquerChangements(avant, { taille: 4, indices: [3], elements: [personne('node-9', 'Noé')] });
    expect(ajoute.map((p) => p.id)).toEqual(['patient', 'node-2', 'node-3', 'node-9']);
    const retire = appliquerChangements(avant, { taille: 2, indices: [], elements: [] });
    expect(retire).toEqual(avant.slice(0, 2));
  });

  it('takes a whole list, without indices, as a new view matched by id', () => {
    const liste = appliquerChangements(avant, {
      taille: 3,
      elements: [personne('patient', 'Léa'), personne('node-2', 'Paul'), personne('node-3', 'Anne')],
    });
    expect(liste).toBe(avant);
  });
});
