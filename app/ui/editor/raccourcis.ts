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

/** What Backspace or Delete asks for. */
export type ActionSuppression = 'supprimer-personne' | 'supprimer-lien';

/**
 * Backspace and Delete ask to delete what is selected, a person before a
 * line, only while the focus is on the canvas and not in a text field: there
 * the key edits text.
 */
export function deleteKeyAction(
  key: string,
  selectedNodeId: string | null,
  selectedEdgeId: string | null,
  dansCanevas: boolean,
  dansSaisie: boolean,
): ActionSuppression | null {
  if (key !== 'Backspace' && key !== 'Delete') return null;
  if (!dansCanevas || dansSaisie) return null;
  if (selectedNodeId !== null) return 'supprimer-personne';
  if (selectedEdgeId !== null) return 'supprimer-lien';
  return null;
}

/** What arrowNeighbour reads of a node. */
export interface NoeudPlace {
  id: string;
  type?: string;
  position: { x: number; y: number };
}

/**
 * The person an arrow key moves to from `focusedId`. Left and Right stay in
 * the row (top edges less than one unit apart) and take the nearest person
 * that way; Up and Down take the nearest row that way, then the person
 * horizontally closest in it, however far to the side. Ties go to the first
 * in node order. Union points and household frames are never reached.
 */
export function arrowNeighbour(nodes: readonly NoeudPlace[], focusedId: string, key: string): string | null {
  const personnes = nodes.filter((n) => n.type === 'genogram');
  const depart = personnes.find((n) => n.id === focusedId);
  if (!depart) return null;
  const { x: x0, y: y0 } = depart.position;
  const autres = personnes.filter((n) => n !== depart);
  let meilleur: NoeudPlace | null = null;
  if (key === 'ArrowRight' || key === 'ArrowLeft') {
    const sens = key === 'ArrowRight' ? 1 : -1;
    for (const n of autres) {
      if (Math.abs(n.position.y - y0) >= 1 || (n.position.x - x0) * sens <= 0) continue;
      if (meilleur === null || (n.position.x - meilleur.position.x) * sens < 0) meilleur = n;
    }
    return meilleur?.id ?? null;
  }
  if (key === 'ArrowDown' || key === 'ArrowUp') {
    const sens = key === 'ArrowDown' ? 1 : -1;
    const candidats = autres.filter((n) => (n.position.y - y0) * sens > 0);
    if (candidats.length === 0) return null;
    const rang = Math.min(...candidats.map((n) => Math.abs(n.position.y - y0)));
    for (const n of candidats) {
      if (Math.abs(n.position.y - y0) !== rang) continue;
      if (meilleur === null || Math.abs(n.position.x - x0) < Math.abs(meilleur.position.x - x0)) meilleur = n;
    }
    return meilleur?.id ?? null;
  }
  return null;
}
