// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import {
  applyEdgeChanges,
  applyNodeChanges,
  CanvasProvider,
  ConnectionPoint,
  findNodeElement,
  GenogramCanvas,
  isInsideCanvas,
  NO_DRAG_CLASS,
  NodeToolbarAnchor,
  nodeIdOfElement,
  orthogonalPath,
  straightPath,
  toolbarButtons,
  type CanvasEdge,
  type CanvasNode,
  type NodeViewProps,
} from '.';

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null) {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

describe('paths', () => {
  it('draws a straight path labelled at its middle', () => {
    expect(straightPath({ x: 0, y: 0 }, { x: 100, y: 50 })).toEqual({ path: 'M 0,0L 100,50', label: { x: 50, y: 25 } });
  });

  it.each([
    [
      'bottom to top, middle run halfway',
      { source: { x: 0, y: 0 }, target: { x: 100, y: 200 }, sourceSide: 'bottom', targetSide: 'top' },
      [
        [0, 0],
        [0, 100],
        [100, 100],
        [100, 200],
      ],
    ],
    [
      'bottom to top, middle run at the given height',
      { source: { x: 0, y: 0 }, target: { x: 100, y: 200 }, sourceSide: 'bottom', targetSide: 'top', middleY: 60 },
      [
        [0, 0],
        [0, 60],
        [100, 60],
        [100, 200],
      ],
    ],
    [
      'child above its parents: leaves 20 below, comes in 20 above',
      { source: { x: 0, y: 100 }, target: { x: 100, y: 0 }, sourceSide: 'bottom', targetSide: 'top' },
      [
        [0, 100],
        [0, 120],
        [50, 120],
        [50, -20],
        [100, -20],
        [100, 0],
      ],
    ],
  ] as const)('routes %s with square corners', (_, input, corners) => {
    const { path } = orthogonalPath(input);
    // No rounding: every bend reduces to its corner point.
    const points = [...path.matchAll(/(-?\d+(?:\.\d+)?)[ ,](-?\d+(?:\.\d+)?)/g)].map((m) => [
      Number(m[1]),
      Number(m[2]),
    ]);
    const distinct = points.filter((p, i) => i === 0 || p[0] !== points[i - 1][0] || p[1] !== points[i - 1][1]);
    expect(distinct).toEqual(corners);
  });
});

describe('applying changes', () => {
  const nodes = deepFreeze<CanvasNode[]>([
    { id: 'a', type: 'genogram', position: { x: 0, y: 0 }, data: { n: 1 } },
    { id: 'b', type: 'union', position: { x: 5, y: 5 }, data: {} },
  ]);

  it('moves, measures, selects and removes nodes without touching the given list', () => {
    const next = applyNodeChanges(
      [
        { type: 'position', id: 'a', position: { x: 10, y: 20 } },
        { type: 'dimensions', id: 'a', dimensions: { width: 80, height: 95 } },
        { type: 'select', id: 'a', selected: true },
        { type: 'remove', id: 'b' },
      ],
      nodes,
    );
    expect(next).toEqual([
      expect.objectContaining({
        id: 'a',
        position: { x: 10, y: 20 },
        measured: { width: 80, height: 95 },
        selected: true,
        data: { n: 1 },
      }),
    ]);
    expect(nodes[0].position).toEqual({ x: 0, y: 0 });
  });

  it('selects and removes edges', () => {
    const edges = deepFreeze<CanvasEdge[]>([
      { id: 'e1', source: 'a', target: 'b' },
      { id: 'e2', source: 'b', target: 'a' },
    ]);
    const next = applyEdgeChanges(
      [
        { type: 'select', id: 'e1', selected: true },
        { type: 'remove', id: 'e2' },
      ],
      edges,
    );
    expect(next).toEqual([{ id: 'e1', source: 'a', target: 'b', selected: true }]);
  });
});

describe('canvas in the page', () => {
  let container: HTMLDivElement;
  let root: Root;

  beforeAll(() => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    // The canvas reads the zoom from the viewport's transform when it measures nodes.
    vi.stubGlobal(
      'DOMMatrixReadOnly',
      class {
        m22 = 1;
      },
    );
  });
  afterAll(() => vi.unstubAllGlobals());
  afterEach(() => {
    act(() => root.unmount());
    container.remove();
  });

  function Person({ id, data }: NodeViewProps<{ nom: string }>) {
    return (
      <div>
        <ConnectionPoint id="top" side="top" kind="target" />
        <ConnectionPoint id="top" side="top" kind="source" />
        <span>{data.nom}</span>
        <button type="button" className={NO_DRAG_CLASS}>
          renommer
        </button>
        <NodeToolbarAnchor nodeId={id} side="bottom" offset={8} visible>
          <button type="button">fiche</button>
        </NodeToolbarAnchor>
      </div>
    );
  }
  const nodeTypes = { genogram: Person };

  function show(onNodeClick = vi.fn()) {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    act(() =>
      root.render(
        <CanvasProvider>
          <div style={{ width: 800, height: 600 }}>
            <GenogramCanvas
              nodes={[{ id: 'p-1', type: 'genogram', position: { x: 0, y: 0 }, data: { nom: 'Élise' } }]}
              edges={[]}
              nodeTypes={nodeTypes}
              edgeTypes={{}}
              onNodesChange={vi.fn()}
              onEdgesChange={vi.fn()}
              onNodeClick={onNodeClick}
            />
          </div>
        </CanvasProvider>,
      ),
    );
  }

  it('finds node elements by id and reads the id back only from a node element', () => {
    show();
    const node = findNodeElement('p-1');
    expect(node?.textContent).toContain('Élise');
    expect(nodeIdOfElement(node)).toBe('p-1');
    expect(findNodeElement('p-2')).toBeNull();

    const handle = node!.querySelector('[data-handleid="top"]');
    expect(handle?.getAttribute('data-id')).toBeTruthy();
    expect(nodeIdOfElement(handle)).toBeNull();
    expect(nodeIdOfElement(null)).toBeNull();

    expect(isInsideCanvas(node!.querySelector('span'))).toBe(true);
    const outside = document.createElement('p');
    document.body.append(outside);
    expect(isInsideCanvas(outside)).toBe(false);
    outside.remove();
  });

  it('keeps connection points out of reach and hands clicks to the program', () => {
    const onNodeClick = vi.fn();
    show(onNodeClick);
    const handles = [...findNodeElement('p-1')!.querySelectorAll<HTMLElement>('.react-flow__handle')];
    expect(handles.map((h) => [h.classList.contains('connectable'), h.style.pointerEvents])).toEqual([
      [false, 'none'],
      [false, 'none'],
    ]);

    act(() => findNodeElement('p-1')!.click());
    expect(onNodeClick).toHaveBeenCalledWith(expect.anything(), expect.objectContaining({ id: 'p-1' }));
  });

  it('lists the buttons of the toolbar anchored to a node', () => {
    show();
    expect(toolbarButtons('p-1').map((b) => b.textContent)).toEqual(['fiche']);
    expect(toolbarButtons('p-2')).toEqual([]);
    expect(toolbarButtons().map((b) => b.textContent)).toEqual(['fiche']);
  });
});
