// The branches of the layers panel and what folding hides: the WebAssembly
// module (in Node) and the native command-line tool give the same text.
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { cli, compare, engine } from './both-builds.mjs';

// The patient with both parents; his partner with both of hers; her brother,
// whose unnamed partner brought her own parents (a branch inside a branch).
const person = (id, firstName, isPatient = false) => ({
  id, type: 'genogram', position: { x: 0, y: 0 }, data: { metadata: { identity: { firstName, lastName: '' }, isPatient } },
});
const union = (id) => ({ id, type: 'union', position: { x: 0, y: 0 }, data: {} });
const couple = (u, left, right) => [
  { id: `${u}-l`, source: left, sourceHandle: 'right', target: u, targetHandle: 'union-left', type: 'relation', data: {} },
  { id: `${u}-r`, source: right, sourceHandle: 'left', target: u, targetHandle: 'union-right', type: 'relation', data: {} },
];
const child = (u, c) => ({ id: `${u}-${c}`, source: u, sourceHandle: 'union-children', target: c, targetHandle: 'top', type: 'relation', data: { structuralType: 'filiation' } });
const family = {
  nodes: [
    person('patient', 'Marc', true), person('dad', 'Paul'), person('mum', 'Anne'), union('u1'),
    person('julie', 'Julie'), union('u2'), person('pj1', 'Louis'), person('pj2', 'Rose'), union('u3'),
    person('hugo', 'Hugo'), person('sara', ''), union('u4'), person('ps1', 'Jean'), person('ps2', 'Lise'), union('u5'),
  ],
  edges: [
    ...couple('u1', 'dad', 'mum'), child('u1', 'patient'), ...couple('u2', 'patient', 'julie'),
    ...couple('u3', 'pj1', 'pj2'), child('u3', 'julie'), child('u3', 'hugo'),
    ...couple('u4', 'hugo', 'sara'), ...couple('u5', 'ps1', 'ps2'), child('u5', 'sara'),
  ],
};

function generated(persons, seed) {
  const record = JSON.parse(execFileSync(cli, ['generate', String(persons), String(seed)], { encoding: 'utf8' }));
  return { nodes: record.nodes, edges: record.edges, nextId: record.nextId };
}

test('branch trees and hidden sets agree on both builds', () => {
  for (const langue of ['fr', 'en']) {
    const tree = compare(langue, 'trouverBranches', [family, null]).ok;
    assert.deepEqual(tree.map((b) => [b.attacheId, b.nbPersonnes]), [['julie', 6]]);
    assert.equal(tree[0].enfants[0].enfants[0].nom, langue === 'fr' ? 'Sans nom' : 'Unnamed');
    assert.deepEqual(compare(langue, 'trouverBranches', [family, 'pj1']).ok.map((b) => b.attacheId), ['hugo', 'julie']);
    assert.deepEqual(compare(langue, 'masquesBranches', [tree, ['hugo']]).ok, ['sara', 'u4', 'ps1', 'ps2', 'u5']);
  }
  for (const [persons, seed] of [[60, 3], [120, 11]]) {
    const document = generated(persons, seed);
    const tree = compare('fr', 'trouverBranches', [document, null]).ok;
    assert.ok(tree.length > 0, `${persons} persons hold branches`);
    const folded = tree.slice(0, 2).map((b) => b.attacheId);
    assert.ok(compare('fr', 'masquesBranches', [tree, folded]).ok.length >= 4);
  }
});

test('wrong arguments are refused as keys, not as failures', () => {
  for (const args of [[{ nodes: 'x' }, 7], [[{ attacheId: 'a' }], []], [[], 'julie'], [[{ attacheId: 'a', membres: [1] }], []]]) {
    const nom = Array.isArray(args[0]) ? 'masquesBranches' : 'trouverBranches';
    assert.equal(compare('fr', nom, args).erreur.cle, 'seam.argument', JSON.stringify(args));
  }
  // No index patient in the document, or one that names no node: no branch.
  const withoutPatient = { ...family, nodes: family.nodes.map((n) => (n.id === 'patient' ? person('patient', 'Marc') : n)) };
  assert.deepEqual(compare('fr', 'trouverBranches', [withoutPatient, null]).ok, []);
  assert.deepEqual(compare('fr', 'trouverBranches', [family, 'node-404']).ok, []);
});

test('an open record answers its branches, branch sizes and relative guards from the document it holds', () => {
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const call = (nom, ...args) => {
    const answer = JSON.parse(engine.appeler(nom, JSON.stringify(args)));
    assert.ok('ok' in answer, `${nom}: ${JSON.stringify(answer.erreur)}`);
    return answer.ok;
  };
  const { session } = call('sessionOuvrir', { ...family, nextId: 100 });
  try {
    // The session lays the record out, which changes no branch.
    assert.deepEqual(call('sessionBranches', session), call('trouverBranches', family, null));
    assert.deepEqual(
      ['julie', 'hugo', 'sara', 'dad', 'patient'].map((id) => call('sessionTailleBranche', session, id)),
      [6, 3, 2, 0, 0],
    );
    const kinds = ['pere', 'mere', 'demi-frere', 'enfant'];
    for (const person of ['patient', 'sara', 'pj1']) {
      assert.deepEqual(
        call('sessionGardesParente', session, person, kinds),
        kinds.map((kind) => call('checkAddRelative', family, kind, person)),
        person,
      );
    }
  } finally {
    call('sessionFermer', session);
  }
});
