// The print preview: the genogram as the engine's vector drawing on an A4
// sheet with its title, date, legend and footer, ready for the web view's
// print function (in the desktop shell, its native print dialog). The
// overlay sits directly under the body so that the print rules can hide the
// application behind it and let only the sheet through.
import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { createPortal } from 'react-dom';

import { composerSvg, entreesPresentes, type VueLien, type VueNoeud } from '../../../engine';
import { printPage } from '../../../platform/shell';
import { effectiveLocale, traduire } from '../../messages';
import { useTrapFocus } from '../../trapFocus';
import { EchantillonLegende } from '../views/EchantillonLegende';
import { jourLocal } from '../views/memo';
import { renommerIdentifiants } from './identifiants';
import './apercu.css';

export interface PrintPreviewProps {
  /** As displayed: anonymised, kinship-marked, folded branches left out. */
  nodes: readonly VueNoeud[];
  edges: readonly VueLien[];
  titre: string;
  /** Shown in italics under the date (the anonymity notice); null for none. */
  mention: string | null;
  /** Event badges under the symbols, and their legend entries. */
  evenements: boolean;
  onClose: () => void;
}

// The sheet's drawing shares the page with the canvas, whose symbols carry
// the same clip and marker names: its own get this prefix.
const PREFIXE_IDS = 'apercu-';

/** Today as "05 mars 2024" / "March 05, 2024". */
function dateDuJour(maintenant: Date): string {
  return new Intl.DateTimeFormat(effectiveLocale(), { day: '2-digit', month: 'long', year: 'numeric' }).format(
    maintenant,
  );
}

const dessinable = (n: VueNoeud) =>
  n.type === 'genogram' && Number.isFinite(n.position.x) && Number.isFinite(n.position.y);

/** The engine's markup as a live SVG element, its names made the sheet's own; null if it cannot be read. */
function elementSvg(markup: string): SVGSVGElement | null {
  const lu = new DOMParser().parseFromString(markup, 'image/svg+xml');
  const racine = lu.documentElement;
  if (!(racine instanceof SVGSVGElement) || lu.querySelector('parsererror')) return null;
  renommerIdentifiants(racine, PREFIXE_IDS);
  // The sheet's rules size it: to the page width, within the height a page allows.
  racine.removeAttribute('width');
  racine.removeAttribute('height');
  // Moved into the page as it is: a copy would cost as much again on a large genogram.
  return document.adoptNode(racine);
}

export function PrintPreview({ nodes, edges, titre, mention, evenements, onClose }: PrintPreviewProps) {
  const boite = useRef<HTMLDivElement>(null);
  const cadreDessin = useRef<HTMLDivElement>(null);
  useTrapFocus(boite, onClose);
  useEffect(() => {
    // The Escape that closes the preview is used up here: the editor behind
    // would otherwise take it too and let go of the selected person.
    const element = boite.current;
    const marquer = (event: KeyboardEvent) => {
      if (event.key === 'Escape') event.preventDefault();
    };
    element?.addEventListener('keydown', marquer);
    return () => element?.removeEventListener('keydown', marquer);
  }, []);

  const jour = new Date();
  const svg = useMemo(
    () => composerSvg({ nodes, edges }, { evenements }, jourLocal(new Date())),
    [nodes, edges, evenements],
  );
  const entrees = useMemo(() => entreesPresentes({ nodes, edges }, { evenements }), [nodes, edges, evenements]);
  const personnes = svg === null ? 0 : nodes.filter(dessinable).length;
  const nom = titre.trim() || traduire('canevas.dossier.sansNom');

  useLayoutEffect(() => {
    const cadre = cadreDessin.current;
    if (!cadre || svg === null) return;
    const element = elementSvg(svg.markup);
    if (element === null) console.error('Aperçu : dessin illisible', svg.markup.slice(0, 200));
    cadre.replaceChildren(...(element ? [element] : []));
  }, [svg]);

  return createPortal(
    <div className="apercu-impression" data-visite="apercu-impression">
      <div ref={boite} className="apercu-boite" role="dialog" aria-modal="true" aria-labelledby="apercu-titre-barre">
        <div className="apercu-barre">
          <h2 id="apercu-titre-barre">{traduire('apercu.titre')}</h2>
          <button
            type="button"
            className="bouton bouton-primaire"
            data-action="apercu-imprimer"
            data-focus-initial
            onClick={() => {
              printPage().catch((erreur: unknown) => console.error('Impression impossible :', erreur));
            }}
          >
            {traduire('apercu.imprimer')}
          </button>
          <button type="button" className="bouton" data-action="apercu-fermer" onClick={onClose}>
            {traduire('apercu.fermer')}
          </button>
        </div>
        <article className="apercu-feuille">
          <h1 className="apercu-entete">{traduire('apercu.entete', { nom })}</h1>
          <p className="apercu-date">{traduire('apercu.etabliLe', { date: dateDuJour(jour) })}</p>
          {mention !== null && (
            <p className="apercu-mention">
              <em>{mention}</em>
            </p>
          )}
          {svg === null ? (
            <p className="apercu-vide">{traduire('apercu.vide')}</p>
          ) : (
            <div
              ref={cadreDessin}
              className="apercu-dessin"
              role="img"
              aria-label={traduire('app.canevasAria', { nom })}
            />
          )}
          {entrees.length > 0 && (
            <section className="apercu-legende">
              <h2>{traduire('apercu.legende')}</h2>
              <ul>
                {entrees.map((entree) => (
                  <EchantillonLegende key={entree.cle} entree={entree} />
                ))}
              </ul>
            </section>
          )}
          <footer className="apercu-pied">{traduire('apercu.pied', { n: personnes })}</footer>
        </article>
      </div>
    </div>,
    document.body,
  );
}
