// The editor's help: the quick reference (getting started, gestures, good to
// know) and the full symbol legend drawn by the engine.
import { useCallback, useId, useMemo, useRef } from 'react';

import { entreesLegende } from '../../engine';
import { EchantillonLegende } from '../editor/views/EchantillonLegende';
import { traduire } from '../messages';
import { renderEmphasis } from '../renderEmphasis';
import { useTrapFocus } from '../trapFocus';
import { useLanguage } from '../useLanguage';
import { DialogueAide } from './DialogueAide';
import { numberedTexts } from './numberedTexts';
import './aide.css';

export interface HelpPanelProps {
  onClose: () => void;
  /** Closes the help and opens the user guide; no guide button without it. */
  onOuvrirGuide?: () => void;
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
    <DialogueAide dialogue={dialogue} className="aide" ecran="aide" titreId={titreId} onFermer={fermer}>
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
              <EchantillonLegende key={entree.cle} entree={entree} />
            ))}
          </ul>
        </section>
      </div>
    </DialogueAide>
  );
}
