// The analysis on the canvas lists: what is dimmed, and that an element
// whose dots and dimming did not change stays the same object (its view is
// then not drawn again when another item becomes active).
import { describe, expect, it } from 'vitest';

import type { CanvasEdge, CanvasNode } from '../../canvas';
import { ProjectionCanevas, type ProjectionAnalyse } from './projection';

const noeud = (id: string, type: string): CanvasNode =>
  Object.freeze({ id, type, position: { x: 0, y: 0 }, data: Object.freeze({ label: id }) });
const lien = (id: string, source: string, target: string): CanvasEdge =>
  Object.freeze({ id, source, target, type: 'relation', data: Object.freeze({ structuralType: 'mariage' }) });

const NOEUDS = [noeud('Foyer', 'household'), noeud('a', 'genogram'), noeud('b', 'genogram'), noeud('u', 'union')];
const LIENS = [lien('ab', 'a', 'b'), lien('au', 'a', 'u'), lien('bu', 'b', 'u')];
const ROUGE = Object.freeze([Object.freeze({ libelle: 'Décès', couleur: '#182737' })]);
const PASTILLES = Object.freeze({ a: ROUGE });
const projection = (eclaires: string[] | null): ProjectionAnalyse => ({
  pastilles: PASTILLES,
  eclaires: eclaires && new Set(eclaires),
});

describe('analysis on the canvas', () => {
  it('changes nothing while the panel is closed', () => {
    const p = new ProjectionCanevas();
    expect(p.listeNoeuds(NOEUDS, null)).toBe(NOEUDS);
    expect(p.listeLiens(LIENS, null)).toBe(LIENS);
  });

  it('gives every person its dots, and dims only outside the active item', () => {
    const p = new ProjectionCanevas();
    const sansItem = p.listeNoeuds(NOEUDS, projection(null));
    expect(sansItem.map((n) => n.data.analyse ?? null)).toEqual([
      null,
      { pastilles: ROUGE, estompe: false },
      null,
      null,
    ]);
    // Nothing to draw differently: the very same objects, which the canvas does not draw again.
    expect(sansItem.map((n, i) => n === NOEUDS[i])).toEqual([true, false, true, true]);
    expect(p.listeLiens(LIENS, projection(null))).toBe(LIENS);

    const item = projection(['a', 'u']);
    const noeuds = p.listeNoeuds(NOEUDS, item);
    expect(noeuds.map((n) => [n.id, n.data.analyse ?? null, n.style ?? null, n.data.analyseEstompe ?? false])).toEqual([
      ['Foyer', null, { opacity: 0.15, pointerEvents: 'none' }, true],
      ['a', { pastilles: ROUGE, estompe: false }, null, false],
      ['b', { pastilles: [], estompe: true }, null, false],
      ['u', null, null, false],
    ]);
    expect(p.listeLiens(LIENS, item).map((l) => [l.id, l.data?.analyseEstompe ?? false])).toEqual([
      ['ab', true],
      ['au', false],
      ['bu', true],
    ]);
  });

  it('keeps the same object for an element whose projection did not change', () => {
    const p = new ProjectionCanevas();
    const avant = p.listeNoeuds(NOEUDS, projection(['a']));
    const liensAvant = p.listeLiens(LIENS, projection(['a']));
    const apres = p.listeNoeuds(NOEUDS, projection(['a', 'u']));
    const liensApres = p.listeLiens(LIENS, projection(['a', 'u']));
    expect(apres.map((n, i) => n === avant[i])).toEqual([true, true, true, false]);
    expect(liensApres.map((l, i) => l === liensAvant[i])).toEqual([true, false, true]);
  });
});
