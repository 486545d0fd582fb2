import { Fragment, type ReactNode } from 'react';

// `**bold**` first, then `*italic*` inside what is left; unmatched marks stay as typed.
const EMPHASIS = /\*\*(.+?)\*\*|\*(.+?)\*/g;

/** A message text with its parts between double asterisks in bold and between single ones in italics. */
export function renderEmphasis(text: string): ReactNode {
  const parts: ReactNode[] = [];
  let last = 0;
  for (const match of text.matchAll(EMPHASIS)) {
    const at = match.index;
    if (at > last) parts.push(text.slice(last, at));
    parts.push(match[1] !== undefined ? <strong key={at}>{match[1]}</strong> : <em key={at}>{match[2]}</em>);
    last = at + match[0].length;
  }
  if (last < text.length) parts.push(text.slice(last));
  return <Fragment>{parts}</Fragment>;
}
