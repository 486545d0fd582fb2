import { useId, useState } from 'react';

import { traduire } from '../messages';
import { logExampleFailure } from './exampleRecord';
import './welcome.css';

/** The section the welcome's tour plays: the first one on a record, so that it opens the example. */
export const WELCOME_TOUR = 'base.proches';

interface Props {
  /** Creates or finds the example record and opens it; rejects when it cannot. */
  onOpenExample: () => Promise<void>;
  /** Opens the example and starts a tour section on it; rejects when the example cannot be had. */
  onStartTour?: ((section: string) => Promise<void>) | undefined;
  onOpenGuide: () => void;
  onClose: () => void;
}

/** The home screen's introduction: what the software is, the example to learn on, its tour and the guide. */
export function WelcomePanel({ onOpenExample, onStartTour, onOpenGuide, onClose }: Props) {
  const titleId = useId();
  const [opening, setOpening] = useState(false);
  const [failed, setFailed] = useState(false);

  const run = async (open: () => Promise<void>) => {
    if (opening) return;
    setOpening(true);
    setFailed(false);
    try {
      await open();
    } catch (error) {
      logExampleFailure(error);
      setFailed(true);
      setOpening(false);
    }
  };

  return (
    <section className="bienvenue" data-ecran="bienvenue" aria-labelledby={titleId}>
      <div className="bienvenue-entete">
        <h2 id={titleId}>{traduire('bienvenue.titre')}</h2>
        <button type="button" className="bouton" onClick={onClose}>
          {traduire('bienvenue.fermer')}
        </button>
      </div>
      <p>{traduire('guide.intro')}</p>
      <div className="bienvenue-actions">
        <button
          type="button"
          className="bouton bouton-primaire"
          disabled={opening}
          onClick={() => void run(onOpenExample)}
        >
          {traduire('guide.voirExemple')}
        </button>
        {onStartTour && (
          <button
            type="button"
            className="bouton"
            disabled={opening}
            title={traduire('visite.bouton.aide')}
            onClick={() => void run(() => onStartTour(WELCOME_TOUR))}
          >
            {traduire('visite.bouton')}
          </button>
        )}
        <button type="button" className="bouton" onClick={onOpenGuide}>
          {traduire('guide.titre')}
        </button>
      </div>
      {failed && (
        <p className="ligne-erreur" role="alert">
          {traduire('bienvenue.exempleEchec')}
        </p>
      )}
    </section>
  );
}
