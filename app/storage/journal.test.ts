// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  appendJournalEntry,
  clearJournal,
  downloadJournal,
  formatJournal,
  installErrorCapture,
  JOURNAL_KEY,
  journalCount,
  normaliseJournalEntry,
  readJournal,
  recordJournalEntry,
  type JournalEntry,
} from './journal';

vi.mock('../ui/messages', () => {
  const fr: Record<string, string> = {
    'journal.titre': 'Journal d’erreurs — Ziridarivo v{version}',
    'journal.navigateur': 'Navigateur : {agent}',
    'journal.perimetre1': 'Ce fichier ne contient aucune donnée de dossier : uniquement des messages',
    'journal.perimetre2': 'techniques d’erreur, à joindre si besoin à une demande de support.',
    'journal.vide': '(journal vide)',
    'reglages.journal.titre': "Journal d'erreurs",
  };
  return {
    traduire: (key: string, params: Record<string, unknown> = {}) =>
      (fr[key] ?? key).replace(/\{(\w+)\}/g, (_, name: string) => String(params[name])),
  };
});

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null) {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

const entry = (message: string, extra: Partial<JournalEntry> = {}): JournalEntry => ({
  quand: '2026-01-01T00:00:00.000Z',
  type: 'erreur',
  message,
  pile: '',
  fois: 1,
  ...extra,
});

const stored = (): unknown => JSON.parse(localStorage.getItem(JOURNAL_KEY) ?? 'null');

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('normaliseJournalEntry', () => {
  const now = '2026-03-04T05:06:07.000Z';

  it.each([
    ['a message of 500 units is cut to 300', { message: 'x'.repeat(500) }, 'x'.repeat(300)],
    ['an empty message', { message: '' }, 'Erreur sans message'],
    ['a message that is not text', { message: 42 }, 'Erreur sans message'],
    // A pair split at the limit would leave an invalid character in the file.
    ['a surrogate pair across the limit', { message: `${'x'.repeat(299)}😀` }, 'x'.repeat(299)],
  ])('%s', (_, raw, message) => {
    expect(normaliseJournalEntry(raw, now).message).toBe(message);
  });

  it('fills what is missing or invalid and cuts the stack to 2000', () => {
    expect(normaliseJournalEntry({ type: 'autre', pile: 's'.repeat(2500) }, now)).toEqual({
      quand: now,
      type: 'erreur',
      message: 'Erreur sans message',
      pile: 's'.repeat(2000),
      fois: 1,
    });
    expect(normaliseJournalEntry(null, now).type).toBe('erreur');
    expect(normaliseJournalEntry({ quand: 'hier', type: 'rendu' }, now)).toMatchObject({
      quand: 'hier',
      type: 'rendu',
    });
  });
});

describe('appendJournalEntry', () => {
  it('counts ten identical errors in one entry carrying the last time', () => {
    let list: JournalEntry[] = deepFreeze([]);
    for (let i = 0; i < 10; i += 1) {
      list = deepFreeze(
        appendJournalEntry(list, { message: 'boom', pile: `pile ${i}` }, `2026-01-01T00:00:0${i}.000Z`),
      );
    }
    expect(list).toEqual([entry('boom', { fois: 10, quand: '2026-01-01T00:00:09.000Z', pile: 'pile 0' })]);
    expect(formatJournal(list).split('\n').slice(4, 6)).toEqual(['[2026-01-01T00:00:09.000Z] erreur ×10', 'boom']);
  });

  it('keeps alternating errors apart, and the same message under another type apart', () => {
    let list: JournalEntry[] = [];
    for (const raw of [{ message: 'a' }, { message: 'b' }, { message: 'a' }, { message: 'a', type: 'promesse' }]) {
      list = deepFreeze(appendJournalEntry(list, raw, 'now'));
    }
    expect(list.map((e) => [e.message, e.type, e.fois])).toEqual([
      ['a', 'erreur', 1],
      ['b', 'erreur', 1],
      ['a', 'erreur', 1],
      ['a', 'promesse', 1],
    ]);
  });

  it('drops the oldest entry at the 51st distinct one', () => {
    const full = deepFreeze(Array.from({ length: 50 }, (_, i) => entry(`e${i}`)));
    const next = appendJournalEntry(full, { message: 'e50' }, 'now');
    expect(next).toHaveLength(50);
    expect(next[0].message).toBe('e1');
    expect(next[49].message).toBe('e50');
  });
});

describe('stored journal', () => {
  it('records, counts repetitions and clears', () => {
    recordJournalEntry({ message: 'a' });
    recordJournalEntry({ message: 'a' });
    recordJournalEntry({ message: 'b', type: 'mise-a-jour' });
    expect(readJournal().map((e) => [e.message, e.fois])).toEqual([
      ['a', 2],
      ['b', 1],
    ]);
    expect(journalCount()).toBe(3);
    clearJournal();
    expect(readJournal()).toEqual([]);
    expect(journalCount()).toBe(0);
  });

  it.each([['{"quand":"x"}'], ['not json'], ['"texte"'], ['null']])(
    'reads %s as empty and replaces it at the next recording',
    (value) => {
      localStorage.setItem(JOURNAL_KEY, value);
      expect(readJournal()).toEqual([]);
      recordJournalEntry({ message: 'nouveau' });
      expect(stored()).toEqual([expect.objectContaining({ message: 'nouveau', fois: 1 })]);
    },
  );

  it('leaves out damaged elements instead of failing on them', () => {
    localStorage.setItem(JOURNAL_KEY, JSON.stringify([null, 5, entry('ok'), { ...entry('x'), fois: '3' }]));
    expect(readJournal()).toEqual([entry('ok')]);
    expect(journalCount()).toBe(1);
    recordJournalEntry({ message: 'ok' });
    expect(journalCount()).toBe(2);
  });

  it.each([
    ['getItem', 0],
    ['setItem', 0],
    // The recording went through; only the clearing failed.
    ['removeItem', 1],
  ] as const)('survives storage throwing on %s', (method, count) => {
    vi.spyOn(Storage.prototype, method).mockImplementation(() => {
      throw new DOMException('refusé', 'QuotaExceededError');
    });
    expect(() => recordJournalEntry({ message: 'a' })).not.toThrow();
    expect(() => clearJournal()).not.toThrow();
    expect(journalCount()).toBe(count);
  });
});

describe('formatJournal', () => {
  const header = [
    'Ce fichier ne contient aucune donnée de dossier : uniquement des messages',
    'techniques d’erreur, à joindre si besoin à une demande de support.',
    '',
  ];

  it('writes an empty journal ending with its own line, and the agent only when known', () => {
    expect(formatJournal([])).toBe(['Journal d’erreurs — Ziridarivo vdev', ...header, '(journal vide)'].join('\n'));
    expect(formatJournal([], '0.11.1', 'Agent/1').split('\n').slice(0, 2)).toEqual([
      'Journal d’erreurs — Ziridarivo v0.11.1',
      'Navigateur : Agent/1',
    ]);
  });

  it('writes one block per entry, the stack only when present', () => {
    const text = formatJournal(
      deepFreeze([entry('a', { pile: 'at f\nat g' }), entry('b', { type: 'rendu', fois: 2 })]),
    );
    expect(text.split('\n').slice(4)).toEqual([
      '[2026-01-01T00:00:00.000Z] erreur',
      'a',
      'at f',
      'at g',
      '---',
      '[2026-01-01T00:00:00.000Z] rendu ×2',
      'b',
      '---',
    ]);
  });
});

describe('downloadJournal', () => {
  it('offers the formatted journal as a dated text file', async () => {
    vi.useFakeTimers({ now: new Date('2026-05-06T23:30:00Z'), toFake: ['Date', 'setTimeout'] });
    const blobs: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      blobs.push(blob);
      return 'blob:journal';
    });
    URL.revokeObjectURL = vi.fn();
    const clicks: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this);
    });
    let offered: Promise<boolean> | undefined;
    try {
      offered = downloadJournal();
      expect(clicks.map((a) => [a.download, a.href])).toEqual([
        ['genogramme-journal-erreurs-2026-05-06.txt', 'blob:journal'],
      ]);
      expect(document.querySelector('a')).toBeNull();
      vi.runAllTimers();
      expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:journal');
    } finally {
      vi.useRealTimers();
    }
    expect(blobs[0].type).toBe('text/plain;charset=utf-8');
    const lines = (await blobs[0].text()).split('\n');
    expect(lines[0]).toBe('Journal d’erreurs — Ziridarivo v0.11.1');
    expect(lines[1]).toBe(`Navigateur : ${navigator.userAgent}`);
    expect(lines.at(-1)).toBe('(journal vide)');
    await expect(offered).resolves.toBe(true);
  });

  it('goes through the native save dialog in the desktop shell, with the translated filter', async () => {
    vi.useFakeTimers({ now: new Date('2026-05-06T23:30:00Z'), toFake: ['Date'] });
    recordJournalEntry({ message: 'réseau coupé' });
    const calls: [string, Record<string, unknown>][] = [];
    const answers: Record<string, unknown> = {
      dialogue_enregistrer: '/home/ana/journal.txt',
      ecrire_fichier_texte: null,
    };
    Object.defineProperty(window, '__ziridarivoNatif', {
      configurable: true,
      value: {
        invoke: async (commande: string, args: Record<string, unknown>) => (
          calls.push([commande, args]),
          answers[commande]
        ),
      },
    });
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click');
    try {
      await expect(downloadJournal()).resolves.toBe(true);
    } finally {
      delete (window as unknown as Record<string, unknown>).__ziridarivoNatif;
      vi.useRealTimers();
    }
    expect(click).not.toHaveBeenCalled();
    expect(calls.map(([commande, args]) => [commande, args.nomParDefaut ?? args.chemin, args.filtre])).toEqual([
      ['dialogue_enregistrer', 'genogramme-journal-erreurs-2026-05-06.txt', "Journal d'erreurs"],
      ['ecrire_fichier_texte', '/home/ana/journal.txt', undefined],
    ]);
    expect(String(calls[1]![1].contenu)).toContain('\nréseau coupé\n---');
  });
});

describe('installErrorCapture', () => {
  it('installs its listeners once and records errors and rejections', () => {
    installErrorCapture();
    installErrorCapture();

    const error = new TypeError('x est indéfini');
    window.dispatchEvent(new ErrorEvent('error', { message: 'Uncaught TypeError: x est indéfini', error }));
    expect(readJournal()).toEqual([
      expect.objectContaining({
        type: 'erreur',
        message: 'Uncaught TypeError: x est indéfini',
        pile: error.stack,
        fois: 1,
      }),
    ]);

    window.dispatchEvent(new ErrorEvent('error', { message: '', error }));
    expect(readJournal()[1]).toMatchObject({ message: 'TypeError: x est indéfini', fois: 1 });

    const rejection = (reason: unknown) => Object.assign(new Event('unhandledrejection'), { reason });
    window.dispatchEvent(rejection('délai dépassé'));
    window.dispatchEvent(rejection(new Error('réseau')));
    window.dispatchEvent(rejection(Object.create(null)));
    expect(readJournal().slice(2)).toEqual([
      expect.objectContaining({ type: 'promesse', message: 'délai dépassé', pile: '' }),
      expect.objectContaining({ type: 'promesse', message: 'réseau', pile: expect.stringContaining('réseau') }),
      expect.objectContaining({ type: 'promesse', message: 'Erreur sans message', pile: '' }),
    ]);
  });
});
