import { useCallback, useEffect, useState } from 'react';

import { nowIso } from '../platform/clock';
import { recordJournalEntry } from '../storage/journal';
import { getSetting } from '../storage/recordStore';
import { isVaultConfigured, isVaultUnlocked } from '../storage/vault';
import { CanvasProvider } from './canvas';
import { EcranAVenir } from './EcranAVenir';
import { traduire } from './messages';
import { RenderErrorBoundary } from './RenderErrorBoundary';
import { recordTermsAcceptance, termsNeeded } from './termsAcceptance';
import { TermsScreen } from './TermsScreen';
import { useLanguage } from './useLanguage';

export type VaultState = 'checking' | 'setup' | 'open' | 'locked';

const DEFAULT_AUTO_LOCK_MINUTES = 15;

function journalFailure(prefix: string, error: unknown): void {
  const message = error instanceof Error ? error.message : String(error);
  recordJournalEntry({ type: 'erreur', message: `${prefix}${message}` });
}

/** Reads once where the vault stands and the auto-lock delay. */
function useVaultCheck(setVaultState: (state: VaultState) => void, setAutoLock: (minutes: number) => void) {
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
    getSetting<number>('auto-lock-minutes')
      .then((minutes) => {
        if (alive && typeof minutes === 'number') setAutoLock(minutes);
      })
      .catch(() => undefined);
    return () => {
      alive = false;
    };
  }, [setVaultState, setAutoLock]);
}

/** Decides which screen fills the window. */
export function AppRoot() {
  useLanguage();
  const [cgvRequises, setCgvRequises] = useState(termsNeeded);
  const [vaultState, setVaultState] = useState<VaultState>('checking');
  const [openRecord, setOpenRecord] = useState<string | null>(null);
  const [, setAutoLockMinutes] = useState(DEFAULT_AUTO_LOCK_MINUTES);
  useVaultCheck(setVaultState, setAutoLockMinutes);

  const accepterCgv = useCallback(() => {
    recordTermsAcceptance(nowIso());
    setCgvRequises(false);
  }, []);

  const fermerDossier = useCallback(() => setOpenRecord(null), []);

  if (cgvRequises) return <TermsScreen onAccepter={accepterCgv} lienConditions={traduire('marque.cgu')} />;
  switch (vaultState) {
    case 'checking':
      return <div className="chargement">{traduire('commun.chargement')}</div>;
    case 'setup':
      return <EcranAVenir ecran="coffre" />;
    case 'locked':
      return <EcranAVenir ecran="verrou" />;
    case 'open':
      break;
  }
  if (openRecord !== null) {
    return (
      <RenderErrorBoundary key={openRecord} onReset={fermerDossier}>
        <CanvasProvider>
          <EcranAVenir ecran="editeur" />
        </CanvasProvider>
      </RenderErrorBoundary>
    );
  }
  return <EcranAVenir ecran="accueil" />;
}
