import { useEffect, useId, useState } from 'react';

import type { AutoBackupStatus } from '../../platform/autoBackup';

import { isDesktopShell } from '../../platform/shell';
import { journalCount } from '../../storage/journal';
import { hasRecoveryCode } from '../../storage/vault';
import { traduire } from '../messages';
import { SectionSauvegarde } from '../sauvegarde/SectionSauvegarde';
import { RecoveryCodeDialog } from '../vault/RecoveryCodeDialog';
import { loadAutoLockMinutes } from './autoLockSetting';
import { SectionAPropos } from './SectionAPropos';
import { SectionJournal } from './SectionJournal';
import { SectionLangue } from './SectionLangue';
import { SectionVerrouillage } from './SectionVerrouillage';
import { UpdateSection, type UpdateMemory } from './UpdateSection';
import './reglages.css';

interface Props {
  statutSauvegarde: AutoBackupStatus;
  onStatutSauvegarde: (statut: AutoBackupStatus) => void;
  /** Shared with the home screen, whose header offers the lock once a vault exists. */
  vaultConfigured: boolean;
  onVaultConfigured: (configured: boolean) => void;
  /** The updates section's step and found update, kept by the home screen while it is shown. */
  updateMemory: UpdateMemory;
  setUpdateMemory: (memory: UpdateMemory) => void;
}

/** The settings, in place of the records list while the home screen's toggle is on. */
export function SettingsPanel({
  statutSauvegarde,
  onStatutSauvegarde,
  vaultConfigured,
  onVaultConfigured,
  updateMemory,
  setUpdateMemory,
}: Props) {
  const [recoveryConfigured, setRecoveryConfigured] = useState(false);
  const [count, setCount] = useState(journalCount);
  const [newCode, setNewCode] = useState<string | null>(null);
  const titleId = useId();

  useEffect(() => {
    let alive = true;
    hasRecoveryCode()
      .then((answer) => alive && setRecoveryConfigured(answer))
      .catch((error: unknown) => console.error('Lecture du code de récupération impossible :', error));
    loadAutoLockMinutes().catch((error: unknown) =>
      console.error('Lecture du délai de verrouillage impossible :', error),
    );
    return () => {
      alive = false;
    };
  }, []);

  return (
    <section className="reglages" data-ecran="reglages" aria-labelledby={titleId}>
      <h2 id={titleId}>{traduire('accueil.reglages')}</h2>
      <SectionLangue />
      <SectionSauvegarde statut={statutSauvegarde} onStatut={onStatutSauvegarde} />
      <SectionVerrouillage
        vaultConfigured={vaultConfigured}
        recoveryConfigured={recoveryConfigured}
        onVaultConfigured={onVaultConfigured}
        onRecoveryConfigured={setRecoveryConfigured}
        onNewCode={setNewCode}
      />
      {isDesktopShell() && (
        <UpdateSection memory={updateMemory} setMemory={setUpdateMemory} onJournal={() => setCount(journalCount())} />
      )}
      {count > 0 && <SectionJournal count={count} onCleared={() => setCount(0)} />}
      <SectionAPropos />
      {newCode !== null && <RecoveryCodeDialog code={newCode} onClose={() => setNewCode(null)} />}
    </section>
  );
}
