// Live SVG elements from an engine drawing. The engine writes attribute names
// as SVG spells them (`stroke-width`, `clip-path`); React wants them in camel
// case, and writes them back hyphenated.
import { createElement, memo, type ReactNode } from 'react';

import type { ElementSvg } from '../../../engine';

/** `stroke-width` → `strokeWidth`; `data-` and `aria-` names stay as they are. */
export function nomReact(nom: string): string {
  if (nom === 'class') return 'className';
  if (nom.startsWith('data-') || nom.startsWith('aria-')) return nom;
  return nom.replace(/-([a-z])/g, (_, lettre: string) => lettre.toUpperCase());
}

export function proprietesSvg(attrs: ElementSvg['attrs']): Record<string, string | number> {
  const props: Record<string, string | number> = {};
  for (const [nom, valeur] of Object.entries(attrs)) props[nomReact(nom)] = valeur;
  return props;
}

function element(e: ElementSvg, key: number): ReactNode {
  const enfants = e.children?.map(element) ?? [];
  const contenu = e.text ? [e.text, ...enfants] : enfants;
  return createElement(e.kind, { ...proprietesSvg(e.attrs), key }, ...contenu);
}

// Drawings are kept per content (see `memo.ts`): the same list drawn again,
// as when a person is drawn under another anonymity mode, is left as it is.
export const ElementsSvg = memo(function ElementsSvg({ elements }: { elements: readonly ElementSvg[] }) {
  return <>{elements.map(element)}</>;
});
