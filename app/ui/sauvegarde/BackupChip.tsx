// Where the open record's data stands (copied to the chosen folder, paused,
// local only) as a pill in the editor's bar; pressing it explains the state
// and offers the one action that helps.
import { useEffect, useId, useRef, useState } from 'react';

import type { AutoBackupState } from '../../platform/autoBackup';
import { backupChipContent } from './backupChipContent';
import './sauvegarde.css';

export interface BackupChipProps {
  autoBackupState: AutoBackupState;
  exportReminder: boolean;
  lastExportAt: string | null;
  reminderDays: number;
  onReauthorize: () => void;
  onExport: () => void;
}

export function BackupChip({
  autoBackupState,
  exportReminder,
  lastExportAt,
  reminderDays,
  onReauthorize,
  onExport,
}: BackupChipProps) {
  const contenu = backupChipContent(autoBackupState, exportReminder, lastExportAt, reminderDays);
  const [ouvert, setOuvert] = useState(false);
  const racine = useRef<HTMLDivElement>(null);
  const idPopover = useId();

  useEffect(() => {
    if (!ouvert) return;
    const dehors = (event: PointerEvent) => {
      if (!racine.current?.contains(event.target as Node)) setOuvert(false);
    };
    const touche = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOuvert(false);
    };
    document.addEventListener('pointerdown', dehors);
    document.addEventListener('keydown', touche);
    return () => {
      document.removeEventListener('pointerdown', dehors);
      document.removeEventListener('keydown', touche);
    };
  }, [ouvert]);

  const agir = () => {
    setOuvert(false);
    if (contenu.action === 'reauthorize') onReauthorize();
    else onExport();
  };

  return (
    <div className="pastille" ref={racine} data-ton={contenu.tone}>
      <button
        type="button"
        className={`pastille-bouton pastille-${contenu.tone}`}
        title={contenu.label}
        aria-haspopup="dialog"
        aria-expanded={ouvert}
        aria-controls={ouvert ? idPopover : undefined}
        onClick={() => setOuvert((o) => !o)}
      >
        <span className="pastille-point" aria-hidden="true" />
        {contenu.label}
      </button>
      <span className="visuellement-cache" role="status">
        {`${contenu.label}. ${contenu.detail}`}
      </span>
      {ouvert && (
        <div className="pastille-popover" id={idPopover} role="dialog" aria-label={contenu.label}>
          <div className="pastille-popover-titre">
            <span className={`pastille-point pastille-${contenu.tone}`} aria-hidden="true" />
            {contenu.label}
          </div>
          <p className="pastille-popover-detail">{contenu.detail}</p>
          <button type="button" className="bouton bouton-primaire pastille-popover-action" onClick={agir}>
            {contenu.actionLabel}
          </button>
        </div>
      )}
    </div>
  );
}
