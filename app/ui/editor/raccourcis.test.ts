// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';

import { canvasKeyAction, dansChampEditable, raccourciHistorique } from './raccourcis';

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
    [
      'a block made read-only inside an editable one',
      '<div contenteditable="false"><span data-cible>x</span></div>',
      false,
    ],
    ['a node of the canvas', '<div class="react-flow__node" tabindex="0" data-cible></div>', false],
  ])('%s', (_, html, attendu) => {
    expect(dansChampEditable(element(html))).toBe(attendu);
  });

  it('reads nothing that is not an element', () => {
    expect(dansChampEditable(null)).toBe(false);
    expect(dansChampEditable(window)).toBe(false);
  });
});

describe('canvasKeyAction', () => {
  it.each([
    ['Escape with a person selected', 'Escape', null, false, 'p1', { type: 'liberer' }],
    ['Escape while linking, nobody selected', 'Escape', null, true, null, { type: 'liberer' }],
    ['Escape with nothing to release', 'Escape', 'p1', false, null, null],
    ['Enter on a focused node', 'Enter', 'p2', false, 'p1', { type: 'selectionner', nodeId: 'p2' }],
    ['Space on a focused node while linking', ' ', 'p2', true, 'p1', { type: 'designer', nodeId: 'p2' }],
    ['Enter with no node focused', 'Enter', null, false, 'p1', null],
    ['another key on a focused node', 'a', 'p2', false, null, null],
  ] as const)('%s', (_, key, focused, linking, selected, attendu) => {
    expect(canvasKeyAction(key, focused, linking, selected)).toEqual(attendu);
  });
});
