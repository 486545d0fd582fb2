// The editor's history shortcuts, and when they must leave the key alone.

export type ActionHistorique = 'annuler' | 'retablir';

/** What the shortcut reads of a key press. */
export interface ToucheHistorique {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/**
 * Command or Control with Z undoes, with Shift and Z or with Y redoes. The
 * letter is read whatever the case (Shift turns "z" into "Z") and Alt leaves
 * the key to whatever else uses it.
 */
export function raccourciHistorique(touche: ToucheHistorique): ActionHistorique | null {
  if (!(touche.ctrlKey || touche.metaKey) || touche.altKey) return null;
  const lettre = touche.key.toLowerCase();
  if (lettre === 'z') return touche.shiftKey ? 'retablir' : 'annuler';
  if (lettre === 'y') return 'retablir';
  return null;
}

const TYPES_SANS_SAISIE = new Set([
  'button',
  'checkbox',
  'radio',
  'range',
  'color',
  'file',
  'submit',
  'reset',
  'image',
]);

/**
 * Whether the focus is where text is typed: there Ctrl+Z belongs to the
 * field's own undo, not to the genogram's.
 */
export function dansChampEditable(cible: EventTarget | null): boolean {
  if (typeof Element === 'undefined' || !(cible instanceof Element)) return false;
  if (cible instanceof HTMLTextAreaElement) return true;
  if (cible instanceof HTMLInputElement) return !TYPES_SANS_SAISIE.has(cible.type);
  return cible.closest('[contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]') !== null;
}

/** What a key does on the canvas: release the selection, or act on the focused node like a click. */
export type ActionCanevas =
  { type: 'liberer' } | { type: 'designer'; nodeId: string } | { type: 'selectionner'; nodeId: string };

/**
 * Escape releases while linking or while a person is selected; Enter or Space
 * on a focused node names it as the second person while linking, and selects
 * it otherwise.
 */
export function canvasKeyAction(
  key: string,
  focusedNodeId: string | null,
  linking: boolean,
  selectedNodeId: string | null,
): ActionCanevas | null {
  if (key === 'Escape') return linking || selectedNodeId !== null ? { type: 'liberer' } : null;
  if ((key === 'Enter' || key === ' ') && focusedNodeId !== null) {
    return linking ? { type: 'designer', nodeId: focusedNodeId } : { type: 'selectionner', nodeId: focusedNodeId };
  }
  return null;
}
