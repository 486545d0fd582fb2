import { useCallback, useEffect, useId, useRef, useState, type ChangeEvent } from 'react';

import { readAutoBackupStatus, type AutoBackupStatus } from '../../platform/autoBackup';
import { requestPersistentStorage } from '../../platform/persistence';
import { confirmDialog } from '../../platform/shell';
import { recordJournalEntry } from '../../storage/journal';
import { deleteRecord, getSetting, listRecords, setSetting, type RecordSummary } from '../../storage/recordStore';
import { isVaultConfigured } from '../../storage/vault';
import { logExampleFailure, openExampleRecord } from './exampleRecord';
import { sectionGuide, type PositionVisite } from '../aide/guide';
import { UserGuide } from '../aide/UserGuide';
import { terminerLesEcritures } from '../editor/enregistrement';
import { traduire } from '../messages';
import { SettingsPanel } from '../reglages/SettingsPanel';
import { FRESH_UPDATE_MEMORY, type UpdateMemory } from '../reglages/UpdateSection';
import { renderEmphasis } from '../renderEmphasis';
import { BandeauPause } from '../sauvegarde/BandeauPause';
import { useLanguage } from '../useLanguage';
import { PasswordPrompt } from '../vault/PasswordPrompt';
import { FRESH_RECOVERY_CHECK, RecoveryCheckPanel, type RecoveryCheckMemory } from '../vault/RecoveryCheckPanel';
import { HomeHeader } from './HomeHeader';
import { EyeIcon } from './icons';
import { NewRecordForm } from './NewRecordForm';
import { NotationReferences } from './NotationReferences';
import { RecordCards } from './RecordCards';
import { localToday, recordDisplayName } from './records';
import { restoreRecordFile } from './restoreRecordFile';
import { markWelcomeSeen, welcomeShownAtStart } from './welcomeFlag';
import { WelcomePanel } from './WelcomePanel';

export const INITIALS_SETTING = 'accueil-initiales';

interface Props {
  /** Opens a record in the editor. */
  onOpenPatient: (id: string) => void;
  /** Locks the vault now. */
  onLock: () => void;
  /** Starts a guided tour section. */
  onDemarrerVisite?: (position: PositionVisite) => void;
}

interface PasswordRequest {
  message: string;
  answer: (password: string | null) => void;
}

function journalError(prefix: string, error: unknown): void {
  const message = error instanceof Error ? error.message : String(error);
  recordJournalEntry({ type: 'erreur', message: `${prefix}${message}` });
}

function deletionQuestion(entry: RecordSummary, initialsOnly: boolean): string {
  if (entry.illisible) return traduire('accueil.dossiers.illisible.confirme');
  const name = recordDisplayName(entry, initialsOnly);
  const nom = name === traduire('notation.sansNom') ? traduire('accueil.dossiers.ceDossier') : name;
  return traduire('accueil.dossiers.confirmeSuppression', { nom });
}

/** The list of records, read when the screen is shown and again after each change. */
function useRecordList() {
  const [records, setRecords] = useState<RecordSummary[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [listError, setListError] = useState('');
  const alive = useRef(true);

  const reload = useCallback(async () => {
    try {
      // A record just closed may still be on its way to the store: list what it holds once written.
      await terminerLesEcritures();
      const list = await listRecords();
      if (!alive.current) return;
      setRecords(list);
      setListError('');
    } catch (error) {
      console.error('Lecture de la liste des dossiers impossible :', error);
      if (alive.current) setListError(traduire('accueil.erreurListe'));
    }
    if (alive.current) setLoaded(true);
  }, []);

  useEffect(() => {
    alive.current = true;
    void reload();
    return () => {
      alive.current = false;
    };
  }, [reload]);

  return { records, loaded, listError, reload };
}

/** What is read once when the screen is shown, besides the list. */
function useScreenInputs(setInitialsOnly: (value: boolean) => void) {
  const [vaultConfigured, setVaultConfigured] = useState(false);
  useEffect(() => {
    let alive = true;
    void requestPersistentStorage((error) => journalError('persistance-refusee: ', error));
    isVaultConfigured()
      .then((answer) => alive && setVaultConfigured(answer))
      .catch(() => undefined);
    getSetting(INITIALS_SETTING)
      .then((value) => alive && setInitialsOnly(Boolean(value)))
      .catch((error: unknown) => console.error('Lecture du réglage des initiales impossible :', error));
    return () => {
      alive = false;
    };
  }, [setInitialsOnly]);
  return [vaultConfigured, setVaultConfigured] as const;
}

/** The screen shown while the vault is open and no record is being edited. */
export function HomeScreen({ onOpenPatient, onLock, onDemarrerVisite }: Props) {
  useLanguage();
  const { records, loaded, listError, reload } = useRecordList();
  const [initialsOnly, setInitialsOnly] = useState(false);
  const [vaultConfigured, setVaultConfigured] = useScreenInputs(setInitialsOnly);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [welcomeOpen, setWelcomeOpen] = useState(welcomeShownAtStart);
  const [formOpen, setFormOpen] = useState(false);
  const [guideOpen, setGuideOpen] = useState(false);
  const [restoreError, setRestoreError] = useState('');
  // Read when the screen is shown: the browser may have withdrawn the folder's permission meanwhile.
  const [statutSauvegarde, setStatutSauvegarde] = useState<AutoBackupStatus>({ state: 'unsupported' });
  useEffect(() => {
    let alive = true;
    void readAutoBackupStatus().then((statut) => alive && setStatutSauvegarde(statut));
    return () => {
      alive = false;
    };
  }, []);
  const [passwordRequest, setPasswordRequest] = useState<PasswordRequest | null>(null);
  const [recoveryCheck, setRecoveryCheck] = useState<RecoveryCheckMemory>(FRESH_RECOVERY_CHECK);
  const [updateMemory, setUpdateMemory] = useState<UpdateMemory>(FRESH_UPDATE_MEMORY);
  const fileInput = useRef<HTMLInputElement>(null);
  const titleId = useId();

  const newRecord = () => {
    if (settingsOpen) {
      setSettingsOpen(false);
      setFormOpen(true);
    } else {
      setFormOpen((open) => !open);
    }
  };

  // The example is had first: when it cannot be, nothing else changes.
  // `beforeOpening` lets a tour start in the same step as the record opens.
  const openExample = async (beforeOpening?: () => void) => {
    const id = await openExampleRecord();
    markWelcomeSeen();
    beforeOpening?.();
    onOpenPatient(id);
  };

  // The tour's first click is on a control of this screen that opens
  // something: whatever it would open starts closed.
  const startTour = async (section: string) => {
    if (!onDemarrerVisite) return;
    if (sectionGuide(section)?.ecran === 'accueil') {
      setWelcomeOpen(false);
      setSettingsOpen(false);
      setFormOpen(false);
      setGuideOpen(false);
      onDemarrerVisite({ section, index: 0 });
      return;
    }
    await openExample(() => {
      setWelcomeOpen(false);
      setGuideOpen(false);
      onDemarrerVisite({ section, index: 0 });
    });
  };

  const toggleInitials = () => {
    const next = !initialsOnly;
    setInitialsOnly(next);
    setSetting(INITIALS_SETTING, next).catch((error: unknown) => journalError('reglage-initiales: ', error));
  };

  const askPassword = (message: string) =>
    new Promise<string | null>((resolve) => {
      setPasswordRequest({
        message,
        answer: (password) => {
          setPasswordRequest(null);
          resolve(password);
        },
      });
    });

  const restore = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Emptied at once so that the same file can be chosen again.
    event.target.value = '';
    setRestoreError('');
    if (!file) return;
    let text: string;
    try {
      text = await file.text();
    } catch (error) {
      console.error('Restauration impossible :', error);
      setRestoreError(traduire('accueil.restaurer.illisible'));
      return;
    }
    const outcome = await restoreRecordFile(text, { askPassword, confirm: confirmDialog });
    if (outcome.kind === 'refused' || outcome.kind === 'unreadable') setRestoreError(outcome.message);
    if (outcome.kind === 'restored') await reload();
  };

  const remove = async (entry: RecordSummary) => {
    try {
      if (!(await confirmDialog(deletionQuestion(entry, initialsOnly)))) return;
      await deleteRecord(entry.id);
    } catch (error) {
      console.error('Suppression du dossier impossible :', error);
    }
    await reload();
  };

  if (!loaded) return <div className="chargement">{traduire('accueil.chargement')}</div>;

  return (
    <main className="accueil" data-ecran="accueil">
      <HomeHeader
        vaultConfigured={vaultConfigured}
        welcomeOpen={welcomeOpen}
        settingsOpen={settingsOpen}
        onLock={onLock}
        onToggleWelcome={() => setWelcomeOpen((open) => !open)}
        onToggleSettings={() => setSettingsOpen((open) => !open)}
        onNewRecord={newRecord}
      />
      {welcomeOpen && (
        <WelcomePanel
          onOpenExample={openExample}
          onStartTour={onDemarrerVisite ? startTour : undefined}
          onOpenGuide={() => setGuideOpen(true)}
          onClose={() => {
            markWelcomeSeen();
            setWelcomeOpen(false);
          }}
        />
      )}
      {settingsOpen ? (
        <SettingsPanel
          statutSauvegarde={statutSauvegarde}
          onStatutSauvegarde={setStatutSauvegarde}
          vaultConfigured={vaultConfigured}
          onVaultConfigured={setVaultConfigured}
          updateMemory={updateMemory}
          setUpdateMemory={setUpdateMemory}
        />
      ) : (
        <>
          <BandeauPause statut={statutSauvegarde} onStatut={setStatutSauvegarde} />
          <RecoveryCheckPanel memory={recoveryCheck} setMemory={setRecoveryCheck} />
          {formOpen && <NewRecordForm onCreated={onOpenPatient} onCancel={() => setFormOpen(false)} />}
          <section className="accueil-dossiers" aria-labelledby={titleId}>
            <div className="accueil-dossiers-entete">
              <h2 id={titleId}>
                {traduire('accueil.dossiers.titre')}
                {records.length > 0 && <span className="accueil-compte">{` · ${records.length}`}</span>}
              </h2>
              <div className="accueil-dossiers-outils">
                <button
                  type="button"
                  className="bouton"
                  title={traduire('accueil.restaurer.aide')}
                  data-visite="accueil-restaurer"
                  onClick={() => fileInput.current?.click()}
                >
                  {traduire('accueil.restaurer')}
                </button>
                <input
                  ref={fileInput}
                  type="file"
                  accept="application/json,.json"
                  hidden
                  data-role="restaurer"
                  onChange={(event) => void restore(event)}
                />
                <button
                  type="button"
                  className="bouton bouton-bascule"
                  aria-label={traduire('accueil.initiales.bouton')}
                  title={traduire('accueil.initiales.aide')}
                  aria-pressed={initialsOnly}
                  onClick={toggleInitials}
                >
                  <EyeIcon crossed={initialsOnly} />
                  {traduire('accueil.initiales.court')}
                </button>
              </div>
            </div>
            {restoreError !== '' && (
              <p className="ligne-erreur" role="alert">
                {restoreError}
              </p>
            )}
            {listError !== '' && (
              <p className="ligne-erreur" role="alert">
                {listError}
              </p>
            )}
            {records.length === 0 && !formOpen && listError === '' && (
              <p className="accueil-vide">{renderEmphasis(traduire('accueil.dossiers.vide'))}</p>
            )}
            <RecordCards
              records={records}
              initialsOnly={initialsOnly}
              today={localToday()}
              onOpen={onOpenPatient}
              onDelete={(entry) => void remove(entry)}
            />
          </section>
          <NotationReferences />
        </>
      )}
      {guideOpen && (
        <UserGuide
          onClose={() => setGuideOpen(false)}
          onVoirExemple={() => {
            openExample().catch(logExampleFailure);
          }}
          onDemarrerVisite={
            onDemarrerVisite
              ? (section) => {
                  startTour(section).catch(logExampleFailure);
                }
              : undefined
          }
        />
      )}
      {passwordRequest && <PasswordPrompt message={passwordRequest.message} onAnswer={passwordRequest.answer} />}
    </main>
  );
}
