import { traduire } from '../messages';
import { PadlockIcon } from './icons';

interface Props {
  vaultConfigured: boolean;
  welcomeOpen: boolean;
  settingsOpen: boolean;
  onLock: () => void;
  onToggleWelcome: () => void;
  onToggleSettings: () => void;
  onNewRecord: () => void;
}

export function HomeHeader(props: Props) {
  return (
    <header className="accueil-entete">
      <div>
        <div className="marque-ligne">{traduire('marque.nom')}</div>
        <h1>{traduire('marque.produit')}</h1>
        <span className="pastille-locale">
          <PadlockIcon />
          {traduire('accueil.local')}
        </span>
      </div>
      <div className="accueil-actions">
        {props.vaultConfigured && (
          <button type="button" className="bouton" title={traduire('accueil.verrouiller.aide')} onClick={props.onLock}>
            <span aria-hidden="true">🔒</span> {traduire('accueil.verrouiller')}
          </button>
        )}
        <button
          type="button"
          className="bouton"
          title={traduire('accueil.decouvrir.aide')}
          aria-pressed={props.welcomeOpen}
          onClick={props.onToggleWelcome}
        >
          {traduire('accueil.decouvrir')}
        </button>
        <button
          type="button"
          className="bouton bouton-bascule"
          title={traduire('accueil.reglages.aide')}
          aria-pressed={props.settingsOpen}
          data-visite="accueil-reglages"
          onClick={props.onToggleSettings}
        >
          {traduire('accueil.reglages')}
        </button>
        <button
          type="button"
          className="bouton bouton-primaire"
          data-visite="accueil-nouveau-dossier"
          onClick={props.onNewRecord}
        >
          {traduire('accueil.nouveauDossier')}
        </button>
      </div>
    </header>
  );
}
