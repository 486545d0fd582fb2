// The first-name field shown in place of a person's name while it is typed
// on the canvas. Enter keeps the text, Escape gives it up; either way the
// field only loses focus, and the loss of focus decides. The focus goes back
// to the person, where the keyboard goes on from: the field is about to go.
import { useEffect, useRef, type KeyboardEvent, type SyntheticEvent } from 'react';

import { findNodeElement, NO_DRAG_CLASS, nodeIdAround } from '../../canvas';
import { traduire } from '../../messages';

export interface SaisiePrenomProps {
  prenom: string;
  onCommit: (prenom: string) => void;
  onCancel: () => void;
}

// The canvas may still hold the focus for a frame or two after the node is
// drawn (its own selection handling): keep asking, within reason.
const ESSAIS_FOCUS = 21;

const arreter = (event: SyntheticEvent) => event.stopPropagation();

export function SaisiePrenom({ prenom, onCommit, onCancel }: SaisiePrenomProps) {
  const champ = useRef<HTMLInputElement>(null);
  const annule = useRef(false);

  useEffect(() => {
    let essais = 0;
    let image = requestAnimationFrame(function essayer() {
      const el = champ.current;
      if (!el) return;
      el.focus();
      if (document.activeElement === el) {
        el.select();
        return;
      }
      essais += 1;
      if (essais < ESSAIS_FOCUS) image = requestAnimationFrame(essayer);
    });
    return () => cancelAnimationFrame(image);
  }, []);

  const touche = (event: KeyboardEvent<HTMLInputElement>) => {
    // Enter or Escape that ends the composition of an accented letter belongs to it.
    if (event.nativeEvent.isComposing) return;
    if (event.key !== 'Enter' && event.key !== 'Escape') return;
    event.preventDefault();
    annule.current = event.key === 'Escape';
    const el = event.currentTarget;
    const id = nodeIdAround(el);
    const personne = id === null ? null : findNodeElement(id);
    if (personne) personne.focus({ preventScroll: true });
    else el.blur();
  };

  const sortie = () => {
    if (annule.current) {
      annule.current = false;
      onCancel();
    } else {
      onCommit(champ.current?.value ?? '');
    }
  };

  return (
    <input
      ref={champ}
      type="text"
      className={`${NO_DRAG_CLASS} saisie-prenom`}
      data-visite="saisie-prenom"
      defaultValue={prenom}
      placeholder={traduire('noeud.prenom')}
      aria-label={traduire('noeud.prenomAria')}
      onClick={arreter}
      onDoubleClick={arreter}
      onMouseDown={arreter}
      onKeyDown={touche}
      onBlur={sortie}
    />
  );
}
