// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { beforeAll, describe, expect, it, vi } from 'vitest';

import {
  chooseStartupLanguage,
  currentLanguage,
  effectiveLocale,
  setLanguage,
  startMessages,
  subscribeLanguage,
  traduire,
} from './messages';

beforeAll(async () => {
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../generated/ziridarivo-engine.wasm')) });
});

describe('chooseStartupLanguage', () => {
  it.each([
    ['pseudo', 'en-US', 'pseudo'],
    ['en', 'fr-FR', 'en'],
    ['de', 'en-GB', 'en'],
    [null, 'EN-us', 'en'],
    [null, 'de-DE', 'fr'],
    [null, undefined, 'fr'],
    ['', 'fr-CA', 'fr'],
  ])('stored %s, browser %s -> %s', (stored, browser, expected) => {
    expect(chooseStartupLanguage(stored, browser)).toBe(expected);
  });
});

describe('language changes', () => {
  it('switches the catalogue, stores the choice, sets lang and notifies once', () => {
    setLanguage('fr');
    const listener = vi.fn();
    const unsubscribe = subscribeLanguage(listener);

    setLanguage('en');
    setLanguage('en');
    setLanguage('de');
    expect(listener).toHaveBeenCalledTimes(1);
    expect(currentLanguage()).toBe('en');
    expect(localStorage.getItem('genogramme-langue')).toBe('en');
    expect(document.documentElement.lang).toBe('en');
    expect(traduire('notation.sansNom')).toBe('Unnamed');

    unsubscribe();
    setLanguage('pseudo');
    expect(listener).toHaveBeenCalledTimes(1);
    expect(effectiveLocale()).toBe('fr');
    expect(traduire('notation.sansNom')).toBe('⟦Šáñš ñøɱ···⟧');
    setLanguage('fr');
  });

  it('still changes language when Web Storage refuses the write', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    setLanguage('en');
    expect(currentLanguage()).toBe('en');
    setItem.mockRestore();
    setLanguage('fr');
  });
});

describe('traduire through the engine', () => {
  it.each([
    ['fr', 0, 'Une erreur technique'],
    ['en', 0, '0 technical errors'],
    ['fr', 2, '2 erreurs techniques'],
    ['en', 1, 'One technical error'],
  ])('%s plural of %d', (langue, n, start) => {
    setLanguage(langue);
    expect(traduire('reglages.journal.corps', { n })).toMatch(new RegExp(`^${start}`));
    setLanguage('fr');
  });

  it('returns a missing key as itself and leaves unknown placeholders', () => {
    expect(traduire('cle.qui.nexiste.pas')).toBe('cle.qui.nexiste.pas');
    expect(traduire('journal.titre', { autre: 1 })).toBe('Journal d’erreurs — Ziridarivo v{version}');
  });
});
