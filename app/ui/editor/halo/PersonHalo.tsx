// The controls around the selected person on the canvas: "+" pills that add
// a relative in one gesture (parents and siblings above, partner on the left,
// child below), the actions bar above the person, and the link pill on the
// right whose menu starts linking mode. Nothing here changes the document:
// every action calls an operation of the editor.
import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ToucheReact,
  type ReactNode,
  type Ref,
  type RefObject,
  type SyntheticEvent,
} from 'react';

import {
  dessin,
  type PersonMetadata,
  type TypeParent,
  type VueLien,
  type VueNoeud,
  type VuePersonne,
} from '../../../engine';
import { findNodeElement, NO_DRAG_CLASS, NodeToolbarAnchor, useCanvasTransform } from '../../canvas';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import type { DemandeLien, OperationsHalo } from '../operations';
import { libelleQualite, useGardesParente, MALTRAITANCES, QUALITES } from '../sheets/lecture';
import { jourLocal } from '../views/memo';
import { IconeCadenas, IconeCalques, IconeCorbeille, IconeCrayon, IconeLien, IconeListe, IconeNeutre } from './icones';
import {
  champsNouvellePersonne,
  ETAT_REPOS,
  FRATRIE,
  genreSuivant,
  ouvert,
  PARENTS,
  partiesVisibles,
  TYPES_HALO,
  type EtatHalo,
} from './regles';
import { rattraperFocus } from '../focusCanevas';
import { ATTRIBUT_PREMIER } from './focus';
import { memesPlacements, placerHalo, type PartieAPlacer, type PlacementPartie, type Rect } from './placement';

// Distances from the person's box, in screen pixels.
const ECART_PILULE = 14;
const ECART_ACTIONS = 52;
// A date label on two lines stands this many canvas units higher.
const HAUSSE_DATES_EMPILEES = 12;

export interface PersonHaloProps extends Omit<OperationsHalo, 'onDeletePerson'> {
  /** The selected person. */
  node: VuePersonne;
  /** Its first name as displayed. */
  nomAffiche: string;
  /** The displayed nodes and the document's edges. */
  nodes: readonly VueNoeud[];
  edges: readonly VueLien[];
  inspectorOpen: boolean;
  pinned: boolean;
  /** Persons in the branch this person attaches (0 when none), and whether it is folded. */
  calqueTaille: number;
  calqueReplie: boolean;
  /** Set when the person was chosen from the keyboard; read and cleared here. */
  focusClavierRef: { current: boolean };
  onToggleCalque(): void;
  onDeletePerson(): unknown;
}

// Presses inside the halo are its own: neither a click on the pane or a
// node, nor the start of a pan or a drag.
const arreter = (event: SyntheticEvent) => event.stopPropagation();
const ARRET = {
  onClick: arreter,
  onDoubleClick: arreter,
  onMouseDown: arreter,
  onPointerDown: arreter,
  onContextMenu: arreter,
};
const CLASSE_ANCRE = `halo-ancre ${NO_DRAG_CLASS} nopan nowheel`;

function Ancre({
  node,
  placement,
  contenu,
  children,
}: {
  node: string;
  placement: PlacementPartie;
  /** The part itself, measured to find where it fits. */
  contenu: Ref<HTMLDivElement>;
  children: ReactNode;
}) {
  return (
    <NodeToolbarAnchor
      nodeId={node}
      side={placement.side}
      offset={placement.offset}
      align={placement.align}
      visible
      className={CLASSE_ANCRE}
      {...ARRET}
    >
      <div ref={contenu}>{children}</div>
    </NodeToolbarAnchor>
  );
}

type CleHalo = 'haut' | 'actions' | 'conjoint' | 'lien' | 'enfant';
// Placed in this order: the child pill owns the space below before a part
// moved there from above stacks past it.
const ORDRE_PLACEMENT: readonly CleHalo[] = ['enfant', 'conjoint', 'lien', 'haut', 'actions'];
const REPLIS: Readonly<Record<CleHalo, PartieAPlacer['replis']>> = {
  haut: ['bottom'],
  actions: ['bottom'],
  enfant: ['top'],
  conjoint: ['right', 'bottom', 'top'],
  lien: ['left', 'bottom', 'top'],
};
// What may float over the canvas and hide a part: the history toolbar, the
// sheets, the linking banner, the zoom controls.
const RECOUVREMENTS = '.barre-historique, .fiche, .bandeau-liaison, .react-flow__panel';
// A union point is small: the pointer aims around it.
const MARGE_POINT_UNION = 4;

const rect = (r: DOMRect): Rect => ({ x: r.x, y: r.y, width: r.width, height: r.height });

/**
 * What the parts shown around `personId` must avoid, read from the page:
 * the canvas's visible box, the other persons' symbols and the union points,
 * and what floats over the canvas. Null while the person is not drawn.
 */
function lireAlentours(personId: string): { personne: Rect; cadre: Rect; obstacles: Rect[] } | null {
  const element = findNodeElement(personId);
  const canevas = element?.closest('.react-flow');
  if (!element || !canevas) return null;
  const obstacles: Rect[] = [];
  for (const autre of canevas.querySelectorAll<HTMLElement>('.react-flow__node')) {
    if (autre === element) continue;
    const symbole = autre.querySelector('.vue-personne-symbole');
    if (symbole) {
      obstacles.push(rect(symbole.getBoundingClientRect()));
      continue;
    }
    const point = autre.querySelector('.vue-union');
    if (point) {
      const r = point.getBoundingClientRect();
      const m = MARGE_POINT_UNION;
      obstacles.push({ x: r.x - m, y: r.y - m, width: r.width + 2 * m, height: r.height + 2 * m });
    }
  }
  const zone = canevas.closest('.editeur-canevas') ?? canevas.parentElement;
  for (const dessus of zone?.querySelectorAll(RECOUVREMENTS) ?? [])
    obstacles.push(rect(dessus.getBoundingClientRect()));
  return { personne: rect(element.getBoundingClientRect()), cadre: rect(canevas.getBoundingClientRect()), obstacles };
}

// Room kept between an open menu and the edge of the canvas, in pixels.
const MARGE_MENU = 8;
const HAUTEUR_MENU_MIN = 120;

/**
 * Brings an entry into view by scrolling the menu alone: the canvas around
 * it must never scroll, or the drawing would shift under the pointer.
 */
function montrer(menu: HTMLElement, entree: HTMLElement): void {
  entree.focus({ preventScroll: true });
  if (entree.offsetTop < menu.scrollTop) menu.scrollTop = entree.offsetTop;
  else if (entree.offsetTop + entree.offsetHeight > menu.scrollTop + menu.clientHeight) {
    menu.scrollTop = entree.offsetTop + entree.offsetHeight - menu.clientHeight;
  }
}

/**
 * A menu attached to a pill. It is no taller than the canvas leaves room
 * for (it scrolls beyond that); Up and Down move between its entries, and
 * the first entry takes the focus when it opens.
 */
function Menu({
  place,
  label,
  visite,
  children,
}: {
  place: 'dessous' | 'dessus' | 'droite';
  label: string;
  visite?: string;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const menu = ref.current;
    if (!menu) return;
    const cadre = menu.closest('.react-flow')?.getBoundingClientRect();
    const ici = menu.getBoundingClientRect();
    if (cadre) {
      const libre = place === 'dessus' ? ici.bottom - cadre.top : cadre.bottom - ici.top;
      menu.style.maxHeight = `${Math.max(HAUTEUR_MENU_MIN, libre - MARGE_MENU)}px`;
    }
    const premiere = menu.querySelector<HTMLElement>('[role="menuitem"]');
    if (premiere) montrer(menu, premiere);
  }, [place]);
  const fleches = (event: ToucheReact) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    const menu = ref.current;
    const entrees = [...(menu?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    if (!menu || entrees.length === 0) return;
    event.preventDefault();
    const ici = entrees.indexOf(document.activeElement as HTMLElement);
    const pas = event.key === 'ArrowDown' ? 1 : -1;
    montrer(menu, entrees[(ici + pas + entrees.length) % entrees.length]!);
  };
  return (
    <div
      ref={ref}
      role="menu"
      aria-label={label}
      className={`halo-menu ${place}`}
      data-visite={visite}
      onKeyDown={fleches}
    >
      {children}
    </div>
  );
}

function Groupe({ titre, question, children }: { titre: string; question?: boolean; children: ReactNode }) {
  return (
    <div role="group" aria-label={titre} className="halo-menu-groupe">
      <div className={question ? 'halo-menu-titre question' : 'halo-menu-titre'} aria-hidden="true">
        {titre}
      </div>
      {children}
    </div>
  );
}

function Entree({
  onChoisir,
  bloque,
  children,
  className,
}: {
  onChoisir: () => void;
  /** The reason it cannot be chosen, shown as its tooltip and read as its description. */
  bloque?: string | null;
  children: ReactNode;
  className?: string;
}) {
  const refuse = typeof bloque === 'string';
  return (
    <button
      type="button"
      role="menuitem"
      className={className ?? 'halo-menu-entree'}
      aria-disabled={refuse || undefined}
      title={refuse ? bloque : undefined}
      onClick={() => {
        if (!refuse) onChoisir();
      }}
    >
      {children}
    </button>
  );
}

function Pilule({
  texte,
  icone,
  bloque,
  ouverte,
  visite,
  boutonRef,
  premier,
  onPresser,
}: {
  texte: string;
  icone?: ReactNode;
  bloque?: string | null;
  /** The pill's menu is open (absent for a pill without menu). */
  ouverte?: boolean;
  visite?: string;
  boutonRef?: Ref<HTMLButtonElement>;
  /** The keyboard enters the toolbar here. */
  premier?: boolean;
  onPresser: () => void;
}) {
  const refuse = typeof bloque === 'string';
  return (
    <button
      ref={boutonRef}
      type="button"
      className="halo-pilule"
      data-visite={visite}
      {...(premier ? { [ATTRIBUT_PREMIER]: '' } : {})}
      aria-disabled={refuse || undefined}
      aria-haspopup={ouverte === undefined ? undefined : 'menu'}
      aria-expanded={ouverte}
      title={refuse ? bloque : undefined}
      onClick={() => {
        if (!refuse) onPresser();
      }}
    >
      {icone ?? (
        <span className="halo-plus" aria-hidden="true">
          +
        </span>
      )}
      <span>{texte}</span>
    </button>
  );
}

function motDuGenre(genre: string): string {
  if (genre === 'homme') return traduire('halo.genre.homme');
  if (genre === 'femme') return traduire('halo.genre.femme');
  if (genre === 'non-binaire') return traduire('halo.genre.nonBinaire');
  return traduire('halo.genre.indetermine');
}

function MarqueGenre({ genre }: { genre: string }) {
  if (genre === 'homme') return <span aria-hidden="true">{traduire('halo.genre.lettre.homme')}</span>;
  if (genre === 'femme') return <span aria-hidden="true">{traduire('halo.genre.lettre.femme')}</span>;
  // No letter of its own: a neutral sign rather than the "?" of an unknown gender.
  if (genre === 'non-binaire') return <IconeNeutre />;
  return <span aria-hidden="true">{traduire('halo.genre.lettre.indetermine')}</span>;
}

/** The birth and death labels stand on two lines above the symbol. */
function datesEmpilees(id: string, metadata: PersonMetadata, jour: string): boolean {
  try {
    return dessin.annotationsPersonne({ id, type: 'genogram', position: { x: 0, y: 0 }, data: { metadata } }, jour)
      .annees.empile;
  } catch (error) {
    console.error('Annotations de la personne indisponibles :', error);
    return false;
  }
}

export function PersonHalo(props: PersonHaloProps) {
  const { node, nodes, edges, inspectorOpen, pinned, calqueTaille, calqueReplie, focusClavierRef } = props;
  useLanguage();
  // Every pan and zoom moves the person on screen: where the parts fit is looked at again.
  const [, , zoom] = useCanvasTransform();
  const [etat, setEtat] = useState<EtatHalo>(ETAT_REPOS);
  const etatRef = useRef(etat);
  etatRef.current = etat;
  const premierBouton = useRef<HTMLButtonElement>(null);
  const pilules = {
    haut: useRef<HTMLButtonElement>(null),
    lien: useRef<HTMLButtonElement>(null),
    bas: useRef<HTMLButtonElement>(null),
  };

  const metadata = node.data.metadata;
  const identite = metadata.identity;
  // The reasons and questions are sentences of the interface language.
  const reponses = useGardesParente(node.id, nodes, edges, TYPES_HALO);
  const bloque = (kind: TypeParent) => {
    const reponse = reponses.get(kind);
    return reponse?.blocked ? (reponse.reason ?? '') : null;
  };
  const lienPossible = nodes.filter((n) => n.type === 'genogram').length >= 2;
  const parties = partiesVisibles(etat, inspectorOpen, lienPossible);
  const jour = jourLocal(new Date());
  const empile = useMemo(() => datesEmpilees(node.id, metadata, jour), [node.id, metadata, jour]);
  const hausse = empile ? HAUSSE_DATES_EMPILEES * zoom : 0;

  const contenus: Record<CleHalo, RefObject<HTMLDivElement | null>> = {
    haut: useRef<HTMLDivElement>(null),
    actions: useRef<HTMLDivElement>(null),
    conjoint: useRef<HTMLDivElement>(null),
    lien: useRef<HTMLDivElement>(null),
    enfant: useRef<HTMLDivElement>(null),
  };
  const propres: Record<CleHalo, PlacementPartie> = {
    haut: { side: 'top', offset: ECART_PILULE + hausse, align: 'center' },
    actions: { side: 'top', offset: ECART_ACTIONS + hausse, align: 'center' },
    conjoint: { side: 'left', offset: ECART_PILULE, align: 'center' },
    lien: { side: 'right', offset: ECART_PILULE, align: 'center' },
    enfant: { side: 'bottom', offset: ECART_PILULE, align: 'center' },
  };
  const [placements, setPlacements] = useState<Record<string, PlacementPartie> | null>(null);
  const place = (cle: CleHalo) => placements?.[cle] ?? propres[cle];
  // Measured after each drawing, before it is painted: a part that does not
  // fit where it belongs is moved before anyone sees it there. It runs after
  // every drawing on purpose (sizes and neighbours change without any prop
  // changing); an unchanged result keeps the state, which ends the round.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- measured after every drawing, see above
  useLayoutEffect(() => {
    const alentours = lireAlentours(node.id);
    if (!alentours) return;
    const aPlacer: PartieAPlacer[] = [];
    for (const cle of ORDRE_PLACEMENT) {
      const element = contenus[cle].current;
      if (!element) continue;
      const { width, height } = element.getBoundingClientRect();
      const { side, offset } = propres[cle];
      aPlacer.push({ cle, taille: { width, height }, cote: side, ecart: offset, replis: REPLIS[cle] });
    }
    const calcul = placerHalo({ ...alentours, parties: aPlacer, hausse });
    setPlacements((avant) => (memesPlacements(avant, calcul) ? avant : calcul));
  });

  // Escape closes an open menu or question first, and goes no further. The
  // editor's linking mode listens on the window while capturing, so it has
  // the key before this listener on the document.
  useEffect(() => {
    const touche = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || !ouvert(etatRef.current)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      const { menu, maltraitance, choix } = etatRef.current;
      const retour =
        menu === 'lien' || maltraitance !== null ? pilules.lien : choix?.kind === 'enfant' ? pilules.bas : pilules.haut;
      setEtat(ETAT_REPOS);
      // The pill that opened it takes the focus back.
      requestAnimationFrame(() => retour.current?.focus({ preventScroll: true }));
    };
    document.addEventListener('keydown', touche, true);
    return () => document.removeEventListener('keydown', touche, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the pills are refs, the same at every render
  }, []);

  // Arriving from the keyboard, the focus moves to the halo.
  useEffect(() => {
    if (!focusClavierRef.current) return;
    focusClavierRef.current = false;
    let essais = 0;
    let image = 0;
    const focaliser = () => {
      if (premierBouton.current) premierBouton.current.focus({ preventScroll: true });
      else if (essais++ < 5) image = requestAnimationFrame(focaliser);
    };
    focaliser();
    return () => cancelAnimationFrame(image);
  }, [node.id, focusClavierRef]);

  const ajouter = (kind: TypeParent, reponse?: { key: 'sharedParentId' | 'unionId'; id: string }) => {
    props.onQuickAdd(kind, champsNouvellePersonne(kind, identite.lastName ?? '', reponse));
    setEtat(ETAT_REPOS);
  };
  const demander = (kind: TypeParent) => {
    const reponse = reponses.get(kind);
    if (reponse?.blocked) return;
    if (reponse?.choices) setEtat({ menu: null, choix: { kind, choix: reponse.choices }, maltraitance: null });
    else ajouter(kind);
  };
  const relier = (demande: DemandeLien) => {
    setEtat(ETAT_REPOS);
    props.onStartLink(demande);
    // The chosen entry goes with its menu: the keyboard goes on from the
    // person, whose arrows lead to the second one.
    findNodeElement(node.id)?.focus({ preventScroll: true });
  };
  /** Drops a pending choice; the pill it came from takes the focus back. */
  const renoncer = (kind: TypeParent) => {
    setEtat(ETAT_REPOS);
    const pilule = kind === 'enfant' ? pilules.bas : pilules.haut;
    requestAnimationFrame(() => pilule.current?.focus({ preventScroll: true }));
  };

  const question = etat.choix && (
    <Menu place={etat.choix.kind === 'enfant' ? 'dessus' : 'dessous'} label={etat.choix.choix.prompt}>
      <div className="halo-menu-titre question" aria-hidden="true">
        {etat.choix.choix.prompt}
      </div>
      {etat.choix.choix.options.map((option) => (
        <Entree
          key={option.id}
          onChoisir={() => ajouter(etat.choix!.kind, { key: etat.choix!.choix.key, id: option.id })}
        >
          {option.label}
        </Entree>
      ))}
      <Entree className="halo-menu-petit" onChoisir={() => renoncer(etat.choix!.kind)}>
        {traduire('halo.annuler')}
      </Entree>
    </Menu>
  );

  const nom = props.nomAffiche.trim() === '' ? traduire('halo.cettePersonne') : props.nomAffiche;
  const menuLien =
    etat.maltraitance !== null ? (
      // Keyed apart, so that the first entry of the one shown takes the focus.
      <Menu key="role" place="droite" label={traduire('halo.lien')} visite="menu-lien">
        <Groupe question titre={traduire('halo.role', { maltraitance: libelleQualite(etat.maltraitance), nom })}>
          {(
            [
              ['aToB', 'lien.sens.auteur'],
              ['bToA', 'lien.sens.victime'],
              ['mutuelle', 'lien.sens.reciproque'],
            ] as const
          ).map(([direction, cle]) => (
            <Entree
              key={direction}
              onChoisir={() =>
                relier({ value: etat.maltraitance!, label: libelleQualite(etat.maltraitance!), direction })
              }
            >
              {traduire(cle)}
            </Entree>
          ))}
        </Groupe>
        <Entree className="halo-menu-petit" onChoisir={() => setEtat({ ...ETAT_REPOS, menu: 'lien' })}>
          {traduire('lien.sens.retour')}
        </Entree>
      </Menu>
    ) : (
      <Menu key="liste" place="droite" label={traduire('halo.lien')} visite="menu-lien">
        <Groupe titre={traduire('lien.choix.union')}>
          <Entree onChoisir={() => relier({ kind: 'union', label: traduire('lien.union.enCours') })}>
            {traduire('lien.union.miseEnCouple')}
          </Entree>
        </Groupe>
        <hr className="halo-menu-separateur" />
        <Groupe titre={traduire('fiche.lien.qualite')}>
          {QUALITES.map((qualite) => (
            <Entree key={qualite} onChoisir={() => relier({ value: qualite, label: libelleQualite(qualite) })}>
              {libelleQualite(qualite)}
            </Entree>
          ))}
        </Groupe>
        <hr className="halo-menu-separateur" />
        <Groupe titre={traduire('lien.maltraitance.groupe')}>
          {MALTRAITANCES.map((qualite) => (
            <Entree key={qualite} onChoisir={() => setEtat({ menu: 'lien', choix: null, maltraitance: qualite })}>
              {libelleQualite(qualite)}
            </Entree>
          ))}
        </Groupe>
      </Menu>
    );

  const genre = identite.gender ?? '';
  const motGenre = motDuGenre(genre);
  const n = calqueTaille;

  return (
    <>
      {parties.haut && (
        <Ancre node={node.id} placement={place('haut')} contenu={contenus.haut}>
          <div className="halo-partie">
            <Pilule
              boutonRef={(bouton) => {
                pilules.haut.current = bouton;
                premierBouton.current = bouton;
              }}
              premier
              texte={traduire('halo.parentsFratrie')}
              ouverte={etat.menu === 'top'}
              onPresser={() => setEtat(etat.menu === 'top' ? ETAT_REPOS : { ...ETAT_REPOS, menu: 'top' })}
            />
            {etat.menu === 'top' && (
              <Menu place="dessous" label={traduire('halo.parentsFratrie')}>
                <Groupe titre={traduire('halo.parents')}>
                  {PARENTS.map((kind) => (
                    <Entree key={kind} bloque={bloque(kind)} onChoisir={() => demander(kind)}>
                      {traduire(`lien.type.${kind}`)}
                    </Entree>
                  ))}
                </Groupe>
                <hr className="halo-menu-separateur" />
                <Groupe titre={traduire('halo.fratrie')}>
                  {FRATRIE.map((kind) => (
                    <Entree key={kind} bloque={bloque(kind)} onChoisir={() => demander(kind)}>
                      {traduire(`lien.type.${kind}`)}
                    </Entree>
                  ))}
                </Groupe>
              </Menu>
            )}
            {etat.choix && etat.choix.kind !== 'enfant' && question}
          </div>
        </Ancre>
      )}

      {parties.conjoint && (
        <Ancre node={node.id} placement={place('conjoint')} contenu={contenus.conjoint}>
          <Pilule
            texte={traduire('lien.type.conjoint')}
            visite="halo-conjoint"
            bloque={bloque('conjoint')}
            onPresser={() => demander('conjoint')}
          />
        </Ancre>
      )}

      {parties.actions && (
        <Ancre node={node.id} placement={place('actions')} contenu={contenus.actions}>
          <div role="toolbar" aria-label={traduire('halo.actionsAria')} className="halo-actions">
            <button
              type="button"
              className="halo-action"
              title={traduire('halo.renommer')}
              aria-label={traduire('halo.renommerAria')}
              onClick={props.onRename}
            >
              <IconeCrayon />
            </button>
            <button
              type="button"
              className="halo-action halo-genre"
              title={traduire('halo.genreTitre', { genre: motGenre })}
              aria-label={traduire('halo.genreAria', { genre: motGenre })}
              onClick={() => props.onCycleGender(genreSuivant(genre))}
            >
              <MarqueGenre genre={genre} />
            </button>
            <button
              type="button"
              className="halo-action"
              aria-pressed={pinned}
              title={traduire(pinned ? 'halo.fixee.titre' : 'halo.fixer.titre')}
              aria-label={traduire(pinned ? 'halo.fixee.aria' : 'halo.fixer.aria')}
              onClick={props.onTogglePin}
            >
              <IconeCadenas ferme={pinned} />
            </button>
            {calqueTaille > 0 && (
              <button
                type="button"
                className="halo-action"
                aria-pressed={calqueReplie}
                title={traduire(calqueReplie ? 'halo.calque.deplier.titre' : 'halo.calque.replier.titre', { n })}
                aria-label={traduire(calqueReplie ? 'halo.calque.repliee.aria' : 'halo.calque.replier.aria')}
                onClick={props.onToggleCalque}
              >
                <IconeCalques />
              </button>
            )}
            <span className="halo-separateur" aria-hidden="true" />
            <button
              type="button"
              className="halo-action halo-fiche"
              data-visite="halo-fiche"
              title={traduire('halo.fiche.aide')}
              onClick={props.onOpenInspector}
            >
              <IconeListe />
              <span>{traduire('halo.fiche')}</span>
            </button>
            <span className="halo-separateur" aria-hidden="true" />
            <button
              type="button"
              className="halo-action halo-supprimer"
              title={traduire('halo.supprimer.titre')}
              aria-label={traduire('halo.supprimer.aria')}
              onClick={() => void Promise.resolve(props.onDeletePerson()).then(() => rattraperFocus())}
            >
              <IconeCorbeille />
            </button>
          </div>
        </Ancre>
      )}

      {parties.lien && (
        <Ancre node={node.id} placement={place('lien')} contenu={contenus.lien}>
          <div className="halo-partie">
            <Pilule
              boutonRef={pilules.lien}
              texte={traduire('halo.lien')}
              icone={<IconeLien />}
              visite="halo-lien"
              ouverte={etat.menu === 'lien' || etat.maltraitance !== null}
              onPresser={() =>
                setEtat(
                  etat.menu === 'lien' || etat.maltraitance !== null ? ETAT_REPOS : { ...ETAT_REPOS, menu: 'lien' },
                )
              }
            />
            {(etat.menu === 'lien' || etat.maltraitance !== null) && menuLien}
          </div>
        </Ancre>
      )}

      {parties.enfant && (
        <Ancre node={node.id} placement={place('enfant')} contenu={contenus.enfant}>
          <div className="halo-partie">
            <Pilule
              boutonRef={(bouton) => {
                pilules.bas.current = bouton;
                if (!parties.haut) premierBouton.current = bouton;
              }}
              premier={!parties.haut}
              texte={traduire('lien.type.enfant')}
              bloque={bloque('enfant')}
              onPresser={() => demander('enfant')}
            />
            {etat.choix?.kind === 'enfant' && question}
          </div>
        </Ancre>
      )}
    </>
  );
}
