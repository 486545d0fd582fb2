// The top bar's search box: finds a person of the genogram by name as the
// user types, and brings the view to the one chosen. It matches the names as
// stored, also while an anonymity mode hides them on the canvas.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';

import type { VueNoeud } from '../../../engine';
import { findNodeElement } from '../../canvas';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import { entreesRecherche, resultatsRecherche, type EntreeRecherche } from './pliage';
import './recherche.css';

// Leaving the field closes the list a little later, so that a press on an entry still lands.
const DELAI_FERMETURE_MS = 150;
const LISTE = 'search-listbox';
const option = (index: number) => `search-opt-${index}`;

export interface PersonSearchProps {
  /** The document's nodes, with the stored names. */
  nodes: readonly VueNoeud[];
  /** Selects the person and centres the view on it. */
  onSelect: (personId: string) => void;
}

export function PersonSearch({ nodes, onSelect }: PersonSearchProps) {
  const langue = useLanguage();
  const [requete, setRequete] = useState('');
  const [ouverte, setOuverte] = useState(false);
  const [actif, setActif] = useState(0);
  const fermeture = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(fermeture.current), []);

  // eslint-disable-next-line react-hooks/exhaustive-deps -- langue names the unnamed persons
  const entrees = useMemo(() => entreesRecherche(nodes), [nodes, langue]);
  const resultats = useMemo(() => resultatsRecherche(entrees, requete), [entrees, requete]);
  const deployee = ouverte && resultats.length > 0;
  // The list may have shrunk under the highlight (a person deleted meanwhile).
  const surligne = Math.min(actif, resultats.length - 1);

  const choisir = (entree: EntreeRecherche) => {
    clearTimeout(fermeture.current);
    onSelect(entree.id);
    setRequete('');
    setOuverte(false);
  };

  const surTouche = (event: KeyboardEvent<HTMLInputElement>) => {
    const n = resultats.length;
    if (n === 0) return;
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        setOuverte(true);
        setActif((surligne + 1) % n);
        break;
      case 'ArrowUp':
        event.preventDefault();
        setOuverte(true);
        setActif((surligne - 1 + n) % n);
        break;
      case 'Enter': {
        event.preventDefault();
        const entree = resultats[surligne]!;
        choisir(entree);
        // Chosen from the keyboard, the keyboard goes on from the person (a
        // person folded away is not drawn: the field keeps the focus).
        requestAnimationFrame(() => findNodeElement(entree.id)?.focus({ preventScroll: true }));
        break;
      }
      case 'Escape':
        if (!ouverte) return;
        // Used here: neither the editor nor a panel acts on it.
        event.preventDefault();
        setOuverte(false);
        break;
    }
  };

  return (
    <div className="recherche">
      <input
        type="text"
        className="editeur-recherche recherche-champ"
        role="combobox"
        aria-label={traduire('recherche.aria')}
        placeholder={traduire('recherche.placeholder')}
        aria-autocomplete="list"
        aria-controls={LISTE}
        aria-expanded={deployee}
        aria-activedescendant={deployee ? option(surligne) : undefined}
        autoComplete="off"
        spellCheck={false}
        value={requete}
        onChange={(event) => {
          setRequete(event.target.value);
          setOuverte(true);
          setActif(0);
        }}
        onFocus={() => {
          clearTimeout(fermeture.current);
          setOuverte(true);
        }}
        onBlur={() => {
          clearTimeout(fermeture.current);
          fermeture.current = setTimeout(() => setOuverte(false), DELAI_FERMETURE_MS);
        }}
        onKeyDown={surTouche}
      />
      {deployee && (
        <ul id={LISTE} className="recherche-liste" role="listbox" aria-label={traduire('recherche.resultatsAria')}>
          {resultats.map((entree, i) => (
            <li
              key={entree.id}
              id={option(i)}
              className="recherche-option"
              role="option"
              aria-selected={i === surligne}
              data-personne={entree.id}
              onMouseEnter={() => setActif(i)}
              onMouseDown={(event) => {
                // The field keeps the focus: its pending close must not undo the choice.
                event.preventDefault();
                choisir(entree);
              }}
            >
              {entree.label}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
