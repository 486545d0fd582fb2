// The family pattern analysis through the WebAssembly module: the same answer
// as the native command-line tool, and the open record's analysis (read where
// the session keeps it) the same as the plain call on its stored lists.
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

function ok(nom, ...args) {
  const answer = JSON.parse(engine.appeler(nom, JSON.stringify(args)));
  assert.ok('ok' in answer, `${nom}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

const person = (id, firstName, identity = {}, extra = {}) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { firstName, lastName: 'Roux', birthDate: '1960', ...identity }, ...extra } },
});
const union = (id) => ({ id, type: 'union', position: { x: 0, y: 0 }, data: {} });
const half = (id, source, target, targetHandle, data = {}) => ({
  id, source, sourceHandle: 'right', target, targetHandle, type: 'relation',
  data: { structuralType: 'mariage', dateUnion: '1980', ...data },
});
const filiation = (id, source, target) => ({
  id, source, sourceHandle: 'union-children', target, targetHandle: 'top', type: 'relation',
  data: { structuralType: 'filiation' },
});

// Rose and her granddaughter Léa share a condition; Léa's parents divorced
// and cut each other off; Léa's grandparents married without a date.
const document = {
  nodes: [
    person('patient', 'Léa', { clinical: ['illnessMental'] }, { isPatient: true }),
    person('paul', 'Paul'),
    person('marie', 'Marie'),
    person('rose', 'Rose', { clinical: ['illnessMental'], isDeceased: true, deathDate: '1999-03-04' }),
    person('jean', 'Jean'),
    union('u1'),
    union('u2'),
  ],
  edges: [
    half('h1', 'paul', 'u1', 'union-left', { emotionalType: 'rompue' }),
    half('h2', 'marie', 'u1', 'union-right', { structuralType: 'divorce' }),
    filiation('f1', 'u1', 'patient'),
    half('h3', 'jean', 'u2', 'union-left', { dateUnion: '' }),
    half('h4', 'rose', 'u2', 'union-right', { dateUnion: '' }),
    filiation('f2', 'u2', 'marie'),
  ],
  nextId: 10,
};

test('a small family gives the expected counters, as the native build does', () => {
  for (const langue of ['fr', 'en']) {
    engine.appeler('setLanguage', JSON.stringify([langue]));
    const args = [document.nodes, document.edges];
    const wasm = engine.appeler('analyseFamily', JSON.stringify(args));
    const native = execFileSync(cli, ['call', '--langue', langue, 'analyseFamily', JSON.stringify(args)], { encoding: 'utf8' }).trim();
    assert.equal(wasm, native, langue);
  }
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const analyse = ok('analyseFamily', document.nodes, document.edges);
  assert.deepEqual(
    analyse.compteurs.map(({ cle, n, noeuds }) => [cle, n, noeuds]),
    [
      ['illnessMental', 2, ['patient', 'rose']],
      ['deces', 1, ['rose']],
      ['separation', 1, ['u1', 'paul', 'marie']],
      ['rompu', 1, ['u1', 'paul', 'marie']],
    ],
  );
  assert.deepEqual(analyse.schemas.map((s) => s.detail), ['Rose (G-2) → Léa (G0)']);
  assert.deepEqual(analyse.chronologie, [{ tri: '1999-03-04', affiche: '04/03/1999', texte: 'Décès de Rose' }]);
  assert.deepEqual(analyse.manques.map((m) => [m.cle, m.n]), [['manque-date-union', 1]]);

  const badges = ok('analysisBadges', analyse.compteurs, document.nodes);
  assert.deepEqual(Object.keys(badges), ['patient', 'rose', 'paul', 'marie']);
  assert.deepEqual(badges.rose.map((b) => b.libelle), ['Trouble psychique', 'Décès']);
  assert.deepEqual(ok('analysisDate', 'avant 1982'), { tri: '1982', affiche: 'avant 1982' });
  assert.equal(ok('analysisDate', 'un jour'), null);
  assert.deepEqual([0, 2, -2].map((n) => ok('generationLabel', n)), ['G0', 'G+2', 'G-2']);
});

test("the open record's analysis equals the plain call on its stored lists", () => {
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  const { session } = ok('sessionOuvrir', document);
  try {
    const same = () => {
      const stored = ok('sessionDossier', session);
      const plain = ok('analyseFamily', stored.nodes, stored.edges);
      assert.deepEqual(ok('sessionAnalyseFamille', session), plain);
      return plain;
    };
    assert.deepEqual(same(), ok('analyseFamily', document.nodes, document.edges));
    // A change made in the session shows in its next analysis.
    ok('sessionCommande', session, { type: 'updatePerson', personId: 'jean', group: 'identity', field: 'isDeceased', value: true }, 1000);
    const after = same();
    assert.deepEqual(after.compteurs.find((c) => c.cle === 'deces').noeuds, ['rose', 'jean']);
  } finally {
    ok('sessionFermer', session);
  }
});
