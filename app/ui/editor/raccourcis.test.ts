// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';

import { dansChampEditable, raccourciHistorique } from './raccourcis';

const touche = (key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey', boolean>> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe('raccourciHistorique', () => {
  it.each([
    ['Ctrl+Z', touche('z', { ctrlKey: true }), 'annuler'],
    ['Cmd+Z', touche('z', { metaKey: true }), 'annuler'],
    ['Ctrl+Shift+Z (capital letter)', touche('Z', { ctrlKey: true, shiftKey: true }), 'retablir'],
    ['Cmd+Shift+Z', touche('z', { metaKey: true, shiftKey: true }), 'retablir'],
    ['Ctrl+Y', touche('y', { ctrlKey: true }), 'retablir'],
    ['Z alone', touche('z'), null],
    ['Shift+Z', touche('Z', { shiftKey: true }), null],
    ['Ctrl+Alt+Z', touche('z', { ctrlKey: true, altKey: true }), null],
    ['Ctrl+S', touche('s', { ctrlKey: true }), null],
  ])('%s', (_, evenement, attendu) => {
    expect(raccourciHistorique(evenement)).toBe(attendu);
  });
});

describe('dansChampEditable', () => {
  const element = (html: string) => {
    document.body.innerHTML = html;
    return document.querySelector('[data-cible]');
  };

  it.each([
    ['a text field', '<input data-cible>', true],
    ['a search field', '<input type="search" data-cible>', true],
    ['a text area', '<textarea data-cible></textarea>', true],
    ['inside an editable block', '<div contenteditable="true"><span data-cible>x</span></div>', true],
    ['a check box', '<input type="checkbox" data-cible>', false],
    ['a button', '<button data-cible>x</button>', false],
    ['a block made read-only inside an editable one', '<div contenteditable="false"><span data-cible>x</span></div>', false],
    ['a node of the canvas', '<div class="react-flow__node" tabindex="0" data-cible></div>', false],
  ])('%s', (_, html, attendu) => {
    expect(dansChampEditable(element(html))).toBe(attendu);
  });

  it('reads nothing that is not an element', () => {
    expect(dansChampEditable(null)).toBe(false);
    expect(dansChampEditable(window)).toBe(false);
  });
});
