import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { setLanguage, startMessages } from '../messages';
import { updateErrorText, updateStepText } from './updateStep';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../generated/ziridarivo-engine.wasm')) });
  setLanguage('fr');
});
afterAll(() => setLanguage('fr'));

describe('updateStepText', () => {
  it.each([
    ['verification', '', 'Vérification en cours…'],
    ['aucune', '0.11.1', 'Vous avez la dernière version.'],
    ['disponible', '0.12.0', 'Version 0.12.0 disponible.'],
    // The version being installed is known but not shown while it downloads.
    ['telechargement', '0.12.0', 'Téléchargement et installation…'],
    ['installee', '0.12.0', "Mise à jour 0.12.0 installée — fermez et rouvrez l'application pour l'utiliser."],
    ['erreur', 'délai dépassé', 'La vérification a échoué : délai dépassé'],
    ['', 'x', ''],
    ['inconnue', 'x', ''],
  ])('%s', (step, detail, text) => {
    expect(updateStepText(step, detail)).toBe(text);
  });
});

describe('updateErrorText', () => {
  it.each([
    // The detail goes where the text puts it, and may itself hold spaces and line breaks.
    ['maj.err.statut 503', 'le serveur de mises à jour a répondu par une erreur (503).'],
    [
      'maj.err.reseau Could not resolve host: mises-a-jour.nordelys.fr\nretry',
      'le serveur de mises à jour est injoignable (Could not resolve host: mises-a-jour.nordelys.fr\nretry).',
    ],
    // A text that says where its detail goes loses the empty brackets when there is none.
    ['maj.err.reseau', 'le serveur de mises à jour est injoignable.'],
    ['maj.err.signature', 'la signature de la mise à jour n’est pas valide ; rien n’a été installé.'],
    ['maj.err.cible linux-x86_64', 'aucune mise à jour n’est publiée pour ce système (linux-x86_64).'],
    [
      'maj.err.nonInscriptible 0.12.0',
      'une nouvelle version (0.12.0) est disponible, mais Ziridarivo a été installé par le gestionnaire de paquets du système : faites la mise à jour avec ce gestionnaire.',
    ],
    // Anything else is shown as it came.
    ['Native bridge unavailable', 'Native bridge unavailable'],
    ['maj.err.', 'maj.err.'],
    ['maj.err.statut:503', 'maj.err.statut:503'],
    [' maj.err.statut 503', ' maj.err.statut 503'],
    // A key no catalogue knows says more raw than as a bare key.
    ['maj.err.inconnue 42', 'maj.err.inconnue 42'],
  ])('%j', (message, text) => {
    expect(updateErrorText(message)).toBe(text);
  });

  it('follows the interface language', () => {
    setLanguage('en');
    try {
      expect(updateErrorText('maj.err.statut 503')).toBe('the update server answered with an error (503).');
      expect(updateStepText('erreur', updateErrorText('maj.err.cible'))).toBe(
        'The check failed: no update is published for this system.',
      );
    } finally {
      setLanguage('fr');
    }
  });
});
