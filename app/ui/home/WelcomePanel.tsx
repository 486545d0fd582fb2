import { useId, useState } from 'react';

import { traduire } from '../messages';
import './welcome.css';

interface Props {
  /** Creates or finds the example record and opens it; rejects when it cannot. */
  onOpenExample: () => Promise<void>;
  onClose: () => void;
}

/** The home screen's introduction: what the software is, and the example to learn on. */
export function WelcomePanel({ onOpenExample, onClose }: Props) {
  const titleId = useId();
  const [opening, setOpening] = useState(false);
  const [failed, setFailed] = useState(false);

  const openExample = async () => {
    if (opening) return;
    setOpening(true);
    setFailed(false);
    try {
      await onOpenExample();
    } catch (error) {
      console.error("Création du dossier d'exemple impossible :", error);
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
        <button type="button" className="bouton bouton-primaire" disabled={opening} onClick={() => void openExample()}>
          {traduire('guide.voirExemple')}
        </button>
        {/* The guided tour comes with the user guide; its place is kept. */}
        <button
          type="button"
          className="bouton"
          disabled
          title={traduire('visite.bouton.aide')}
          aria-describedby={`${titleId}-bientot`}
        >
          {traduire('visite.bouton')}
        </button>
        <span id={`${titleId}-bientot`} className="bienvenue-bientot">
          {traduire('actions.bientot')}
        </span>
      </div>
      {failed && (
        <p className="ligne-erreur" role="alert">
          {traduire('bienvenue.exempleEchec')}
        </p>
      )}
    </section>
  );
}
