// The guided tour: a frame around the control to use, and a bubble that says
// what to do there. The user makes every gesture; an `action` step moves on
// when its target is clicked, a `repere` step with the bubble's button.
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';

import { traduire } from '../messages';
import { renderEmphasis } from '../renderEmphasis';
import { useLanguage } from '../useLanguage';
import { sectionGuide } from './guide';
import { placerBulle, type Rectangle } from './placementBulle';
import './aide.css';

export interface GuidedTourProps {
  section: string;
  index: number;
  /** Moves to a step; null ends the tour. */
  onEtape: (index: number | null) => void;
  onQuitter: () => void;
}

/** The frame stands this far outside the target. */
const DEBORD_CADRE = 6;

// The tour hears Escape and clicks before anything else on the page: a dialog's
// focus trap, the halo's menus and the editor's linking mode stop them on their
// way, and Escape must leave the tour whatever is open. Listeners of one
// target run in the order they were added, hence these two, added as the
// application loads, ahead of every screen's own.
let surTouche: ((event: KeyboardEvent) => void) | null = null;
let surClic: ((event: MouseEvent) => void) | null = null;
if (typeof window !== 'undefined') {
  window.addEventListener('keydown', (event) => surTouche?.(event), true);
  window.addEventListener('click', (event) => surClic?.(event), true);
}

interface Observation {
  cible: Rectangle | null;
  /** A record is open: its canvas is on the page. */
  canevas: boolean;
  fenetre: { width: number; height: number };
}

/** The first element carrying the target name that takes room on the page. */
function rectangleCible(cible: string): Rectangle | null {
  for (const element of document.querySelectorAll(`[data-visite="${cible}"]`)) {
    const r = element.getBoundingClientRect();
    if (r.width > 0 && r.height > 0) return { left: r.left, top: r.top, width: r.width, height: r.height };
  }
  return null;
}

/** Moves under half a pixel (a scroll rounding, a sub-pixel layout) are not moves. */
function memePlace(a: Rectangle | null, b: Rectangle | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    Math.abs(a.left - b.left) < 0.5 &&
    Math.abs(a.top - b.top) < 0.5 &&
    Math.abs(a.width - b.width) < 0.5 &&
    Math.abs(a.height - b.height) < 0.5
  );
}

/**
 * Where the target stands, looked at on every frame; a new value only when
 * something moved. Nothing changes while `tenue` is set: a press on the
 * bubble can make the target go (a field left commits, a menu closes on a
 * press outside it), and a bubble that moved or grew under the pointer
 * would lose the click.
 */
function useObservation(cible: string | undefined, tenue: { current: boolean }): Observation | null {
  const [observation, setObservation] = useState<Observation | null>(null);
  const derniere = useRef<Observation | null>(null);
  useEffect(() => {
    let image = 0;
    const regarder = () => {
      image = requestAnimationFrame(regarder);
      if (tenue.current) return;
      const avant = derniere.current;
      const trouve = cible === undefined ? null : rectangleCible(cible);
      const rect = avant !== null && memePlace(avant.cible, trouve) ? avant.cible : trouve;
      const canevas = document.querySelector('[data-visite="canevas"]') !== null;
      const fenetre = { width: window.innerWidth, height: window.innerHeight };
      if (
        avant === null ||
        rect !== avant.cible ||
        canevas !== avant.canevas ||
        fenetre.width !== avant.fenetre.width ||
        fenetre.height !== avant.fenetre.height
      ) {
        derniere.current = { cible: rect, canevas, fenetre };
        setObservation(derniere.current);
      }
    };
    regarder();
    return () => cancelAnimationFrame(image);
  }, [cible, tenue]);
  return observation;
}

/** Whether the click landed on the target or inside it. */
function surLaCible(event: MouseEvent, cible: string): boolean {
  for (let e = event.target instanceof Element ? event.target : null; e !== null; e = e.parentElement) {
    if (e.getAttribute('data-visite') === cible) return true;
  }
  return false;
}

export function GuidedTour({ section, index, onEtape, onQuitter }: GuidedTourProps) {
  useLanguage();
  const definition = sectionGuide(section);
  const etape = definition?.etapes[index];
  const total = definition?.etapes.length ?? 0;
  const derniere = index === total - 1;
  const tenue = useRef(false);
  const observation = useObservation(etape?.cible, tenue);

  useEffect(() => {
    // Released once the click that ends the press has been handled.
    const relacher = () => setTimeout(() => (tenue.current = false), 0);
    window.addEventListener('pointerup', relacher, true);
    window.addEventListener('pointercancel', relacher, true);
    return () => {
      window.removeEventListener('pointerup', relacher, true);
      window.removeEventListener('pointercancel', relacher, true);
    };
  }, []);

  useEffect(() => {
    if (etape === undefined) onQuitter();
  }, [etape, onQuitter]);

  useEffect(() => {
    if (etape === undefined) return undefined;
    const suivante = index + 1 < total ? index + 1 : null;
    let partie = false;
    const touche = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      // One Escape leaves the tour and nothing else: a dialog under it stays open.
      event.preventDefault();
      event.stopImmediatePropagation();
      onQuitter();
    };
    const clic = (event: MouseEvent) => {
      if (partie || etape.type !== 'action' || !surLaCible(event, etape.cible)) return;
      partie = true;
      // The page handles the click first (the menu opens, the person is selected), then the tour moves on.
      setTimeout(() => onEtape(suivante), 0);
    };
    surTouche = touche;
    surClic = clic;
    return () => {
      if (surTouche === touche) surTouche = null;
      if (surClic === clic) surClic = null;
    };
  }, [etape, index, total, onEtape, onQuitter]);

  if (definition === undefined || etape === undefined || observation === null) return null;

  const cible = observation.cible;
  const attente =
    cible !== null
      ? null
      : definition.ecran === 'dossier' && !observation.canevas
        ? 'visite.attente.dossier'
        : definition.ecran === 'accueil' && observation.canevas
          ? 'visite.attente.accueil'
          : 'visite.attente';
  const place = placerBulle(cible, observation.fenetre);

  return createPortal(
    <>
      {cible !== null && (
        <div
          className="visite-cadre"
          aria-hidden="true"
          style={{
            left: cible.left - DEBORD_CADRE,
            top: cible.top - DEBORD_CADRE,
            width: cible.width + 2 * DEBORD_CADRE,
            height: cible.height + 2 * DEBORD_CADRE,
          }}
        />
      )}
      <section
        className="visite-bulle"
        aria-live="polite"
        aria-label={traduire('guide.titre')}
        data-etape={`${section}.${etape.cle}`}
        style={place}
        onPointerDown={() => (tenue.current = true)}
      >
        <p className="visite-position">{traduire('visite.etape', { n: index + 1, total })}</p>
        <p className="visite-texte">{renderEmphasis(traduire(`visite.${section}.${etape.cle}`))}</p>
        {attente !== null && <p className="visite-attente">{traduire(attente)}</p>}
        {derniere && <p className="visite-finie">{traduire('visite.finie')}</p>}
        <div className="visite-actions">
          <button type="button" className="bouton" onClick={onQuitter}>
            {traduire('visite.quitter')}
          </button>
          {etape.type === 'repere' && (
            <button
              type="button"
              className="bouton bouton-primaire"
              onClick={() => onEtape(index + 1 < total ? index + 1 : null)}
            >
              {traduire(derniere ? 'guide.commencer' : 'visite.suivant')}
            </button>
          )}
        </div>
      </section>
    </>,
    document.body,
  );
}
