// The record's actions menu: a button with three dots opening a menu of
// sections (layout, anonymity, record, sharing). An action whose handler is
// not given is shown disabled. Keyboard: the arrow keys, Home and End move
// between the items, Enter or Space chooses, Escape closes and gives the
// focus back to the button, Tab closes.
import { useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';

import { traduire } from '../../messages';
import type { ModeAnonymat } from '../operations';
import { icones } from './icones';

export interface MenuActionsProps {
  anonymat: ModeAnonymat;
  /** Whether event letters are shown (the item then offers to hide them). */
  evenements: boolean;
  onReorganiser?: () => void;
  onDemiFratries?: () => void;
  onBasculerEvenements?: () => void;
  onAnonymat?: (mode: ModeAnonymat) => void;
  onExporter?: () => void;
  onDupliquer?: () => void;
  /** A file chosen in the menu's own file chooser. */
  onImporter?: (file: File) => void;
  onImage?: () => void;
  onEvenementsDossier?: () => void;
  onImprimer?: () => void;
}

export const MODES_ANONYMAT: readonly ModeAnonymat[] = ['aucun', 'initiales', 'codes'];

interface Item {
  action: string;
  label: string;
  title?: string;
  icone: ReactNode;
  /** Absent: the item is shown disabled. */
  run: (() => void) | undefined;
  /** For a radio item: whether it is the chosen one. */
  coche?: boolean;
  visite?: string;
}

/** A handler bound to its argument, or nothing when the handler is absent. */
function lier<T>(handler: ((valeur: T) => void) | undefined, valeur: T): (() => void) | undefined {
  return handler ? () => handler(valeur) : undefined;
}

export function MenuActions(props: MenuActionsProps) {
  const [ouvert, setOuvert] = useState(false);
  const bouton = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const fichier = useRef<HTMLInputElement>(null);
  const id = useId();
  const { anonymat, evenements, onImporter } = props;

  // A press anywhere outside the menu and its button closes it; the focus stays where the press went.
  useEffect(() => {
    if (!ouvert) return;
    const dehors = (event: PointerEvent) => {
      const cible = event.target as Node | null;
      if (cible && (menu.current?.contains(cible) || bouton.current?.contains(cible))) return;
      setOuvert(false);
    };
    document.addEventListener('pointerdown', dehors, true);
    return () => document.removeEventListener('pointerdown', dehors, true);
  }, [ouvert]);

  // Opening puts the focus on the first item, so that the arrow keys work at once.
  useEffect(() => {
    if (ouvert) elementsMenu(menu.current)[0]?.focus();
  }, [ouvert]);

  const fermer = (rendreFocus: boolean) => {
    setOuvert(false);
    if (rendreFocus) bouton.current?.focus();
  };

  const choisir = (item: Item) => {
    if (!item.run) return;
    // Closed first, so that a dialog the item opens is not under the menu.
    fermer(true);
    item.run();
  };

  const importer = onImporter
    ? () => {
        const input = fichier.current;
        if (!input) return;
        // Emptied at every attempt, so that the same file chosen again is read again.
        input.value = '';
        input.click();
      }
    : undefined;

  const sections: { cle: string; titre: string; items: Item[]; note?: string }[] = [
    {
      cle: 'miseEnPage',
      titre: traduire('actions.miseEnPage'),
      items: [
        {
          action: 'reorganiser',
          label: traduire('actions.reorganiser'),
          icone: icones.reorganiser,
          run: props.onReorganiser,
        },
        {
          action: 'demiFratries',
          label: traduire('actions.demiFratries'),
          title: traduire('actions.demiFratries.aide'),
          icone: icones.demiFratries,
          run: props.onDemiFratries,
        },
        {
          action: 'evenements',
          label: traduire(evenements ? 'actions.evenements.masquer' : 'actions.evenements.afficher'),
          title: traduire('actions.evenements.aide'),
          icone: evenements ? icones.evenementsMasques : icones.evenementsVisibles,
          run: props.onBasculerEvenements,
        },
      ],
    },
    {
      cle: 'anonymat',
      titre: traduire('actions.anonymat'),
      items: MODES_ANONYMAT.map((mode) => ({
        action: `anonymat-${mode}`,
        label: traduire(`anonymat.${mode}.titre`),
        title: traduire(`anonymat.${mode}.aide`),
        icone: icones[mode],
        run: lier(props.onAnonymat, mode),
        coche: anonymat === mode,
        ...(mode === 'initiales' ? { visite: 'menu-anonymat-initiales' } : {}),
      })),
      note: traduire('actions.anonymat.aide'),
    },
    {
      cle: 'dossier',
      titre: traduire('actions.dossier'),
      items: [
        {
          action: 'exporter',
          label: traduire('actions.exporter'),
          title: traduire('actions.exporter.aide'),
          icone: icones.exporter,
          run: props.onExporter,
        },
        {
          action: 'dupliquer',
          label: traduire('dossier.dupliquer.menu'),
          title: traduire('dossier.dupliquer.menu.aide'),
          icone: icones.dupliquer,
          run: props.onDupliquer,
        },
        { action: 'importer', label: traduire('actions.importer'), icone: icones.importer, run: importer },
      ],
    },
    {
      cle: 'partager',
      titre: traduire('actions.partager'),
      items: [
        {
          action: 'image',
          label: traduire('actions.image'),
          title: traduire('actions.image.aide'),
          icone: icones.image,
          run: props.onImage,
        },
        {
          action: 'evenementsDossier',
          label: traduire('actions.evenementsDossier'),
          title: traduire('actions.evenementsDossier.aide'),
          icone: icones.evenementsDossier,
          run: props.onEvenementsDossier,
        },
        {
          action: 'imprimer',
          label: traduire('actions.imprimer'),
          title: traduire('actions.imprimer.aide'),
          icone: icones.imprimer,
          run: props.onImprimer,
          visite: 'menu-imprimer',
        },
      ],
    },
  ];

  const surTouche = (event: KeyboardEvent<HTMLDivElement>) => {
    const items = elementsMenu(menu.current);
    const ici = items.indexOf(document.activeElement as HTMLElement);
    const aller = (index: number) => {
      event.preventDefault();
      items[(index + items.length) % items.length]?.focus();
    };
    switch (event.key) {
      case 'ArrowDown':
        aller(ici + 1);
        break;
      case 'ArrowUp':
        aller(ici < 0 ? items.length - 1 : ici - 1);
        break;
      case 'Home':
        aller(0);
        break;
      case 'End':
        aller(items.length - 1);
        break;
      case 'Escape':
        // The editor's own Escape (releasing the selection) must not see it.
        event.preventDefault();
        event.stopPropagation();
        fermer(true);
        break;
      case 'Tab':
        setOuvert(false);
        break;
      default:
        // Enter and Space on an item are its button's own click; the editor must not act on them too.
        if (event.key === 'Enter' || event.key === ' ') event.stopPropagation();
    }
  };

  const enAvant = anonymat !== 'aucun' || !evenements;
  return (
    <div className="menu-actions">
      <button
        ref={bouton}
        type="button"
        className={`bouton bouton-barre bouton-carre${enAvant ? ' bouton-barre-actif' : ''}`}
        data-visite="menu-actions"
        title={traduire('actions.plus')}
        aria-label={traduire('actions.plus')}
        aria-haspopup="menu"
        aria-expanded={ouvert}
        aria-controls={ouvert ? `${id}-menu` : undefined}
        onClick={() => setOuvert((o) => !o)}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' && !ouvert) {
            event.preventDefault();
            setOuvert(true);
          }
        }}
      >
        {icones.points}
      </button>
      {ouvert && (
        <div
          ref={menu}
          id={`${id}-menu`}
          className="menu-actions-liste"
          role="menu"
          aria-label={traduire('actions.menuAria')}
          onKeyDown={surTouche}
        >
          {sections.map((section, n) => (
            <div
              key={section.cle}
              role="group"
              aria-labelledby={`${id}-${section.cle}`}
              aria-describedby={section.note ? `${id}-${section.cle}-note` : undefined}
            >
              {n >= 2 && <div role="separator" className="menu-separateur" />}
              <div id={`${id}-${section.cle}`} className="menu-entete" role="presentation">
                {section.titre}
              </div>
              {section.items.map((item) => (
                <button
                  key={item.action}
                  type="button"
                  role={item.coche === undefined ? 'menuitem' : 'menuitemradio'}
                  aria-checked={item.coche}
                  aria-disabled={item.run ? undefined : true}
                  tabIndex={-1}
                  className="menu-item"
                  data-action={item.action}
                  data-visite={item.visite}
                  title={item.run ? item.title : traduire('actions.bientot')}
                  onClick={() => choisir(item)}
                >
                  <span className="menu-item-icone">{item.icone}</span>
                  <span className="menu-item-libelle">{item.label}</span>
                  {item.coche !== undefined && (
                    <span className="menu-item-coche">{item.coche ? icones.coche : null}</span>
                  )}
                </button>
              ))}
              {section.note && (
                <p id={`${id}-${section.cle}-note`} className="menu-note" aria-hidden="true">
                  {section.note}
                </p>
              )}
            </div>
          ))}
        </div>
      )}
      <input
        ref={fichier}
        type="file"
        accept=".json"
        hidden
        tabIndex={-1}
        data-action="fichier-import"
        onChange={(event) => {
          const choisi = event.target.files?.[0];
          if (choisi) onImporter?.(choisi);
        }}
      />
    </div>
  );
}

/** The menu's items in order, disabled ones included (they can be reached, not chosen). */
function elementsMenu(menu: HTMLElement | null): HTMLElement[] {
  return menu ? [...menu.querySelectorAll<HTMLElement>('[role^="menuitem"]')] : [];
}
