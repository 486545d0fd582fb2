// The same engine calls through the WebAssembly module (in Node) and through
// the native command-line tool must give identical answers.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const wasmDir = resolve(root, 'app/generated');
const cli = resolve(root, 'build/bin/ziridarivo-cli');

const { default: createEngine } = await import(resolve(wasmDir, 'ziridarivo-engine.mjs'));
const engine = await createEngine({ wasmBinary: readFileSync(resolve(wasmDir, 'ziridarivo-engine.wasm')) });

function inLanguage(langue, calls) {
  return calls.map(([nom, args]) => [nom, args, langue]);
}

async function compare(calls) {
  for (const [nom, args, langue] of calls) {
    const nativeOut = execFileSync(cli, ['call', '--langue', langue, nom, JSON.stringify(args)], { encoding: 'utf8' }).trim();
    engine.appeler('setLanguage', JSON.stringify([langue]));
    const wasmOut = engine.appeler(nom, JSON.stringify(args));
    assert.equal(wasmOut, nativeOut, `${langue} ${nom}(${JSON.stringify(args)})`);
    assert.ok(!wasmOut.includes('"seam.interne"'), `${nom} failed: ${wasmOut}`);
  }
}

test('catalogue lookups agree', async () => {
  const lookups = [
    ['traduire', ['reglages.journal.corps', { n: 0 }]],
    ['traduire', ['reglages.journal.corps', { n: 1 }]],
    ['traduire', ['reglages.journal.corps', { n: 7 }]],
    ['traduire', ['reglages.journal.corps', { n: 1.5 }]],
    ['traduire', ['journal.titre', { version: '0.11.1' }]],
    ['traduire', ['journal.titre', { autre: 1 }]],
    ['traduire', ['cle.absente']],
    ['traduire', ['notation.sansNom']],
    ['valuesInAllLanguages', ['notation.sansNom']],
    ['toPseudo', ['Sans nom {nom}']],
    ['pluralCategory', ['fr', 0]],
    ['pluralCategory', ['en', 0]],
    ['pluralCategory', ['fr', 1000000]],
    ['compareText', ['é', 'f', null]],
    ['compareText', ['a', 'A', { sensitivity: 'base' }]],
    ['compareText', ['item 2', 'item 10', { numeric: true }]],
    ['catalogue', ['en']],
  ];
  await compare([...inLanguage('fr', lookups), ...inLanguage('en', lookups), ...inLanguage('pseudo', lookups)]);
});

test('number and JSON text forms agree, including on random doubles', async () => {
  let seed = 12345;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const values = [0, -0, 1, -1, 0.1, 0.30000000000000004, 1e21, 1e-7, 5e-324, 1.7976931348623157e308, 123.456];
  for (let i = 0; i < 20000; i += 1) {
    const magnitude = Math.pow(10, Math.floor(random() * 40) - 20);
    values.push((random() - 0.5) * magnitude);
  }
  // Around powers of two the doubles below are twice as close as those above.
  const bits = new DataView(new ArrayBuffer(8));
  for (let exponent = -1074; exponent <= 1023; exponent += 7) {
    const power = Math.pow(2, exponent);
    bits.setFloat64(0, power);
    const below = bits.getBigUint64(0) - 1n;
    bits.setBigUint64(0, below);
    values.push(power, bits.getFloat64(0), power * (1 + Number.EPSILON));
  }
  // Drawing coordinates: integers, halves and two-decimal values.
  for (let i = -2000; i <= 2000; i += 1) values.push(i / 4, i / 100, i * 1.1);
  const texts = JSON.parse(engine.appeler('stringify', JSON.stringify([values]))).ok;
  assert.equal(texts, JSON.stringify(values));
  // The native build finds the shortest digits its own way (its C++ library
  // converts doubles): every value through it too, in pieces that fit in one
  // command-line argument.
  for (let start = 0; start < values.length; start += 3000) {
    const piece = values.slice(start, start + 3000);
    const nativeOut = execFileSync(cli, ['call', 'stringify', JSON.stringify([piece])], { encoding: 'utf8' });
    assert.equal(JSON.parse(nativeOut).ok, JSON.stringify(piece), `values from ${start}`);
  }
  for (const value of values.slice(0, 200)) {
    const answer = JSON.parse(engine.appeler('formatNumber', JSON.stringify([value])));
    assert.equal(answer.ok, String(value), `formatNumber(${value})`);
  }
  const document = { nodes: [{ id: 'patient', position: { x: 12.5, y: -0.1 }, data: { n: 1e-7, t: 'é"\n\u0001' } }], nextId: 2 };
  const text = JSON.parse(engine.appeler('stringify', JSON.stringify([document, 2]))).ok;
  assert.equal(text, JSON.stringify(document, null, 2));
  await compare(inLanguage('fr', [['stringify', [document, 2]], ['stringify', [values.slice(0, 50)]]]));
});

// A small family: Paul and Anne (union-3, divorce on the left half, separation
// on the right) with their child Marc; an orphan union-9 with one partner and
// no child; fields the engine does not know at every level.
const person = (id, firstName, extra = {}) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  selected: false,
  data: { metadata: { identity: { firstName, lastName: 'Durand', gender: 'homme', couleurPerso: 'bleu' }, isPatient: id === 'patient', ...extra } },
});
const half = (id, source, handle, union, structuralType) => ({
  id, source, sourceHandle: handle === 'union-left' ? 'right' : 'left', target: union, targetHandle: handle,
  type: 'relation', data: structuralType === undefined ? {} : { structuralType, inconnu: [1, 2.5] },
});
const family = {
  nodes: [
    person('patient', 'Marc'),
    person('node-2', 'Paul'),
    person('node-4', 'Anne', { pinned: true }),
    { id: 'union-3', type: 'union', position: { x: 12.5, y: 0.1 }, data: {}, draggable: true },
    { id: 'union-9', type: 'union', position: { x: 0, y: 0 }, data: {} },
    person('node-10', ''),
  ],
  edges: [
    half('edge-5', 'node-2', 'union-left', 'union-3', 'divorce'),
    half('edge-6', 'node-4', 'union-right', 'union-3', 'separation'),
    { id: 'edge-7', source: 'union-3', sourceHandle: 'union-children', target: 'patient', targetHandle: 'top', type: 'relation', data: { structuralType: 'filiation' } },
    half('edge-11', 'node-10', 'union-left', 'union-9', undefined),
  ],
  nextId: 12,
};

test('document calls agree and keep what they do not know', async () => {
  const calls = [
    ['newRecordDocument', []],
    ['relireDocument', [family]],
    ['removeOrphanUnions', [family]],
    ['reconcileCoupleFields', [family]],
    ['applyCoupleFields', [family]],
    ['describeEdge', [family, 'edge-7']],
    ['describeEdge', [family, 'edge-11']],
    ['describeEdge', [family, 'edge-404']],
  ];
  await compare([...inLanguage('fr', calls), ...inLanguage('en', calls)]);

  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const ok = (nom, ...args) => JSON.parse(engine.appeler(nom, JSON.stringify(args))).ok;
  const pruned = ok('removeOrphanUnions', family);
  assert.deepEqual(pruned.nodes.map((n) => n.id), ['patient', 'node-2', 'node-4', 'union-3', 'node-10']);
  assert.deepEqual(pruned.edges.map((e) => e.id), ['edge-5', 'edge-6', 'edge-7']);
  assert.equal(JSON.stringify(ok('relireDocument', family).nodes), JSON.stringify(family.nodes));
  assert.deepEqual(ok('reconcileCoupleFields', family).desaccords, [
    { unionId: 'union-3', champ: 'structuralType', gauche: 'divorce', droite: 'separation', retenu: 'separation', noeuds: ['union-3', 'node-2', 'node-4'] },
  ]);
  assert.deepEqual(ok('applyCoupleFields', family).slice(0, 2).map((e) => e.data.structuralType), ['separation', 'separation']);
  assert.deepEqual(ok('describeEdge', family, 'edge-7'), { kind: 'filiation', people: ['Paul Durand', 'Anne Durand'], child: 'Marc Durand', entete: 'Paul Durand & Anne Durand → Marc Durand' });
});

test('anonymisation agrees', async () => {
  const nodes = family.nodes.map((n, i) =>
    n.type === 'genogram' && i % 2 === 0 ? { ...n, data: { ...n.data, metadata: { ...n.data.metadata, household: i % 4 === 0 ? ' Roux' : 'Abri' } } } : n,
  );
  const edges = family.edges.map((e, i) => (i === 0 ? { ...e, data: { ...e.data, eventLabel: 'm. 1990' } } : e));
  const calls = [
    ['anonymiseDocument', [nodes, edges, 'codes']],
    ['anonymiseDocument', [nodes, edges, 'initiales']],
    ['anonymiseDocument', [nodes, edges, 'aucun']],
    ['anonymiseName', [{ firstName: 'Marie-Claire', lastName: 'Dupont' }, 'initiales', 3]],
    ['anonymiseName', [{ firstName: 'Léa' }, 'codes', 12]],
    ['anonymiseName', [{ firstName: '', lastName: ' ' }, 'codes', 3]],
    ['householdLetters', [702]],
    ['householdLetters', [0.5]],
    ['vueDocument', [{ nodes, edges, nextId: 20 }, { anonymat: 'codes', foyerSelectionne: 'Roux' }]],
  ];
  for (const text of [' élodie', 'e\u0301lodie', 'ßara', '\u{1F600} sourire', 'אבי', '\uD800x', 'ǆemal', '']) {
    calls.push(['initialOf', [text]]);
  }
  await compare([...inLanguage('fr', calls), ...inLanguage('en', calls)]);
});

test('dates, kinship and family order agree', async () => {
  const calls = [
    ['parseApproxDate', ['vers 1980']],
    ['parseApproxDate', ['before 1982']],
    ['parseApproxDate', ['31/02/1980']],
    ['dateSortKey', ['12/05/1980']],
    ['ageText', ['vers 1950', '', '', '2026-12-15']],
    ['computeGenerations', [family, null]],
    ['ordonnerFamilles', [family, null]],
    ['kinship', [family, 'node-2', 'node-4']],
    ['markKinship', [family]],
  ];
  await compare([...inLanguage('fr', calls), ...inLanguage('en', calls)]);
});

test('kinship guards and editing operations agree, refusals travel as keys', async () => {
  const calls = [
    ['checkAddRelative', [family, 'pere', 'patient']],
    ['checkAddRelative', [family, 'demi-soeur', 'patient']],
    ['checkAddRelative', [family, 'enfant', 'node-2']],
    ['checkBond', [family, 'node-2', 'node-4']],
    ['checkAttachChild', [family, 'node-10', 'patient']],
    ['addRelative', [family, 'frere', 'patient', { firstName: 'Léo', lastName: 'Durand' }]],
    ['addRelative', [family, 'demi-soeur', 'patient', { sharedParentId: 'node-4' }]],
    ['addRelative', [family, 'enfant', 'node-2', { unionId: 'union-9' }]],
    ['addRelative', [family, 'pere', 'node-404', null]],
    ['createBond', [family, 'patient', 'node-2', 'violence-physique', null, 'bToA']],
    ['createBond', [family, 'patient', 'node-10', 'proche', 'jumeaux', null]],
    ['createCouple', [family, 'node-2', 'node-4']],
    ['attachChild', [family, 'node-10', 'patient', null]],
    ['linkHalfSiblings', [family]],
    ['deletePerson', [family, 'node-2']],
    ['deleteEdge', [family, 'edge-5']],
    ['setCoupleField', [family, 'edge-5', 'structuralType', 'filiation']],
    ['setCoupleField', [family, 'edge-6', 'dateUnion', '1985']],
    ['setPatient', [family, 'node-4', true]],
    ['nonDefaultFields', [family.edges[0]]],
  ];
  await compare([...inLanguage('fr', calls), ...inLanguage('en', calls)]);

  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const call = (nom, ...args) => JSON.parse(engine.appeler(nom, JSON.stringify(args)));
  const brother = call('addRelative', family, 'frere', 'patient', { firstName: 'Léo' }).ok;
  assert.equal(brother.newPersonId, 'node-12');
  assert.equal(brother.nextId, 14);
  assert.deepEqual(brother.newEdges.map((e) => [e.id, e.source, e.target]), [['edge-13', 'union-3', 'node-12']]);
  assert.deepEqual(call('addRelative', family, 'pere', 'node-404', null), {
    erreur: { cle: 'relation.err.personneIntrouvableId', parametres: { id: 'node-404' } },
  });
  assert.equal(call('checkAddRelative', family, 'pere', 'patient').ok.reason, 'Cette personne a déjà deux parents renseignés.');
  const abuse = call('createBond', family, 'patient', 'node-2', 'violence-physique', null, 'bToA').ok.newEdges[0];
  assert.deepEqual([abuse.source, abuse.target, abuse.data.direction], ['node-2', 'patient', 'aToB']);
});

// Circles, a diagonal cut-and-repair bond and a bent consanguineous couple:
// coordinates from square roots and unit vectors, rounded the same on both.
const drawn = (id, x, y, identity, metadata = {}) => ({ id, type: 'genogram', position: { x, y }, data: { metadata: { identity, ...metadata } } });
const drawing = {
  nodes: [
    drawn('m', 0, 0, { gender: 'homme', firstName: 'Luc & <Léo>', birthDate: 'vers 1950', deathDate: '2001', isDeceased: true }, { household: 'Été', timeline: [{ date: '1990', type: 'deuil' }] }),
    drawn('w', 190, 7, { gender: 'femme', clinical: ['recovery', 'addiction'] }, { household: 'abri', isPatient: true }),
    { id: 'u', type: 'union', position: { x: 113, y: 54 }, data: {} },
    drawn('a', 60, 230, { gender: 'non-binaire', firstName: 'Marie-Christine', lastName: 'Lefebvre-Dupont' }),
    drawn('b', 170, 241, { gender: 'femme', lifeSymbol: 'mort-ne' }),
  ],
  edges: [
    { id: 'e1', source: 'm', sourceHandle: 'right', target: 'u', targetHandle: 'union-left', type: 'relation', data: { structuralType: 'divorce', consanguineous: true } },
    { id: 'e2', source: 'w', sourceHandle: 'left', target: 'u', targetHandle: 'union-right', type: 'relation', data: { structuralType: 'divorce', consanguineous: true, dateUnion: '1983-06-11', dateDivorce: '1990' } },
    { id: 'f1', source: 'u', sourceHandle: 'union-children', target: 'a', targetHandle: 'top', type: 'relation', data: { structuralType: 'filiation', filiationKind: 'adoption' } },
    { id: 't', source: 'a', sourceHandle: 'top', target: 'b', targetHandle: 'top', type: 'relation', data: { structuralType: 'jumeaux-mono' } },
    { id: 'r', source: 'm', sourceHandle: 'bottom', target: 'b', targetHandle: 'left', type: 'relation', data: { emotionalType: 'rompue-reparee', incest: true } },
    { id: 'z', source: 'w', sourceHandle: 'bottom', target: 'a', targetHandle: 'right', type: 'relation', data: { emotionalType: 'fusionnelle-conflictuelle', direction: 'mutuelle' } },
  ],
};

test('drawing geometry and SVG text agree', async () => {
  const calls = [
    ['symbolePersonne', [drawing.nodes[1]]],
    ['annotationsImage', [drawing.nodes[0], '2026-12-15', true]],
    ['annotationsPersonne', [drawing.nodes[3], '2026-12-15']],
    ['geometrieRelations', [drawing, 'image']],
    ['geometrieRelations', [drawing, 'canevas']],
    ['legendeSvg', [drawing, 552, { evenements: true }]],
    ['entreesLegende', []],
    ['cadresFoyers', [drawing]],
    ['nomsFoyers', [drawing]],
    ['demiLargeurContour', ['femme', 7.3]],
  ];
  await compare([...inLanguage('fr', calls), ...inLanguage('en', calls)]);
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const ok = (nom, ...args) => JSON.parse(engine.appeler(nom, JSON.stringify(args))).ok;
  assert.deepEqual(ok('nomsFoyers', drawing), ['abri', 'Été']);
  assert.equal(ok('demiLargeurContour', 'femme', 16), 19.21);
});

test('canvas relation views agree', async () => {
  // Each relation of the drawing as the canvas view asks for it: connection
  // points off the anchors (the canvas measures them on the rendered nodes),
  // then with the nodes' positions unknown.
  const byId = new Map(drawing.nodes.map((n) => [n.id, n]));
  const edges = drawing.edges.map((e, i) => (i === 3 ? { ...e, data: { ...e.data, siblingStagger: 16, eventLabel: 'nés le même jour' } } : e));
  const calls = [];
  for (const [i, edge] of edges.entries()) {
    const other = edges.find((o) => o !== edge && o.target === edge.target && o.targetHandle?.startsWith('union-') && edge.targetHandle?.startsWith('union-'));
    const points = [{ x: 60.5 + i, y: 37.25 }, { x: 124.75, y: 66.5 - i / 3 }];
    calls.push(['dessinRelationCanevas', [edge, ...points, byId.get(edge.source), byId.get(edge.target), other ? byId.get(other.source) : null]]);
    calls.push(['dessinRelationCanevas', [edge, ...points, null, { id: edge.target, position: {} }, null]]);
  }
  calls.push(['dessinRelationCanevas', [edges[0], { x: 1 }, { x: 0, y: 0 }, null, null, null]]);
  await compare([...inLanguage('fr', calls), ...inLanguage('en', calls)]);
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const answer = (args) => JSON.parse(engine.appeler('dessinRelationCanevas', JSON.stringify(args)));
  assert.deepEqual(answer(calls.at(-1)[1]).erreur, { cle: 'seam.argument', parametres: { position: 1 } });
  // Several lines in one call: each drawing as its own call gives it, in order.
  const lines = calls.slice(0, -1).map(([, args]) => args);
  const together = JSON.parse(engine.appeler('dessinsRelationsCanevas', JSON.stringify([lines]))).ok;
  assert.deepEqual(together, lines.map((args) => answer(args).ok));
  assert.deepEqual(JSON.parse(engine.appeler('dessinsRelationsCanevas', JSON.stringify([[calls.at(-1)[1]]]))).erreur.cle, 'seam.argument');
  const couple = answer(calls[2][1]).ok;
  assert.equal(couple.famille, 'couple');
  assert.equal(couple.trace.length, 1, 'the second line of a consanguineous couple');
  // The union lies off the partner's standard height: the canvas keeps the label on one line.
  assert.deepEqual(couple.libelle.lignes, ['m 1983-06-11 — d 1990']);
});

test('SVG documents and drawing diagnostics agree', async () => {
  const withChild = {
    nodes: [...drawing.nodes, drawn('c', 400, 7, { gender: 'homme', firstName: 'Zoé & <Ana>' }, { timeline: [{ date: '2001', type: 'sante' }] })],
    edges: [...drawing.edges, { id: 'f"2', source: 'u', sourceHandle: 'union-children', target: 'c', targetHandle: 'top', type: 'relation', data: { structuralType: 'filiation' } }],
  };
  const calls = [
    ['composerSvg', [drawing, {}, '2026-12-15']],
    ['composerSvg', [withChild, { legende: true, evenements: true, mention: 'Document anonymisé — noms remplacés. Structure familiale et dates conservées.' }, '2026-12-15']],
    ['composerSvg', [withChild, { squeletteSeul: true }, '2026-12-15']],
    ['composerSvg', [{ nodes: [{ id: 'u', type: 'union', position: { x: 0, y: 0 }, data: {} }], edges: [] }, {}, '2026-12-15']],
    ['diagnosticDessin', [drawing]],
    ['diagnosticDessin', [withChild]],
  ];
  await compare([...inLanguage('fr', calls), ...inLanguage('en', calls)]);
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const ok = (nom, ...args) => JSON.parse(engine.appeler(nom, JSON.stringify(args))).ok;
  const svg = ok('composerSvg', withChild, { legende: true }, '2026-12-15');
  assert.ok(svg.markup.startsWith(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="`));
  assert.ok(svg.markup.includes('data-edge="f&quot;2"'));
  assert.ok(svg.markup.includes('Zoé &amp; &lt;Ana&gt;'));
  assert.equal(ok('composerSvg', { nodes: [], edges: [] }, {}, '2026-12-15'), null);
  assert.deepEqual(Object.keys(ok('diagnosticDessin', withChild)), ['fil', 'conj', 'enj', 'fra', 'etr', 'larg']);
});

test('the command-line picture carries the kinship marks the editor shows', () => {
  // First cousins married to each other, and a sexual-violence bond between
  // an uncle and his niece: the file stores neither mark, the editor derives both.
  const at = (id, x, y, gender) => drawn(id, x, y, { firstName: id, gender });
  const couple = (union, a, b, x, y) => [
    { id: union, type: 'union', position: { x, y }, data: {} },
    half(`${union}-a`, a, 'union-left', union, 'mariage'),
    half(`${union}-b`, b, 'union-right', union, 'mariage'),
  ];
  const child = (union, id) => ({ id: `f-${id}`, source: union, sourceHandle: 'union-children', target: id, targetHandle: 'top', type: 'relation', data: { structuralType: 'filiation' } });
  const parts = [
    ...couple('u0', 'g1', 'g2', 128, 34), ...couple('u1', 'a', 'x', 18, 264), ...couple('u2', 'y', 'b', 348, 264),
    ...couple('u3', 'c', 'd', 128, 494),
  ];
  const cousins = {
    nodes: [
      at('g1', 0, 0, 'homme'), at('g2', 220, 0, 'femme'), at('a', -110, 230, 'homme'), at('x', 110, 230, 'femme'),
      at('y', 330, 230, 'homme'), at('b', 440, 230, 'femme'), at('c', 0, 460, 'homme'), at('d', 220, 460, 'femme'),
      ...parts.filter((p) => p.type === 'union'),
    ],
    edges: [
      ...parts.filter((p) => p.type === 'relation'),
      child('u0', 'a'), child('u0', 'b'), child('u1', 'c'), child('u2', 'd'),
      { id: 'abus', source: 'a', sourceHandle: 'bottom', target: 'd', targetHandle: 'top', type: 'relation', data: { structuralType: 'normal', emotionalType: 'violence-sexuelle' } },
    ],
  };
  const scratch = mkdtempSync(join(tmpdir(), 'zir-svg-'));
  try {
    const file = join(scratch, 'cousins.json');
    writeFileSync(file, JSON.stringify({ ...cousins, nextId: 40 }));
    const fromCli = execFileSync(cli, ['svg', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
    engine.appeler('setLanguage', JSON.stringify(['fr']));
    const ok = (nom, ...args) => JSON.parse(engine.appeler(nom, JSON.stringify(args))).ok;
    const today = new Date();
    const day = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`;
    const shown = { nodes: cousins.nodes, edges: ok('markKinship', cousins) };
    assert.ok(shown.edges.find((e) => e.id === 'u3-b').data.consanguineous, 'the cousins are marked');
    assert.ok(shown.edges.find((e) => e.id === 'abus').data.incest, 'the bond is marked');
    assert.equal(fromCli, ok('composerSvg', shown, {}, day).markup);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

test('placement agrees', async () => {
  // Three generations around a patient pinned off the grid, a remarriage,
  // and a family unrelated to the patient that slides towards it.
  const p = (id, birthDate = '', extra = {}) => ({ id, type: 'genogram', position: { x: 0, y: 0 }, data: { metadata: { identity: { firstName: id, birthDate }, ...extra } } });
  const u = (id) => ({ id, type: 'union', position: { x: 0, y: 0 }, data: {} });
  const pair = (union, a, b) => [half(`${union}-a`, a, 'union-left', union, 'mariage'), half(`${union}-b`, b, 'union-right', union, 'mariage')];
  const kid = (union, child) => ({ id: `${union}-${child}`, source: union, sourceHandle: 'union-children', target: child, targetHandle: 'top', type: 'relation', data: { structuralType: 'filiation' } });
  const tree = {
    nodes: [
      p('gp1'), p('gp2'), u('ug'), p('dad', '1950'), p('aunt', '1953'), p('mum'), u('up'),
      p('pat', '1980', { isPatient: true, pinned: true }), p('sis', '1984'), p('ex'), u('ue'), p('wife'), u('uw'),
      p('k1', '2005'), p('k2', '2012'), p('k3', '2014'), p('x1'), p('x2'), u('ux'), p('xk'),
    ],
    edges: [
      ...pair('ug', 'gp1', 'gp2'), kid('ug', 'dad'), kid('ug', 'aunt'),
      ...pair('up', 'dad', 'mum'), kid('up', 'pat'), kid('up', 'sis'),
      ...pair('ue', 'pat', 'ex'), kid('ue', 'k1'),
      ...pair('uw', 'pat', 'wife'), kid('uw', 'k2'), kid('uw', 'k3'),
      ...pair('ux', 'x1', 'x2'), kid('ux', 'xk'),
    ],
  };
  tree.nodes[7].position = { x: 333.5, y: 3 };
  tree.edges.find((e) => e.id === 'ue-b').data.dateUnion = '2003';
  tree.edges.find((e) => e.id === 'uw-b').data.dateUnion = '2010';
  const unpinned = { ...tree, nodes: tree.nodes.map((n) => (n.id === 'pat' ? p('pat', '1980', { isPatient: true }) : n)) };
  const calls = [
    ['placerNoeuds', [family, null]],
    ['placerNoeuds', [drawing, null]],
    ['placerNoeuds', [tree, null]],
    ['placerNoeuds', [unpinned, null]],
    ['placerNoeuds', [unpinned, 'dad']],
    ['placerNoeuds', [{ nodes: [], edges: [] }, null]],
  ];
  await compare(inLanguage('fr', calls));
  const ok = (nom, ...args) => JSON.parse(engine.appeler(nom, JSON.stringify(args))).ok;
  const placed = ok('placerNoeuds', tree, null);
  assert.deepEqual(placed.map((n) => n.id), tree.nodes.map((n) => n.id));
  assert.deepEqual(placed[7], tree.nodes[7]);
  const free = ok('placerNoeuds', unpinned, null);
  assert.equal(free[7].position.x, 0);
  // Laid out as around x 0, then moved over to the patient's own place.
  assert.deepEqual(placed.map((n) => n.position.x - 333.5), free.map((n) => n.position.x));
});

// A generated genogram written by the native tool, as both builds read it.
function generated(persons, seed) {
  const record = JSON.parse(execFileSync(cli, ['generate', String(persons), String(seed)], { encoding: 'utf8' }));
  return { nodes: record.nodes, edges: record.edges, nextId: record.nextId };
}

test('automatic layout and its score agree', async () => {
  // Two unions of one person (the couple flip), a pinned partner, stored
  // positions to keep the order of, and generated families.
  const p = (id, x = 0, y = 0, extra = {}) => ({ id, type: 'genogram', position: { x, y }, data: { metadata: { identity: { firstName: id }, ...extra } } });
  const u = (id) => ({ id, type: 'union', position: { x: 0, y: 0 }, data: {} });
  const pair = (union, a, b, dateUnion) => [
    half(`${union}-a`, a, 'union-left', union, 'mariage'),
    { ...half(`${union}-b`, b, 'union-right', union, 'mariage'), data: { structuralType: 'mariage', dateUnion } },
  ];
  const twoUnions = {
    nodes: [p('pp'), p('a', 138, 0, { pinned: true }), p('b'), u('t1'), u('t2')],
    edges: [...pair('t1', 'pp', 'a', '1980'), ...pair('t2', 'pp', 'b', '1990')],
  };
  const remembered = {
    nodes: [p('pp', 500, 0, { isPatient: true }), p('a', 260, 0), p('b', 40, 0), u('t1'), u('t2')],
    edges: [...pair('t1', 'pp', 'a', '1980'), ...pair('t2', 'pp', 'b', '1990')],
  };
  const small = generated(25, 7);
  const larger = generated(60, 3);
  const calls = [
    ['organiserGenogramme', [family]],
    ['organiserGenogramme', [drawing]],
    ['organiserGenogramme', [twoUnions]],
    ['organiserGenogramme', [remembered]],
    ['organiserGenogramme', [small]],
    ['organiserGenogramme', [larger]],
    ['organiserGenogramme', [{ nodes: [], edges: [] }]],
    ['noteMiseEnPage', [{ fil: 1, conj: 2, enj: 3, fra: 4, etr: 0.1, larg: 7.3, inv: 5 }]],
    ['noteMiseEnPage', [{ larg: 2.3454545454545452 }]],
    ['noteMiseEnPage', [{}]],
    ['noteMiseEnPage', [null]],
  ];
  await compare(inLanguage('fr', calls));

  const ok = (nom, ...args) => JSON.parse(engine.appeler(nom, JSON.stringify(args))).ok;
  for (const doc of [family, twoUnions, small, larger]) {
    const laid = ok('organiserGenogramme', doc);
    assert.deepEqual(laid.map((n) => n.id), doc.nodes.map((n) => n.id));
    doc.nodes.forEach((node, i) => {
      if (node.data?.metadata?.pinned) assert.deepEqual(laid[i], node);
      assert.ok(Number.isFinite(laid[i].position.x) && Number.isFinite(laid[i].position.y));
    });
  }
  // The person with two unions stands between its partners.
  const [pp, a, b] = ok('organiserGenogramme', twoUnions);
  assert.ok((a.position.x - pp.position.x) * (b.position.x - pp.position.x) < 0);
  assert.equal(ok('noteMiseEnPage', { fil: 1, conj: 2, enj: 3, fra: 4, etr: 0.1, larg: 7.3, inv: 5 }), 9 + 3 + 8 + 0.1 + 14.6 + 15);
  assert.equal(ok('noteMiseEnPage', {}), 0);
  assert.deepEqual(JSON.parse(engine.appeler('noteMiseEnPage', '[null]')), { erreur: { cle: 'seam.argument', parametres: { position: 0 } } });
});
