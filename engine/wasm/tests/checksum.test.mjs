// Record files written by the browser's JavaScript and by the engine must be
// the same text and carry the same checksum, on the WebAssembly and the native
// build alike: a file exported by one is checked by the other.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const wasmDir = resolve(root, 'app/generated');
const cli = resolve(root, 'build/bin/ziridarivo-cli');
const fixtures = resolve(root, 'engine/document/tests/fixtures/record-files');

const { default: createEngine } = await import(resolve(wasmDir, 'ziridarivo-engine.mjs'));
const engine = await createEngine({ wasmBinary: readFileSync(resolve(wasmDir, 'ziridarivo-engine.wasm')) });

const scratch = mkdtempSync(join(tmpdir(), 'zir-checksum-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// An engine call whose argument array is given as JSON text, so that its key
// order is exactly the one written.
function callText(nom, argsText) {
  const answer = JSON.parse(engine.appeler(nom, argsText));
  assert.ok('ok' in answer, `${nom}: ${JSON.stringify(answer)}`);
  return answer.ok;
}
const call = (nom, ...args) => callText(nom, JSON.stringify(args));

// ---- The browser's side, written from the file rules ------------------------

function fnv1a(text) {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash.toString(16).padStart(8, '0');
}

function recordChecksum(envelope) {
  const { checksum, exportedAt, ...rest } = envelope;
  return fnv1a(JSON.stringify(rest));
}

function buildRecordFile(recordId, record, { nodes, edges, nextId }, exportedAt) {
  const patient = nodes.find((n) => n.type === 'genogram' && n.data?.metadata?.isPatient === true);
  const from = patient ? patient.data.metadata.identity : record;
  const envelope = {
    version: 5,
    patientId: recordId,
    firstName: from.firstName,
    lastName: from.lastName,
    birthDate: from.birthDate,
    nodes,
    edges,
    nextId,
  };
  envelope.exportedAt = exportedAt;
  envelope.checksum = recordChecksum(envelope);
  return JSON.stringify(envelope, null, 2);
}

// ---- Documents full of what serialisers get wrong ----------------------------

let seed = 20240305;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};
const pick = (list) => list[Math.floor(random() * list.length)];

const texts = [
  'Zoë', 'Ngọc', 'Łukasz', 'Ζωή', 'Анна', '王秀英', 'سارة', 'Ana 😀', '👨‍👩‍👧‍👦', '🇫🇷', 'e\u0301',
  'tab\there', 'line\nbreak\r\n', 'nul\u0000', 'bell\u0007\u001f', 'del\u007f', 'sep\u2028\u2029',
  'quote " and \\ backslash', '</script>', '', ' ', '\u00a0\ufeff', '\ud83d\ude00\u00e9',
];
const numbers = [
  0, -0, 0.1, 0.2 + 0.1, 1e21, 1e-7, 1.5e-7, 1e-6, 5e-324, 1.7976931348623157e308, 2 ** 53, 2 ** 53 + 2,
  123456789012345680000, -12.75, 1e300, 4.35, 100, 2 ** -1074 * 3,
];
const randomNumber = () => (random() < 0.5 ? pick(numbers) : (random() - 0.5) * 10 ** (Math.floor(random() * 60) - 30));
// Keys that JavaScript lists first, in numeric order, mixed with others.
const oddKeys = ['10', '2', '0', 'b', '01', '-1', '1.5', '4294967294', '4294967295', '007', 'a'];

function oddObject() {
  const object = {};
  for (const key of oddKeys) if (random() < 0.6) object[key] = random() < 0.5 ? pick(texts) : randomNumber();
  return object;
}

function person(id, isPatient) {
  return {
    id,
    type: 'genogram',
    position: { x: randomNumber(), y: randomNumber() },
    ...(random() < 0.5 ? { width: 60, height: randomNumber(), style: oddObject() } : {}),
    data: {
      metadata: {
        identity: {
          firstName: pick(texts), lastName: pick(texts), birthDate: 'vers 1980', deathDate: '', manualAge: '',
          gender: pick(['homme', 'femme', 'non-binaire', '', 'autre']), genderHistory: '', isDeceased: random() < 0.3,
          lifeSymbol: '', clinical: random() < 0.5 ? ['addiction', 'recovery'] : [],
        },
        isPatient, pinned: random() < 0.2, household: pick(texts), clinicalNotes: pick(texts) + pick(texts),
        timeline: [{ date: '2001', description: pick(texts), type: pick(['deuil', 'autre', 'migration']) }],
      },
    },
  };
}

function randomDocument() {
  const nodes = [person('patient', true)];
  const edges = [];
  let nextId = 2;
  const count = 1 + Math.floor(random() * 6);
  for (let i = 0; i < count; i += 1) {
    const id = `node-${nextId++}`;
    nodes.push(person(id, false));
    edges.push({
      id: `edge-${nextId++}`, source: 'patient', sourceHandle: 'right', target: id, targetHandle: 'left', type: 'relation',
      data: { structuralType: 'normal', emotionalType: 'proche', direction: '', eventLabel: pick(texts), clinicalNotes: '',
        timeline: [], consanguinity: 'auto', inconnu: oddObject() },
    });
  }
  return { nodes, edges, nextId };
}

const cliOut = (...args) => spawnSync(cli, args, { encoding: 'utf8' });

test('files built by the browser and by the engine are identical and check', () => {
  for (let round = 0; round < 60; round += 1) {
    const document = randomDocument();
    const record = { firstName: pick(texts), lastName: pick(texts) };
    const exportedAt = '2024-03-05T13:07:42.123Z';
    const expected = buildRecordFile('patient-1709644062123-k3x9', record, document, exportedAt);
    const envelope = JSON.parse(expected);

    assert.equal(call('recordChecksum', envelope), envelope.checksum);
    assert.equal(call('buildRecordFile', 'patient-1709644062123-k3x9', record, document, exportedAt), expected);
    const reading = call('lireFichierDossier', expected);
    assert.equal(reading.etat, 'accepte', JSON.stringify(reading.motif));
    assert.equal(reading.checksum, 'ok');
    // Persons already in their normal form come back as they were.
    assert.equal(JSON.stringify(reading.document), JSON.stringify(document));

    if (round % 15 === 0) {
      const file = join(scratch, `round-${round}.json`);
      writeFileSync(file, expected);
      assert.equal(execFileSync(cli, ['checksum', file], { encoding: 'utf8' }).trim(), envelope.checksum);
      const check = cliOut('check', file);
      assert.equal(check.stdout.trim(), '{"checksum":"ok","reason":null}');
      assert.equal(check.status, 0);
    }
  }
});

test('files written in another key order or number form check as JavaScript reads them', () => {
  // As a hand edit or another writer might leave them: numeric-looking keys
  // after others, numbers in non-shortest forms, escaped characters.
  const body = `{"version":5.0,"patientId":"p","nodes":[{"id":"patient","type":"genogram",
    "position":{"y":1E2,"x":-0.0,"10":0.10000,"2":9007199254740993},"data":{"z":"\\u00e9\\ud83d\\ude00\\/",
    "4294967295":1e-7,"4294967294":12345678901234567890123,"0":[1.0,2.50,0.30000000000000004]}}],
    "edges":[],"nextId":2,"checksum":"CHECKSUM","exportedAt":"t"}`;
  const checksum = recordChecksum(JSON.parse(body));
  const text = body.replace('CHECKSUM', checksum);
  assert.equal(call('recordChecksum', JSON.parse(text)), checksum);
  assert.equal(call('lireFichierDossier', text).checksum, 'ok');
  const file = join(scratch, 'odd-order.json');
  writeFileSync(file, text);
  assert.equal(execFileSync(cli, ['checksum', file], { encoding: 'utf8' }).trim(), checksum);
  assert.equal(cliOut('check', file).stdout.trim(), '{"checksum":"ok","reason":null}');

  // The engine writes such a document in JavaScript's order, whatever order it
  // was handed over in.
  const argsText = `["p", null, {"nodes":${JSON.stringify(JSON.parse(body).nodes).replace('{"2":', '{"z2":0,"2":')}
    ,"edges":[],"nextId":2}, "t"]`;
  const args = JSON.parse(argsText);
  assert.equal(callText('buildRecordFile', argsText), buildRecordFile(args[0], {}, args[2], args[3]));

  // One character changed: the checksum no longer matches, yet the file is valid.
  const changed = text.replace('"p"', '"q"');
  assert.equal(call('lireFichierDossier', changed).checksum, 'mismatch');
  writeFileSync(file, changed);
  const check = cliOut('check', file, '--lang', 'en');
  assert.deepEqual([check.stdout.trim(), check.status], ['{"checksum":"mismatch","reason":null}', 0]);
});

test('lone surrogate escapes read as JSON.parse reads them, alike on both builds', () => {
  // JSON.parse keeps an unpaired surrogate escape as that one code unit, and
  // JSON.stringify writes it back as the same escape: a file a browser wrote
  // from such a name reads, checks and comes back unchanged.
  assert.equal(JSON.parse('"a\\udc00\\ud800"'), 'a\udc00\ud800');
  assert.equal(JSON.stringify('\ud800b'), '"\\ud800b"');
  const document = randomDocument();
  const identity = document.nodes[0].data.metadata.identity;
  identity.firstName = 'Zo\ud800ë';
  identity.lastName = '\udfff\u0000\ud83d\ude00\ud83d';
  document.nodes[0].data.metadata.household = 'Foyer \udbff';
  document.edges[0].data.inconnu = { 'clé\udc00': '\ud800', 'clé\udc01': 1 };
  const exportedAt = '2024-03-05T13:07:42.123Z';
  const text = buildRecordFile('patient-1', {}, document, exportedAt);
  const envelope = JSON.parse(text);
  assert.ok(text.includes('Zo\\ud800ë'));

  // The browser's path: the file parsed by JSON.parse, then checked.
  assert.equal(call('recordChecksum', envelope), envelope.checksum);
  assert.equal(call('checksumStatus', envelope), 'ok');
  assert.equal(call('validateRecordFile', envelope), null);
  assert.equal(JSON.stringify(call('normalisePerson', envelope.nodes[0])), JSON.stringify(document.nodes[0]));
  // The file read as text by the engine.
  const reading = call('lireFichierDossier', text);
  assert.deepEqual([reading.etat, reading.checksum], ['accepte', 'ok']);
  assert.equal(JSON.stringify(reading.document), JSON.stringify(document));
  assert.equal(call('buildRecordFile', 'patient-1', {}, document, exportedAt), text);

  // The native build answers the same.
  const file = join(scratch, 'lone-surrogates.json');
  writeFileSync(file, text);
  assert.equal(execFileSync(cli, ['checksum', file], { encoding: 'utf8' }).trim(), envelope.checksum);
  assert.equal(cliOut('check', file).stdout.trim(), '{"checksum":"ok","reason":null}');
  for (const [nom, args] of [['lireFichierDossier', [text]], ['checksumStatus', [envelope]], ['normalisePerson', [envelope.nodes[0]]]]) {
    const nativeOut = execFileSync(cli, ['call', nom, JSON.stringify(args)], { encoding: 'utf8' }).trim();
    assert.equal(engine.appeler(nom, JSON.stringify(args)), nativeOut, nom);
  }
});

test('record-file calls agree between the native and the WebAssembly build', () => {
  const fixtureText = (name) => readFileSync(join(fixtures, name), 'utf8');
  const calls = [
    ['lireFichierDossier', [fixtureText('valid/legacy-relation-type-without-counter.json'), 2]],
    ['lireFichierDossier', [fixtureText('valid/exported-by-browser.json')]],
    ['lireFichierDossier', [fixtureText('invalid/proto-deep-in-timeline.json')]],
    ['lireFichierDossier', ['{"nodes":']],
    // Damaged and odd texts: numbers out of range, repeated keys, lone
    // surrogates, a byte order mark, a NUL after the value.
    ...[
      '{"nodes":[],"edges":[],"nextId":1e999}',
      '{"nodes":[],"edges":[],"nextId":123456789012345678901234567890,"n":-9223372036854775809}',
      '{"nodes":[1],"edges":[],"nodes":[]}',
      '{"nodes":[],"edges":[],"firstName":"\\ud800\\u0000é","lastName":"\\udc00\\ud83d\\ude00"}',
      '\ufeff{"nodes":[],"edges":[]}',
      '{"nodes":[],"edges":[]}\u0000 trailing',
      '{"nodes":[],"edges":[],"x":"\\ud800\\u00"}',
      `{${Array.from({ length: 30 }, (_, i) => `"k${i % 20}":${i}`).join(',')},"nodes":[],"edges":[]}`,
    ].map((text) => ['lireFichierDossier', [text]]),
    ['validateRecordFile', [JSON.parse(fixtureText('invalid/clinical-key-65.json'))]],
    ['validateRecordFile', [{ nodes: [{ id: 'p', type: 'genogram', position: { x: 0, y: 0 }, data: { metadata: { identity: { birthDate: 'x'.repeat(41) } } } }], edges: [] }]],
    ['checksumStatus', [JSON.parse(fixtureText('valid/exported-by-browser.json'))]],
    ['normalisePerson', [{ id: 'p', type: 'genogram', data: { metadata: { identity: { clinical: ['recovery', 'addiction'] }, timeline: [{ type: 'naissance' }] } } }]],
    ['normaliseEdge', [{ id: 'e', data: { structuralType: 'normal', direction: 'victime', incest: true } }]],
  ];
  for (const langue of ['fr', 'en']) {
    for (const [nom, args] of calls) {
      const nativeOut = execFileSync(cli, ['call', '--langue', langue, nom, JSON.stringify(args)], { encoding: 'utf8' }).trim();
      engine.appeler('setLanguage', JSON.stringify([langue]));
      const wasmOut = engine.appeler(nom, JSON.stringify(args));
      assert.equal(wasmOut, nativeOut, `${langue} ${nom}`);
      assert.ok(wasmOut.startsWith('{"ok":'), wasmOut);
    }
  }
  engine.appeler('setLanguage', JSON.stringify(['fr']));
  assert.equal(call('validateRecordFile', JSON.parse(fixtureText('invalid/proto-deep-in-timeline.json'))).texte,
    'le fichier contient une clé réservée non autorisée.');
});
