import { describe, expect, it } from 'vitest';

import { backupFileName, folderNameOfPath } from './autoBackup';

describe('backupFileName', () => {
  it.each([
    ['patient-1718000000000-k3v9za', 'Élodie', 'Le Gall', 'genogramme-elodie-le-gall-k3v9za.json'],
    ['patient-1718000000000-abc123', 'Zoë', "D'Arcy-Ünal", 'genogramme-zoe-d-arcy-unal-abc123.json'],
    ['r-1-q', '', '', 'genogramme-sans-nom-r1q.json'],
    ['r-1-q', '   ', '\t', 'genogramme-sans-nom-r1q.json'],
    // Nothing survives the folding: no leading dash, no empty name.
    ['r-1-q', '¿¡', '—', 'genogramme-sans-nom-r1q.json'],
    ['r-1-q', '李', '', 'genogramme-sans-nom-r1q.json'],
    ['-_-.', 'Ana', 'Roy', 'genogramme-ana-roy-x.json'],
    ['', 'Ana', 'Roy', 'genogramme-ana-roy-x.json'],
    ['r-1-q', '  --Ana  ', ' Roy!! ', 'genogramme-ana-roy-r1q.json'],
    ['ab', 'ÅSA', 'ØRN', 'genogramme-asa-rn-ab.json'],
  ])('%j, %j %j -> %s', (id, firstName, lastName, expected) => {
    expect(backupFileName(id, firstName, lastName)).toBe(expected);
  });
});

describe('folderNameOfPath', () => {
  it.each([
    ['/home/ana/Sauvegardes', 'Sauvegardes'],
    ['/home/ana/Sauvegardes/', 'Sauvegardes'],
    ['C:\\Users\\ana\\Copies', 'Copies'],
    ['/', '/'],
  ])('%j -> %j', (path, name) => {
    expect(folderNameOfPath(path)).toBe(name);
  });
});
