import { useCallback, useEffect, useState } from 'react';

import { nowIso } from '../platform/clock';
import { recordJournalEntry } from '../storage/journal';
import { isVaultConfigured, isVaultUnlocked, lockVault } from '../storage/vault';
import type { PositionVisite } from './aide/guide';
import { GuidedTour } from './aide/GuidedTour';
import { CanvasProvider } from './canvas';
import { GenogramEditor } from './editor';
import { HomeScreen } from './home/HomeScreen';
import { traduire } from './messages';
import { loadAutoLockMinutes, useAutoLockMinutes } from './reglages/autoLockSetting';
import { RenderErrorBoundary } from './RenderErrorBoundary';
import { recordTermsAcceptance, termsNeeded } from './termsAcceptance';
import { TermsScreen } from './TermsScreen';
import { useAutoLock } from './useAutoLock';
import { useLanguage } from './useLanguage';
import { UnlockScreen } from './vault/UnlockScreen';
import { VaultSetupScreen } from './vault/VaultSetupScreen';

export type VaultState = 'checking' | 'setup' | 'open' | 'locked';

function journalFailure(prefix: string, error: unknown): void {
  const message = error instanceof Error ? error.message : String(error);
  recordJournalEntry({ type: 'erreur', message: `${prefix}${message}` });
}

/** Reads once where the vault stands and the auto-lock delay. */
function useVaultCheck(setVaultState: (state: VaultState) => void) {
  useEffect(() => {
    let alive = true;
    isVaultConfigured()
      .then((configured) => {
        if (!alive) return;
        if (!configured) setVaultState('setup');
        else setVaultState(isVaultUnlocked() ? 'open' : 'locked');
      })
      .catch((error: unknown) => {
        journalFailure('verification-coffre: ', error);
        if (alive) setVaultState('setup');
      });
    loadAutoLockMinutes().catch(() => undefined);
    return () => {
      alive = false;
    };
  }, [setVaultState]);
}

/** Decides which screen fills the window. */
export function AppRoot() {
  useLanguage();
  const [cgvRequises, setCgvRequises] = useState(termsNeeded);
  const [vaultState, setVaultState] = useState<VaultState>('checking');
  const [openRecord, setOpenRecord] = useState<string | null>(null);
  const [visite, setVisite] = useState<PositionVisite | null>(null);
  const autoLockMinutes = useAutoLockMinutes();
  useVaultCheck(setVaultState);

  const lock = useCallback(() => {
    lockVault();
    setOpenRecord(null);
    // The tour leads through the record or the list that locking takes away.
    setVisite(null);
    setVaultState('locked');
  }, []);
  useAutoLock(vaultState === 'open' && isVaultUnlocked(), autoLockMinutes, lock);
  const open = useCallback(() => setVaultState('open'), []);

  const accepterCgv = useCallback(() => {
    recordTermsAcceptance(nowIso());
    setCgvRequises(false);
  }, []);

  const fermerDossier = useCallback(() => setOpenRecord(null), []);
  const etapeVisite = useCallback(
    (index: number | null) =>
      setVisite((courante) => (courante === null || index === null ? null : { ...courante, index })),
    [],
  );
  const quitterVisite = useCallback(() => setVisite(null), []);
  const tour = visite && (
    <GuidedTour section={visite.section} index={visite.index} onEtape={etapeVisite} onQuitter={quitterVisite} />
  );

  if (cgvRequises) return <TermsScreen onAccepter={accepterCgv} lienConditions={traduire('marque.cgu')} />;
  switch (vaultState) {
    case 'checking':
      return <div className="chargement">{traduire('commun.chargement')}</div>;
    case 'setup':
      return <VaultSetupScreen onReady={open} />;
    case 'locked':
      return <UnlockScreen onUnlocked={open} />;
    case 'open':
      break;
  }
  if (openRecord !== null) {
    return (
      <>
        <RenderErrorBoundary key={openRecord} onReset={fermerDossier}>
          <CanvasProvider>
            <GenogramEditor
              patientId={openRecord}
              onBackToList={fermerDossier}
              onOuvrirPatient={setOpenRecord}
              onDemarrerVisite={setVisite}
            />
          </CanvasProvider>
        </RenderErrorBoundary>
        {tour}
      </>
    );
  }
  return (
    <>
      <HomeScreen onOpenPatient={setOpenRecord} onLock={lock} onDemarrerVisite={setVisite} />
      {tour}
    </>
  );
}
