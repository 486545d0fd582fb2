// The editor's help: the quick reference (getting started, gestures, good to
// know) and the full symbol legend drawn by the engine.
import { useCallback, useId, useMemo, useRef, type MouseEvent } from 'react';

import { entreesLegende } from '../../engine';
import { ElementsSvg } from '../editor/views/ElementsSvg';
import { traduire } from '../messages';
import { renderEmphasis } from '../renderEmphasis';
import { useTrapFocus } from '../trapFocus';
import { useLanguage } from '../useLanguage';
import { numberedTexts } from './numberedTexts';
import './aide.css';

const HAUTEUR_ECHANTILLON = 26;

export interface HelpPanelProps {
  onClose: () => void;
  /** Closes the help and opens the user guide; no guide button without it. */
  onOuvrirGuide?: () => void;
}

/** Closes on a press on the dimmed backdrop itself, not on the dialog. */
export function fermerSurVoile(onClose: () => void) {
  return (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };
}

export function HelpPanel({ onClose, onOuvrirGuide }: HelpPanelProps) {
  const langue = useLanguage();
  const dialogue = useRef<HTMLDivElement>(null);
  const titreId = useId();
  const fermer = useCallback(() => onClose(), [onClose]);
  useTrapFocus(dialogue, fermer);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the labels are read in the interface language
  const legende = useMemo(() => entreesLegende(), [langue]);

  const liste = (prefixe: string) => numberedTexts(prefixe).map((texte, n) => <li key={n}>{renderEmphasis(texte)}</li>);

  return (
    <div className="voile" onClick={fermerSurVoile(fermer)}>
      <div
        ref={dialogue}
        className="dialogue aide"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titreId}
        data-ecran="aide"
        // Escape closes the help (the focus trap sees it) and nothing behind it.
        onKeyDown={(event) => {
          if (event.key === 'Escape') event.preventDefault();
        }}
      >
        <header className="aide-entete">
          <h2 id={titreId}>
            <span aria-hidden="true">💡 </span>
            {traduire('aide.titre')}
          </h2>
          <div className="aide-entete-actions">
            {onOuvrirGuide && (
              <button type="button" className="bouton" onClick={onOuvrirGuide}>
                {traduire('guide.titre')}
              </button>
            )}
            <button
              type="button"
              className="bouton bouton-primaire"
              aria-label={traduire('aide.fermerAria')}
              data-focus-initial
              onClick={fermer}
            >
              {traduire('aide.fermer')}
            </button>
          </div>
        </header>
        {/* It scrolls and holds no control: it takes the focus itself, so that the keyboard can scroll it. */}
        <div className="aide-corps" tabIndex={0}>
          <section data-aide="prise">
            <h3>{traduire('aide.prise.titre')}</h3>
            <ol>{liste('aide.prise')}</ol>
          </section>
          <section data-aide="gestes">
            <h3>{traduire('aide.gestes.titre')}</h3>
            <ul>{liste('aide.gestes')}</ul>
          </section>
          <section data-aide="savoir">
            <h3>{traduire('aide.savoir.titre')}</h3>
            <ul>{liste('aide.savoir')}</ul>
          </section>
          <section data-aide="legende">
            <h3>{traduire('aide.legende.titre')}</h3>
            <ul className="aide-legende">
              {legende.map((entree) => (
                <li key={entree.cle} data-cle={entree.cle}>
                  <svg
                    width={entree.w}
                    height={HAUTEUR_ECHANTILLON}
                    viewBox={`0 0 ${entree.w} ${HAUTEUR_ECHANTILLON}`}
                    aria-hidden="true"
                  >
                    <ElementsSvg elements={entree.dessin} />
                  </svg>
                  <span>{entree.libelle}</span>
                </li>
              ))}
            </ul>
          </section>
        </div>
      </div>
    </div>
  );
}
