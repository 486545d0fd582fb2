import { describe, expect, it } from 'vitest';

import type { CanvasEdge } from '../../canvas';
import { LignesCanevas } from './lignesCouple';

const ligne = (id: string, source: string, target: string, targetHandle: string): CanvasEdge => ({
  id,
  source,
  target,
  targetHandle,
  type: 'relation',
});

describe('the other half of a couple line', () => {
  const gauche = ligne('e1', 'a', 'u1', 'union-left');
  const droite = ligne('e2', 'b', 'u1', 'union-right');
  const enfant = ligne('e3', 'u1', 'c', 'child-top');
  const ailleurs = ligne('e4', 'd', 'u2', 'union-left');

  it.each([
    ['the left half finds the right one', 'e1', 'u1', 'e2'],
    ['the right half finds the left one', 'e2', 'u1', 'e1'],
    ['a union with one half has no other', 'e4', 'u2', undefined],
    ['a line into an unknown union has none', 'e9', 'u9', undefined],
  ])('%s', (_cas, id, union, attendu) => {
    const lignes = new LignesCanevas();
    lignes.montrer([enfant, gauche, ailleurs, droite]);
    expect(lignes.autreMoitie(id, union)?.id).toBe(attendu);
  });

  it('never counts a line into a union point that is not a couple half', () => {
    const lignes = new LignesCanevas();
    lignes.montrer([gauche, ligne('e5', 'x', 'u1', 'child-top')]);
    expect(lignes.autreMoitie('e1', 'u1')).toBeUndefined();
  });

  it('reads the list shown last, not the one it indexed first', () => {
    const lignes = new LignesCanevas();
    const avant = [gauche, droite];
    lignes.montrer(avant);
    expect(lignes.autreMoitie('e1', 'u1')?.source).toBe('b');
    lignes.montrer([gauche, ligne('e2', 'z', 'u1', 'union-right')]);
    expect(lignes.autreMoitie('e1', 'u1')?.source).toBe('z');
    lignes.montrer(avant);
    expect(lignes.autreMoitie('e1', 'u1')?.source).toBe('b');
  });
});
