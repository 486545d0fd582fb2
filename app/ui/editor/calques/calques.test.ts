// The engine wrapper of the layers panel: what it sends across the seam is
// only a projection of the document, and must find the same branches.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { beforeAll, describe, expect, it } from 'vitest';

import { appeler, calques, type GenogramDocument } from '../../../engine';
import { startMessages } from '../../messages';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../../generated/ziridarivo-engine.wasm')) });
});

describe('calques', () => {
  it('finds on the projected structure what the whole document holds', () => {
    for (const [personnes, graine] of [
      [150, 7],
      [400, 3],
    ]) {
      const doc = appeler<GenogramDocument>('genererGenogramme', personnes, graine);
      const entier = appeler<unknown>('trouverBranches', doc, null);
      const arbre = calques.trouverBranches(doc.nodes, doc.edges, null);
      expect(arbre.length).toBeGreaterThan(0);
      expect(arbre).toEqual(entier);
      expect(calques.trouverBranches(doc.nodes, doc.edges, 'node-404')).toEqual([]);
    }
  });

  it('hides the folded branches and keeps the objects it does not drop', () => {
    const doc = appeler<GenogramDocument>('genererGenogramme', 150, 7);
    const arbre = calques.trouverBranches(doc.nodes, doc.edges, null);
    const premiere = arbre[0]!;
    expect(calques.masques(arbre, new Set())).toEqual(new Set());
    const masques = calques.masques(arbre, new Set([premiere.attacheId, 'node-404']));
    expect(masques).toEqual(new Set(premiere.membres));

    const nodes = doc.nodes as { id: string }[];
    const edges = doc.edges as { id: string; source: string; target: string }[];
    const vus = calques.sansMasques(nodes, edges, masques);
    expect(vus.nodes).toEqual(nodes.filter((n) => !masques.has(n.id)));
    expect(vus.nodes[0]).toBe(nodes[0]);
    expect(vus.nodes.map((n) => n.id)).toContain(premiere.attacheId);
    expect(vus.edges.length).toBeLessThan(edges.length);
    expect(vus.edges.every((e) => !masques.has(e.source) && !masques.has(e.target))).toBe(true);
  });
});
