// The open record through the WebAssembly module, as the front end drives it:
// one scripted session (ids drawn and given back, undo and redo, refusals,
// the canvas view), and the view of a fixed document compared with the
// native command-line tool.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const wasmDir = resolve(root, 'app/generated');
const cli = resolve(root, 'build/bin/ziridarivo-cli');

const { default: createEngine } = await import(resolve(wasmDir, 'ziridarivo-engine.mjs'));
const engine = await createEngine({ wasmBinary: readFileSync(resolve(wasmDir, 'ziridarivo-engine.wasm')) });

const call = (nom, ...args) => JSON.parse(engine.appeler(nom, JSON.stringify(args)));
function ok(nom, ...args) {
  const answer = call(nom, ...args);
  assert.ok('ok' in answer, `${nom}: ${JSON.stringify(answer)}`);
  return answer.ok;
}
const refusal = (nom, ...args) => call(nom, ...args).erreur;

const patientOnly = {
  nodes: [{ id: 'patient', type: 'genogram', position: { x: 0, y: 0 }, data: { metadata: { identity: { firstName: 'Zoé' }, isPatient: true } } }],
  edges: [],
};

test('a scripted session: ids, undo and redo, coalescing, refusals', () => {
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const { session, etat } = ok('sessionOuvrir', patientOnly);
  assert.deepEqual(etat, { canUndo: false, canRedo: false, nextId: 2, revision: 0 });
  const command = (cmd, now) => ok('sessionCommande', session, cmd, now);

  let answer = command({ type: 'addRelative', personId: 'patient', relativeType: 'pere', fields: { firstName: 'Paul' } }, 1000);
  assert.deepEqual(answer.resultat, { newPersonId: 'node-2' });
  assert.equal(answer.etat.nextId, 6);
  assert.equal(answer.etat.canUndo, true);

  // Undone, the addition gives its numbers back to the next one.
  answer = command({ type: 'undo' }, 2000);
  assert.deepEqual([answer.resultat.done, answer.etat.nextId, answer.etat.canRedo], [true, 2, true]);
  answer = command({ type: 'addRelative', personId: 'patient', relativeType: 'mere' }, 3000);
  assert.equal(answer.resultat.newPersonId, 'node-2');
  assert.equal(answer.etat.canRedo, false);

  // Keystrokes less than 800 ms apart make one undo step.
  for (const [text, now] of [['L', 4000], ['Lu', 4300], ['Lua', 4900]]) {
    command({ type: 'updatePerson', personId: 'node-2', group: 'identity', field: 'firstName', value: text }, now);
  }
  const named = ok('sessionVue', session, {}).nodes.find((n) => n.id === 'node-2');
  assert.equal(named.data.metadata.identity.firstName, 'Lua');
  command({ type: 'undo' }, 6000);
  const unnamed = ok('sessionVue', session, {}).nodes.find((n) => n.id === 'node-2');
  assert.equal(unnamed.data.metadata.identity.firstName, '');
  assert.equal(ok('sessionEtat', session).canUndo, true);  // the addition is still there to undo

  // A refusal is the editor's translated message and changes nothing.
  const before = ok('sessionDossier', session);
  const stateBefore = ok('sessionEtat', session);
  assert.deepEqual(refusal('sessionCommande', session, { type: 'addRelative', personId: 'node-404', relativeType: 'pere' }, 7000), {
    cle: 'canevas.err.ajoutRelation',
    parametres: { motif: 'Personne introuvable : node-404' },
  });
  assert.equal(engine.traduire('canevas.err.ajoutRelation', JSON.stringify({ motif: 'Personne introuvable : node-404' })),
    'Impossible d’ajouter cette relation : Personne introuvable : node-404');
  assert.deepEqual(refusal('sessionCommande', session, { type: 'updatePerson', personId: 'patient', group: 'identity', field: 'firstName' }, 7000), {
    cle: 'session.commandeInvalide',
    parametres: { detail: 'updatePerson.value' },
  });
  assert.deepEqual(ok('sessionDossier', session), before);
  assert.deepEqual(ok('sessionEtat', session), stateBefore);

  // Confirmations asked before deleting.
  assert.equal(ok('sessionLiensPersonne', session, 'node-2'), 1);
  // Without its children line, the one-partner union goes with the mother's half.
  assert.equal(ok('sessionCascadeLien', session, 'edge-5'), 1);
  assert.equal(command({ type: 'deleteLine', edgeId: 'edge-5' }, 8000).resultat.n, 1);
  assert.deepEqual(ok('sessionDossier', session).edges, []);

  ok('sessionFermer', session);
  assert.deepEqual(refusal('sessionVue', session, {}), { cle: 'session.introuvable', parametres: {} });
  assert.deepEqual(refusal('sessionCommande', 99999, { type: 'undo' }, 0), { cle: 'session.introuvable', parametres: {} });
});

// Cousins c1 and c2 as a couple (their parents a and b are siblings), a
// household written with a trailing space, two nested sibling links and a
// one-partner union.
const person = (id, x, y, extra = {}) => ({ id, type: 'genogram', position: { x, y }, data: { metadata: { identity: { firstName: id }, ...extra } } });
const union = (id, x, y) => ({ id, type: 'union', position: { x, y }, data: {}, draggable: true });
const half = (id, source, union, side) => ({
  id, source, sourceHandle: side === 'union-left' ? 'right' : 'left', target: union, targetHandle: side, type: 'relation', data: { structuralType: 'mariage' },
});
const kid = (id, union, target) => ({ id, source: union, sourceHandle: 'union-children', target, targetHandle: 'top', type: 'relation', data: { structuralType: 'filiation' } });
const cousins = {
  nodes: [
    person('g1', 200, 0), person('g2', 400, 0), union('u0', 318, 34),
    person('a', 100, 230, { household: 'Nid ' }), person('b', 500, 230, { household: 'Nid' }),
    union('ua', 118, 264), union('ub', 518, 264),
    person('c1', 200, 460, { isPatient: true }), person('c2', 400, 460), union('uc', 318, 494),
    person('s1', 0, 460), person('s2', 600, 460),
  ],
  edges: [
    half('h1', 'g1', 'u0', 'union-left'), half('h2', 'g2', 'u0', 'union-right'),
    kid('k1', 'u0', 'a'), kid('k2', 'u0', 'b'),
    half('h3', 'a', 'ua', 'union-left'), kid('k3', 'ua', 'c1'), kid('k4', 'ua', 's1'),
    half('h4', 'b', 'ub', 'union-left'), kid('k5', 'ub', 'c2'), kid('k6', 'ub', 's2'),
    half('h5', 'c1', 'uc', 'union-left'), half('h6', 'c2', 'uc', 'union-right'),
    { id: 'outer', source: 's1', sourceHandle: 'right', target: 's2', targetHandle: 'left', type: 'relation', data: { structuralType: 'germain', siblingStagger: 41 } },
    { id: 'inner', source: 'c1', sourceHandle: 'right', target: 'c2', targetHandle: 'left', type: 'relation', data: { structuralType: 'germain' } },
  ],
  nextId: 2,
};

test('the canvas view: frames first, flags, kinship marks, routing annotations', () => {
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const view = ok('vueDocument', cousins, { foyerSelectionne: 'Nid', renommage: 'c2', evenements: false });
  assert.deepEqual(view.nodes.slice(0, 1).map((n) => [n.id, n.type, n.data.selected]), [['foyer:Nid', 'household', true]]);
  assert.deepEqual(view.nodes.slice(1).map((n) => n.id), cousins.nodes.map((n) => n.id));
  const node = (id) => view.nodes.find((n) => n.id === id);
  const edge = (id) => view.edges.find((e) => e.id === id);
  assert.equal(node('c2').data.editing, true);
  assert.equal(node('c1').data.editing, undefined);
  assert.equal(node('c1').data.evenements, false);
  assert.deepEqual([node('uc').focusable, node('uc').ariaLabel, node('uc').draggable], [false, 'Point d’union du couple', true]);

  for (const id of ['h5', 'h6']) assert.deepEqual([edge(id).data.consanguineous, edge(id).data.consanguinityDegree], [true, 'cousins germains']);
  assert.equal(edge('h1').data.consanguineous, undefined);
  assert.equal(edge('h5').focusable, false);
  assert.equal(edge('h6').focusable, undefined);
  assert.equal(edge('h3').focusable, undefined);  // a one-partner union keeps its only half
  assert.deepEqual(edge('h5').data.marqueCouple, edge('h6').data.marqueCouple);
  assert.equal(edge('inner').data.siblingStagger, 16);
  assert.equal(edge('outer').data.siblingStagger, undefined);

  const english = (engine.appeler('setLanguage', JSON.stringify(['en'])), ok('vueDocument', cousins, {}));
  assert.equal(english.edges.find((e) => e.id === 'h5').data.consanguinityDegree, 'first cousins');
  assert.equal(english.nodes.find((n) => n.id === 'uc').ariaLabel, 'Couple union point');
  engine.appeler('setLanguage', JSON.stringify(['fr']));
});

test('an open record shows the view of its own document', () => {
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const { session } = ok('sessionOuvrir', cousins);
  ok('sessionCommande', session, { type: 'updateLine', edgeId: 'h6', field: 'consanguinity', value: 'off' }, 0);
  const options = { foyerSelectionne: 'Nid', renommage: 'c1' };
  const shown = ok('sessionVue', session, options);
  const { nodes, edges, nextId } = ok('sessionDossier', session);
  assert.deepEqual(shown, ok('vueDocument', { nodes, edges, nextId }, options));
  assert.equal(shown.edges.find((e) => e.id === 'h5').data.consanguineous, undefined);
  ok('sessionFermer', session);
});

test('the view as changes since the last answer puts together the whole view', () => {
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const { session } = ok('sessionOuvrir', cousins);
  const held = { version: 0, nodes: [], edges: [] };
  const apply = (list, { taille, indices, elements }) => {
    if (!indices) return elements;
    const next = list.slice(0, taille);
    indices.forEach((i, k) => { next[i] = elements[k]; });
    return next;
  };
  const update = (options) => {
    const changes = ok('sessionVueDepuis', session, options, held.version);
    Object.assign(held, { version: changes.version, nodes: apply(held.nodes, changes.nodes), edges: apply(held.edges, changes.edges) });
    assert.deepEqual({ nodes: held.nodes, edges: held.edges, foyers: changes.foyers }, ok('sessionVue', session, options));
    return changes;
  };
  assert.equal(update({}).nodes.indices, undefined);
  ok('sessionCommande', session, { type: 'updatePerson', personId: 'c1', group: 'identity', field: 'firstName', value: 'Ana' }, 0);
  const typed = update({});
  // That person, and the lines whose spoken description names her.
  const naming = ok('sessionVue', session, {}).edges.flatMap((e, i) => (e.ariaLabel.includes('Ana') ? [i] : []));
  assert.ok(naming.length > 0);
  assert.deepEqual([typed.nodes.elements.map((n) => n.id), typed.edges.indices], [['c1'], naming]);
  ok('sessionCommande', session, { type: 'addRelative', personId: 'c1', relativeType: 'enfant' }, 1000);
  update({ renommage: 'c2' });
  ok('sessionCommande', session, { type: 'undo' }, 2000);
  update({ foyerSelectionne: 'Nid' });
  // Under an anonymisation mode: every person again, then a keystroke is one node.
  const switched = update({ foyerSelectionne: 'Nid', anonymat: 'initiales' });
  assert.ok(switched.nodes.elements.some((n) => n.id === 'c1' && n.data.metadata.identity.firstName === 'A.'));
  ok('sessionCommande', session, { type: 'updatePerson', personId: 'c1', group: 'identity', field: 'firstName', value: 'Bea' }, 3000);
  const anonymised = update({ foyerSelectionne: 'Nid', anonymat: 'initiales' });
  assert.deepEqual(anonymised.nodes.elements.map((n) => [n.id, n.data.metadata.identity.firstName]), [['c1', 'B.']]);
  update({ anonymat: 'codes' });
  assert.ok(refusal('sessionVueDepuis', session, {}, -1));
  ok('sessionFermer', session);
});

test('native and WebAssembly views of one document agree', () => {
  for (const options of [{ foyerSelectionne: 'Nid ', renommage: 'a' }, { foyerSelectionne: 'Nid', anonymat: 'codes' }]) {
    for (const langue of ['fr', 'en']) {
      const nativeOut = execFileSync(cli, ['call', '--langue', langue, 'vueDocument', JSON.stringify([cousins, options])], { encoding: 'utf8' }).trim();
      engine.appeler('setLanguage', JSON.stringify([langue]));
      assert.equal(engine.appeler('vueDocument', JSON.stringify([cousins, options])), nativeOut, langue);
    }
  }
});
