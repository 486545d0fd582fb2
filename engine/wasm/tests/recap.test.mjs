// The events recap through both builds: the WebAssembly module (in Node) and
// the native command-line tool collect, sort and write the events file to the
// same text, accented names sorted alike by the browser's collator and ICU.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { compare } from './both-builds.mjs';

const person = (id, firstName, birthDate, timeline = []) => ({
  id,
  type: 'genogram',
  position: { x: 0, y: 0 },
  data: { metadata: { identity: { firstName, lastName: 'Roux', birthDate }, timeline } },
});
const half = (id, source, handle, data) => ({
  id, source, sourceHandle: 'right', target: 'u1', targetHandle: handle, type: 'relation', data,
});
const nodes = [
  person('zoe', 'Zoé', '1990'),
  person('emile', 'Émile', 'vers 1950', [{ date: '1975', description: 'Départ', type: 'migration' }]),
  person('eve', 'Eve', 'autrefois', [{ date: '', description: '', type: 'deuil' }]),
  { id: 'u1', type: 'union', position: { x: 0, y: 0 }, data: {} },
];
const crise = [{ date: '1985-03-02', description: 'Crise' }];
const edges = [
  half('h1', 'emile', 'union-left', { dateUnion: '1972', timeline: crise }),
  half('h2', 'eve', 'union-right', { dateUnion: '1972', dateDivorce: '1990', timeline: crise }),
];

test('both builds collect, sort and write the events file alike', () => {
  for (const langue of ['fr', 'en']) {
    const events = compare(langue, 'collectRecordEvents', [nodes, edges]).ok;
    assert.equal(events.filter((e) => e.cle.startsWith('u:u1:tl:')).length, 1);
    const byPerson = compare(langue, 'sortRecapEvents', [events, 'personne']).ok;
    // Émile with the E's (before Eve), not after Zoé as the bytes would have him.
    assert.deepEqual(
      [...new Set(byPerson.map((e) => e.personnes[0].id))],
      ['emile', 'eve', 'zoe'],
    );
    compare(langue, 'filterRecapEvents', [events, { categories: ['chronologie'], personneId: null, deAnnee: 1980, aAnnee: null }]);
    const text = compare(langue, 'buildEventsFile', [byPerson, events.map((e) => e.cle), '2027-01-01', 'Zoé Roux', false]).ok;
    assert.equal(JSON.parse(text).langue, langue);
  }
});
