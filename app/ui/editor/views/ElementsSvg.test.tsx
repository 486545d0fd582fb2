// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { beforeAll, describe, expect, it } from 'vitest';

import { dessin, type ElementSvg } from '../../../engine';
import { startMessages } from '../../messages';
import { ElementsSvg } from './ElementsSvg';

beforeAll(async () => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  await startMessages({ wasmBinary: readFileSync(resolve(__dirname, '../../../generated/ziridarivo-engine.wasm')) });
});

/** Every element and attribute of the drawing, as the page holds them. */
function attendu(elements: readonly ElementSvg[], dom: Element[]) {
  expect(dom.map((el) => el.tagName)).toEqual(elements.map((e) => e.kind));
  elements.forEach((e, i) => {
    const el = dom[i]!;
    for (const [nom, valeur] of Object.entries(e.attrs))
      expect([nom, el.getAttribute(nom)]).toEqual([nom, String(valeur)]);
    if (e.text) expect(el.firstChild?.textContent).toBe(e.text);
    attendu(e.children ?? [], [...el.children]);
  });
}

describe('engine drawings in the page', () => {
  it('keeps every element and attribute name the engine writes', () => {
    const symbole = dessin.symbolePersonne({
      id: 'p-1',
      position: { x: 0, y: 0 },
      data: {
        metadata: {
          identity: { gender: 'femme', isDeceased: true, clinical: ['recovery', 'illnessMental'] },
          isPatient: true,
        },
      },
    });
    const relation = dessin.dessinRelationCanevas(
      {
        id: 'e"1',
        source: 'a',
        sourceHandle: 'right',
        target: 'b',
        targetHandle: 'left',
        data: { emotionalType: 'violence-sexuelle', direction: 'mutuelle', incest: true },
      },
      { x: 60, y: 40 },
      { x: 300, y: 40 },
      null,
      null,
      null,
    );
    const elements = [...symbole, ...relation.definitions, relation.principal!, ...relation.avant];
    // The drawing holds a clip path, a group clipped by it, a marker and a text with a white halo.
    expect(JSON.stringify(elements)).toMatch(/clip-path.*marker.*refX.*stroke-dasharray.*marker-start.*paint-order/);

    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    document.body.append(svg);
    const root = createRoot(svg);
    act(() => root.render(<ElementsSvg elements={elements} />));
    attendu(elements, [...svg.children]);
    act(() => root.unmount());
    svg.remove();
  });
});
