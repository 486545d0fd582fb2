// `ziridarivo-cli layout FILE` writes the record back with its genogram laid
// out, touching nothing else: the nodes as the engine writes them after its
// layout (the seam's organiserGenogramme, here through the WebAssembly
// build), the edges as the engine writes them, the other keys as they were,
// the checksum computed afresh. The tool takes shortcuts to get there
// without copying the record through the document again; this holds it to
// the engine's own answer, for a file the import checks accept and for one
// they refuse (read as it is, odd values included).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { cli, engine } from './both-builds.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'zir-layout-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

function call(nom, ...args) {
  const answer = JSON.parse(engine.appeler(nom, JSON.stringify(args)));
  assert.ok('ok' in answer, `${nom}: ${JSON.stringify(answer)}`);
  return answer.ok;
}

function layOutWithTool(file) {
  const path = join(scratch, 'record.json');
  writeFileSync(path, JSON.stringify(file, null, 2));
  return execFileSync(cli, ['layout', path], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
}

// What the tool must write for `file`, whose genogram the engine reads as `document`.
function expected(file, document) {
  const out = structuredClone(file);
  out.nodes = call('organiserGenogramme', document);
  out.edges = document.edges;
  out.nextId = document.nextId;
  out.checksum = call('recordChecksum', out);
  return `${JSON.stringify(out, null, 2)}\n`;
}

const personsOf = (file) => file.nodes.filter((node) => node.type === 'genogram');

function recordOf(document) {
  const file = { version: 5, patientId: 'patient-1', nodes: document.nodes, edges: document.edges, nextId: document.nextId };
  file.exportedAt = '2026-01-02T03:04:05.678Z';
  file.checksum = call('recordChecksum', file);
  return file;
}

test('an accepted record comes back normalised, laid out and otherwise unchanged', () => {
  const file = recordOf(call('genererGenogramme', 40, 3));
  const persons = personsOf(file);
  persons[1].position = { x: 12, y: 0.5 };
  persons[2].selected = true;
  persons[3].data.metadata.timeline = [{ date: '1990', description: 'départ', type: 'naissance' }];
  file.edges[0].data.incest = true;
  file.note = 'kept';
  const reading = call('lireFichierDossier', JSON.stringify(file), null);
  assert.equal(reading.etat, 'accepte');
  assert.equal(layOutWithTool(file), expected(file, reading.document));
});

test('a refused record comes back read as it is, only its positions laid out', () => {
  const file = recordOf(call('genererGenogramme', 40, 4));
  const persons = personsOf(file);
  const person = (i) => persons[i];
  person(0).data.metadata.identity.firstName = 'x'.repeat(300); // over the import limit
  person(1).data.metadata.timeline = [null, { date: '1990' }];
  person(2).data.metadata.timeline = [5, 'texte'];
  person(3).data = 7;
  person(4).data = { metadata: 'texte', timeline: [null] };
  person(5).position = null;
  delete person(6).position;
  person(7).position = { y: 3, x: 'a', z: 1 };
  file.nodes.push(null, 8, { id: 'union-seul', type: 'union' });
  file.edges[0].data.timeline = [null];
  file.edges[1].data = { ...file.edges[1].data, metadata: { timeline: [null] } };
  file.edges[2].data = null;
  file.edges[3] = 'texte';
  file.edges.push(null);
  assert.equal(call('lireFichierDossier', JSON.stringify(file), null).etat, 'refuse');
  assert.equal(layOutWithTool(file), expected(file, call('relireDocument', file)));
});
