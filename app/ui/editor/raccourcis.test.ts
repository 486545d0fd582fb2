// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';

import {
  arrowNeighbour,
  canvasKeyAction,
  dansChampEditable,
  deleteKeyAction,
  raccourciHistorique,
  type NoeudPlace,
} from './raccourcis';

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

describe('deleteKeyAction', () => {
  it.each([
    ['Delete, person selected, on the canvas', 'Delete', 'p', null, true, false, 'supprimer-personne'],
    ['Backspace, person and line selected: the person', 'Backspace', 'p', 'e', true, false, 'supprimer-personne'],
    ['Backspace, line selected', 'Backspace', null, 'e', true, false, 'supprimer-lien'],
    ['nothing selected', 'Delete', null, null, true, false, null],
    ['focus outside the canvas', 'Delete', 'p', 'e', false, false, null],
    ['focus in a text field on the canvas', 'Backspace', 'p', null, true, true, null],
    ['another key', 'x', 'p', 'e', true, false, null],
  ] as const)('%s', (_, key, personne, lien, dansCanevas, dansSaisie, attendu) => {
    expect(deleteKeyAction(key, personne, lien, dansCanevas, dansSaisie)).toBe(attendu);
  });
});

describe('arrowNeighbour', () => {
  const p = (id: string, x: number, y: number): NoeudPlace => ({ id, type: 'genogram', position: { x, y } });
  // Two rows 230 apart; the top row is uneven by half a unit, and the union
  // point between the parents is never a stop.
  const famille: readonly NoeudPlace[] = Object.freeze([
    p('pere', 0, 0),
    { id: 'union-3', type: 'union', position: { x: 100, y: 0 } },
    p('mere', 200, 0.5),
    p('tante', 150, 1),
    p('enfant', 900, 230),
    p('cousin', 1000, 230),
    p('jumeau', 900, 230),
  ]);

  it.each([
    ['Right passes over a person 1 unit lower to one 0.5 unit lower', 'pere', 'ArrowRight', 'mere'],
    ['Left counts 0.5 unit apart as one row and takes the nearest', 'mere', 'ArrowLeft', 'tante'],
    ['Right from the end of a row: nothing', 'mere', 'ArrowRight', null],
    ['Down has no tolerance: half a unit lower is the next row', 'pere', 'ArrowDown', 'mere'],
    ['Down reaches the closest in the next row, far to the side', 'tante', 'ArrowDown', 'enfant'],
    ['Down from the bottom row: nothing', 'enfant', 'ArrowDown', null],
    ['Up from a child: the nearest row above', 'cousin', 'ArrowUp', 'tante'],
    ['equal distances: the first in node order', 'cousin', 'ArrowLeft', 'enfant'],
    ['a union point is not a starting place', 'union-3', 'ArrowRight', null],
    ['an unknown person', 'personne', 'ArrowDown', null],
    ['not an arrow', 'pere', 'Enter', null],
  ])('%s', (_, depart, touche, attendu) => {
    expect(arrowNeighbour(famille, depart, touche)).toBe(attendu);
  });
});
