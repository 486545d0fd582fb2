// The first-name field shown in place of a person's name while it is typed
// on the canvas. Enter keeps the text, Escape gives it up; either way the
// field only loses focus, and the loss of focus decides.
import { useEffect, useRef, type KeyboardEvent, type SyntheticEvent } from 'react';

import { NO_DRAG_CLASS } from '../../canvas';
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
    if (event.key === 'Enter') {
      event.preventDefault();
      event.currentTarget.blur();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      annule.current = true;
      event.currentTarget.blur();
    }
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
