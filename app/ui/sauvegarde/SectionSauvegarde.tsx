// The settings panel's box for the automatic folder backup: what is in force
// and the buttons that change it. Each button shows the status it gets back.
import { useState } from 'react';

import {
  chooseBackupFolder,
  disableAutoBackup,
  reauthorizeBackupFolder,
  type AutoBackupStatus,
} from '../../platform/autoBackup';
import { traduire } from '../messages';
import './sauvegarde.css';

export interface SectionSauvegardeProps {
  statut: AutoBackupStatus;
  onStatut: (statut: AutoBackupStatus) => void;
}

export function SectionSauvegarde({ statut, onStatut }: SectionSauvegardeProps) {
  const [occupe, setOccupe] = useState(false);
  const lancer = (operation: () => Promise<AutoBackupStatus>) => {
    setOccupe(true);
    operation()
      .then(onStatut)
      .catch((erreur: unknown) => console.error('Réglage de la sauvegarde automatique impossible :', erreur))
      .finally(() => setOccupe(false));
  };
  const dossier = statut.folderName ?? '';
  const desactiver = (
    <button type="button" className="bouton bouton-danger" disabled={occupe} onClick={() => lancer(disableAutoBackup)}>
      {traduire('reglages.sauvegarde.desactiver')}
    </button>
  );

  let corps;
  switch (statut.state) {
    case 'unsupported':
      corps = <p className="reglages-sauvegarde-gris">{traduire('reglages.sauvegarde.indisponible')}</p>;
      break;
    case 'off':
      corps = (
        <>
          <p>{traduire('reglages.sauvegarde.explication')}</p>
          <div className="reglages-boutons">
            <button
              type="button"
              className="bouton bouton-primaire"
              disabled={occupe}
              onClick={() => lancer(chooseBackupFolder)}
            >
              {traduire('reglages.sauvegarde.choisir')}
            </button>
          </div>
        </>
      );
      break;
    case 'ready':
      corps = (
        <>
          <p className="reglages-sauvegarde-active">{traduire('reglages.sauvegarde.active', { dossier })}</p>
          <div className="reglages-boutons">
            <button type="button" className="bouton" disabled={occupe} onClick={() => lancer(chooseBackupFolder)}>
              {traduire('reglages.sauvegarde.changer')}
            </button>
            {desactiver}
          </div>
        </>
      );
      break;
    case 'needs-permission':
      corps = (
        <>
          <p className="reglages-sauvegarde-pause">{traduire('reglages.sauvegarde.enPause', { dossier })}</p>
          <div className="reglages-boutons">
            <button
              type="button"
              className="bouton bouton-primaire"
              disabled={occupe}
              onClick={() => lancer(reauthorizeBackupFolder)}
            >
              {traduire('reglages.sauvegarde.reactiver')}
            </button>
            {desactiver}
          </div>
        </>
      );
      break;
  }

  return (
    <section className="reglages-boite reglages-sauvegarde" aria-labelledby="reglages-sauvegarde-titre">
      <h3 id="reglages-sauvegarde-titre">{traduire('reglages.sauvegarde.titre')}</h3>
      {corps}
    </section>
  );
}
