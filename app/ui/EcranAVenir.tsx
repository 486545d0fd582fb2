import { traduire } from './messages';

type Ecran = 'reglages' | 'bienvenue' | 'editeur';

interface Props {
  ecran: Ecran;
  /** A part of a screen rather than the whole window. */
  inline?: boolean;
  /** Offers the way back to the records list. */
  onRetour?: () => void;
}

/** Marks the place of a screen that a later version brings. */
export function EcranAVenir({ ecran, inline = false, onRetour }: Props) {
  return (
    <section
      className={inline ? 'ecran-a-venir ecran-a-venir-encart' : 'ecran-a-venir'}
      data-ecran={`a-venir-${ecran}`}
    >
      <h1>{traduire('app.aVenir.titre')}</h1>
      <p>{traduire('app.aVenir.corps', { ecran: traduire(`app.aVenir.ecran.${ecran}`) })}</p>
      {onRetour && (
        <button type="button" className="bouton" onClick={onRetour}>
          {traduire('erreur.retour')}
        </button>
      )}
    </section>
  );
}
