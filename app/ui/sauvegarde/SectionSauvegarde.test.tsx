import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, describe, expect, it } from 'vitest';

import type { AutoBackupStatus } from '../../platform/autoBackup';
import { setLanguage, startMessages } from '../messages';
import { BandeauPause } from './BandeauPause';
import { SectionSauvegarde } from './SectionSauvegarde';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../generated/ziridarivo-engine.wasm')) });
  setLanguage('fr');
});

const rien = () => undefined;
const boutons = (html: string) => [...html.matchAll(/<button[^>]*>([^<]*)<\/button>/g)].map((m) => m[1]);
const texte = (html: string) =>
  html
    .replace(/<[^>]+>/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();

describe('SectionSauvegarde', () => {
  it.each<[AutoBackupStatus, string, string[]]>([
    [{ state: 'unsupported' }, 'Non disponible sur ce navigateur.', []],
    [{ state: 'off' }, 'Les dossiers ne vivent que dans ce navigateur', ['Choisir un dossier de sauvegarde…']],
    [
      { state: 'ready', folderName: 'Copies cabinet', handle: { nativePath: '/home/ana/Copies cabinet' } },
      '✓ Active — chaque modification est copiée dans « Copies cabinet ».',
      ['Changer de dossier…', 'Désactiver'],
    ],
    [
      { state: 'needs-permission', folderName: 'Copies cabinet' },
      'En pause : le navigateur attend votre confirmation pour réécrire dans « Copies cabinet ».',
      ['Réactiver', 'Désactiver'],
    ],
  ])('%j', (statut, phrase, attendus) => {
    const html = renderToStaticMarkup(<SectionSauvegarde statut={statut} onStatut={rien} />);
    expect(texte(html)).toContain('Sauvegarde automatique sur disque');
    expect(texte(html)).toContain(phrase);
    expect(boutons(html)).toEqual(attendus);
  });
});

describe('BandeauPause', () => {
  it('shows only while the browser waits for the permission', () => {
    for (const state of ['unsupported', 'off', 'ready'] as const) {
      expect(renderToStaticMarkup(<BandeauPause statut={{ state, folderName: 'x' }} onStatut={rien} />)).toBe('');
    }
    const html = renderToStaticMarkup(
      <BandeauPause statut={{ state: 'needs-permission', folderName: 'Copies' }} onStatut={rien} />,
    );
    expect(html).toContain('role="status"');
    expect(texte(html)).toBe(
      'Sauvegarde sur disque en pause — le navigateur attend votre confirmation pour réécrire dans « Copies ». Réactiver',
    );
  });
});
