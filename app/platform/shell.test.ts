import { afterEach, describe, expect, it, vi } from 'vitest';

import { confirmDialog, joinPath, messageDialog, pathExists, saveFileWithDialog, writeFileInFolder } from './shell';

type Answer = unknown | Error;

/** A bridge that answers each command from `answers` and records the calls. */
function installBridge(answers: Record<string, Answer>) {
  const calls: [string, Record<string, unknown>][] = [];
  const invoke = vi.fn(async (commande: string, args: Record<string, unknown>) => {
    calls.push([commande, args]);
    const answer = answers[commande];
    if (answer instanceof Error) throw answer;
    return answer;
  });
  vi.stubGlobal('window', { __ziridarivoNatif: { invoke }, location: { protocol: 'ziridarivo:' } });
  return calls;
}

afterEach(() => vi.unstubAllGlobals());

describe('saveFileWithDialog', () => {
  it('writes the text at the chosen path', async () => {
    const calls = installBridge({ dialogue_enregistrer: '/home/ana/g.json', ecrire_fichier_texte: null });
    await expect(saveFileWithDialog('genogramme-2026-03-01.json', '{"v":1}', 'Ziridarivo (sauvegarde)')).resolves.toBe(
      true,
    );
    expect(calls).toEqual([
      ['dialogue_enregistrer', { nomParDefaut: 'genogramme-2026-03-01.json', filtre: 'Ziridarivo (sauvegarde)' }],
      ['ecrire_fichier_texte', { chemin: '/home/ana/g.json', contenu: '{"v":1}' }],
    ]);
  });

  it('writes bytes as they are, through base64', async () => {
    const calls = installBridge({ dialogue_enregistrer: '/home/ana/g.png', ecrire_fichier_octets: null });
    const octets = new Uint8Array(70_000).map((_, i) => (i * 7) % 256);
    await expect(saveFileWithDialog('g.png', octets.subarray(2), 'Image PNG')).resolves.toBe(true);
    expect(calls[0]).toEqual(['dialogue_enregistrer', { nomParDefaut: 'g.png', filtre: 'Image PNG' }]);
    const [commande, { chemin, contenu }] = calls[1]!;
    expect([commande, chemin]).toEqual(['ecrire_fichier_octets', '/home/ana/g.png']);
    expect(Buffer.from(String(contenu), 'base64').equals(Buffer.from(octets.subarray(2)))).toBe(true);
  });

  it('writes nothing and gives false when the dialog is cancelled', async () => {
    const calls = installBridge({ dialogue_enregistrer: null });
    await expect(saveFileWithDialog('g.json', 'x', 'F')).resolves.toBe(false);
    expect(calls.map(([commande]) => commande)).toEqual(['dialogue_enregistrer']);
  });

  it("passes the write's failure on with the system's message", async () => {
    installBridge({
      dialogue_enregistrer: '/lecture-seule/g.json',
      ecrire_fichier_texte: new Error('Permission denied'),
    });
    await expect(saveFileWithDialog('g.json', 'x', 'F')).rejects.toThrow('Permission denied');
  });
});

describe('file commands over the bridge', () => {
  it('writes in a folder at the joined path', async () => {
    const calls = installBridge({ joindre_chemin: '/home/ana/Sauvegardes/d.json', ecrire_fichier_texte: null });
    await writeFileInFolder('/home/ana/Sauvegardes', 'd.json', 'texte');
    expect(calls).toEqual([
      ['joindre_chemin', { dossier: '/home/ana/Sauvegardes', nom: 'd.json' }],
      ['ecrire_fichier_texte', { chemin: '/home/ana/Sauvegardes/d.json', contenu: 'texte' }],
    ]);
  });

  it.each([
    ['a refusal that is not an Error', () => pathExists('x'), () => Promise.reject('refusé'), 'refusé'],
    ['an answer of the wrong type', () => pathExists('/x'), () => Promise.resolve('yes'), 'Unexpected answer'],
    ['a join answered with nothing', () => joinPath('/a', 'b'), () => Promise.resolve(null), 'Unexpected answer'],
  ])('rejects with a message on %s', async (_, call, invoke, message) => {
    vi.stubGlobal('window', { __ziridarivoNatif: { invoke } });
    await expect(call()).rejects.toThrow(message);
  });

  it('rejects outside the shell instead of pretending', async () => {
    vi.stubGlobal('window', { location: { protocol: 'https:' } });
    await expect(pathExists('/x')).rejects.toThrow('not running in the desktop shell');
  });
});

describe('confirmation and message dialogs', () => {
  it.each([true, false])('awaits the native answer %s in the shell', async (yes) => {
    const calls = installBridge({ dialogue_confirmation: yes });
    await expect(confirmDialog('Supprimer ce dossier ?')).resolves.toBe(yes);
    expect(calls).toEqual([['dialogue_confirmation', { texte: 'Supprimer ce dossier ?' }]]);
  });

  it("uses the page's own dialogs in a browser", async () => {
    const confirm = vi.fn(() => false);
    const alert = vi.fn();
    vi.stubGlobal('window', { confirm, alert, location: { protocol: 'https:' } });
    await expect(confirmDialog('Remplacer ?')).resolves.toBe(false);
    await expect(messageDialog('Terminé.')).resolves.toBeUndefined();
    expect(confirm).toHaveBeenCalledWith('Remplacer ?');
    expect(alert).toHaveBeenCalledWith('Terminé.');
  });
});
