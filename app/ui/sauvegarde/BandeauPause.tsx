// The home screen's reminder that the browser stopped letting backups into
// the chosen folder, with the button that asks it again.
import { useState } from 'react';

import { reauthorizeBackupFolder, type AutoBackupStatus } from '../../platform/autoBackup';
import { traduire } from '../messages';
import './sauvegarde.css';

export interface BandeauPauseProps {
  statut: AutoBackupStatus;
  onStatut: (statut: AutoBackupStatus) => void;
}

export function BandeauPause({ statut, onStatut }: BandeauPauseProps) {
  const [occupe, setOccupe] = useState(false);
  if (statut.state !== 'needs-permission') return null;
  const reactiver = () => {
    setOccupe(true);
    reauthorizeBackupFolder()
      .then(onStatut)
      .finally(() => setOccupe(false));
  };
  return (
    <div className="bandeau-pause" role="status">
      <p>{traduire('accueil.sauvegardeEnPause', { dossier: statut.folderName ?? '' })}</p>
      <button type="button" className="bouton" disabled={occupe} onClick={reactiver}>
        {traduire('reglages.sauvegarde.reactiver')}
      </button>
    </div>
  );
}
