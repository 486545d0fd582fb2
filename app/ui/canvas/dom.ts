// Finding the canvas's elements in the page, for focus handling.

/** Elements inside a node that carry this class do not start a node drag. */
export const NO_DRAG_CLASS = 'nodrag';

const NODE_CLASS = 'react-flow__node';
const EDGE_CLASS = 'react-flow__edge';
const CANVAS_CLASS = 'react-flow';
const TOOLBAR_CLASS = 'react-flow__node-toolbar';

function elementOf(target: EventTarget | null): Element | null {
  if (typeof Element === 'undefined' || target === null) return null;
  if (target instanceof Element) return target;
  return target instanceof Node ? target.parentElement : null;
}

/** The elements of the nodes with these ids under `root`, by id (of a repeated id, the first). */
export function findNodeElements(ids: ReadonlySet<string>, root: ParentNode): Map<string, HTMLElement> {
  const found = new Map<string, HTMLElement>();
  // Compared rather than put in a selector, so that no id needs escaping.
  for (const element of root.querySelectorAll<HTMLElement>(`.${NODE_CLASS}`)) {
    const id = element.dataset.id;
    if (id !== undefined && ids.has(id) && !found.has(id)) found.set(id, element);
  }
  return found;
}

export function findNodeElement(id: string): HTMLElement | null {
  if (typeof document === 'undefined') return null;
  return findNodeElements(new Set([id]), document).get(id) ?? null;
}

/** The id of the node whose element this is; null for anything else (handles and edges carry a data-id too). */
export function nodeIdOfElement(element: EventTarget | null): string | null {
  const el = elementOf(element);
  if (!el || !el.classList.contains(NODE_CLASS)) return null;
  return el.getAttribute('data-id');
}

/** The id of the line whose element this is; null for anything else. */
export function edgeIdOfElement(element: EventTarget | null): string | null {
  const el = elementOf(element);
  if (!el || !el.classList.contains(EDGE_CLASS)) return null;
  return el.getAttribute('data-id');
}

/** The id of the node whose element is this one or holds it (a field or button inside a node). */
export function nodeIdAround(element: EventTarget | null): string | null {
  return nodeIdOfElement(elementOf(element)?.closest(`.${NODE_CLASS}`) ?? null);
}

export function isInsideCanvas(element: EventTarget | null): boolean {
  return elementOf(element)?.closest(`.${CANVAS_CLASS}`) != null;
}

/** The buttons of the node toolbars shown, or of the one anchored to `nodeId`, in page order. */
export function toolbarButtons(nodeId?: string): HTMLButtonElement[] {
  if (typeof document === 'undefined') return [];
  const buttons: HTMLButtonElement[] = [];
  for (const toolbar of document.querySelectorAll<HTMLElement>(`.${TOOLBAR_CLASS}`)) {
    if (nodeId !== undefined && !(toolbar.dataset.id ?? '').split(' ').includes(nodeId)) continue;
    buttons.push(...toolbar.querySelectorAll('button'));
  }
  return buttons;
}
