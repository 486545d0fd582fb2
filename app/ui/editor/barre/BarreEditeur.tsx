// The editor's top bar: the way back to the records list and the record's
// title on the left; pushed to the right, the backup status, the layers and
// analysis buttons, the search box, the actions menu and help. A place whose
// panel is not given yet is shown, disabled, as coming soon.
import type { ReactNode } from 'react';

import type { Branche } from '../../../engine';
import { traduire } from '../../messages';
import { MenuActions, type MenuActionsProps } from './MenuActions';

export interface BarreEditeurProps {
  titre: string;
  /** The index patient's age as shown ("{age} ans"), or null when it cannot be computed. */
  age: string | null;
  onRetour: () => void;
  /** The backup status chip; a disabled placeholder when absent. */
  chip?: ReactNode;
  calques: { ouvert: boolean; repliees: number; onBasculer: () => void };
  /** Absent while the analysis panel does not exist. */
  analyse?: { ouverte: boolean; onBasculer: () => void };
  /** The search box; a disabled placeholder when absent. */
  recherche?: ReactNode;
  menu: MenuActionsProps;
  /** Opens help and the legend; absent while that panel does not exist. */
  onAide?: () => void;
}

export function BarreEditeur({
  titre,
  age,
  onRetour,
  chip,
  calques,
  analyse,
  recherche,
  menu,
  onAide,
}: BarreEditeurProps) {
  const bientot = traduire('actions.bientot');
  const calquesEnAvant = calques.ouvert || calques.repliees > 0;
  return (
    <header className="editeur-barre">
      <button type="button" className="bouton bouton-barre editeur-retour" onClick={onRetour}>
        <span aria-hidden="true">←</span> {traduire('app.retourDossiers')}
      </button>
      <h1 className="editeur-entete">
        <span className="editeur-titre">{titre}</span>
        {age !== null && (
          <span className="editeur-age">
            {' · '}
            {traduire('accueil.dossiers.age', { age })}
          </span>
        )}
      </h1>
      <div className="editeur-barre-droite">
        {chip ?? (
          <button type="button" className="bouton bouton-barre" disabled title={bientot}>
            {traduire('app.sauvegardeEtat')}
          </button>
        )}
        <button
          type="button"
          className={`bouton bouton-barre${calquesEnAvant ? ' bouton-barre-actif' : ''}`}
          data-visite="bouton-calques"
          title={traduire('app.calquesAide')}
          aria-pressed={calques.ouvert}
          onClick={calques.onBasculer}
        >
          {traduire('calques.titre')}
          {calques.repliees > 0 && ` · ${calques.repliees}`}
        </button>
        <button
          type="button"
          className={`bouton bouton-barre${analyse?.ouverte ? ' bouton-barre-actif' : ''}`}
          data-visite="bouton-analyse"
          title={analyse ? traduire('app.analyseAide') : bientot}
          aria-pressed={analyse?.ouverte ?? false}
          disabled={!analyse}
          onClick={analyse?.onBasculer}
        >
          {traduire('analyse.panneau.titre')}
        </button>
        {recherche ?? (
          <input
            type="search"
            className="editeur-recherche"
            disabled
            title={bientot}
            aria-label={traduire('app.recherche')}
            placeholder={traduire('app.recherche')}
          />
        )}
        <MenuActions {...menu} />
        <button
          type="button"
          className="bouton bouton-barre bouton-carre"
          title={onAide ? traduire('app.aide') : bientot}
          aria-label={traduire('app.aide')}
          disabled={!onAide}
          onClick={onAide}
        >
          <span aria-hidden="true">?</span>
        </button>
      </div>
    </header>
  );
}

/** How many of the folded branches still head a branch (an edit may have changed them). */
export function compterRepliees(arbre: readonly Branche[], replies: ReadonlySet<string>): number {
  return arbre.reduce((n, b) => n + (replies.has(b.attacheId) ? 1 : 0) + compterRepliees(b.enfants, replies), 0);
}
