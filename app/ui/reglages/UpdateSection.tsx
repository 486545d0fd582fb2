import { useId } from 'react';

import type { AvailableUpdate } from '../../platform/updateClient';

import { recordJournalEntry } from '../../storage/journal';
import { traduire } from '../messages';
import { APP_VERSION } from './SectionAPropos';
import { updateErrorText, updateStepText, type UpdateStep } from './updateStep';
import './miseAJour.css';

/** What the section shows and the update it found: held by the home screen, forgotten when it goes. */
export interface UpdateMemory {
  step: UpdateStep | null;
  detail: string;
  kept: AvailableUpdate | null;
}

export const FRESH_UPDATE_MEMORY: UpdateMemory = { step: null, detail: '', kept: null };

interface Props {
  memory: UpdateMemory;
  setMemory: (memory: UpdateMemory) => void;
  /** Called once a failure is in the error journal, so that its section can show it. */
  onJournal?: () => void;
}

const BUSY: readonly UpdateStep[] = ['verification', 'telechargement'];

/** The desktop shell's updates: a check on the user's click only, then the installation on a second click. */
export function UpdateSection({ memory, setMemory, onJournal }: Props) {
  const titleId = useId();

  const failed = (error: unknown, kept: AvailableUpdate | null) => {
    const message = error instanceof Error ? error.message : String(error);
    recordJournalEntry({ type: 'mise-a-jour', message, pile: error instanceof Error ? error.stack : undefined });
    onJournal?.();
    setMemory({ step: 'erreur', detail: updateErrorText(message), kept });
  };

  const check = async () => {
    setMemory({ step: 'verification', detail: '', kept: null });
    try {
      const client = await import('../../platform/updateClient');
      const update = await client.check();
      setMemory(
        update
          ? { step: 'disponible', detail: update.version, kept: update }
          : { ...FRESH_UPDATE_MEMORY, step: 'aucune' },
      );
    } catch (error) {
      failed(error, null);
    }
  };

  const install = async () => {
    const update = memory.kept;
    if (!update) return;
    setMemory({ step: 'telechargement', detail: update.version, kept: update });
    try {
      const client = await import('../../platform/updateClient');
      await client.downloadAndInstall(update);
      setMemory({ step: 'installee', detail: update.version, kept: null });
    } catch (error) {
      failed(error, update);
    }
  };

  const { step } = memory;
  const tone = step === 'erreur' ? 'maj-statut-erreur' : step === 'installee' ? 'maj-statut-fait' : 'maj-statut';
  return (
    <section className="reglages-boite" aria-labelledby={titleId} data-role="mises-a-jour">
      <h3 id={titleId}>{traduire('reglages.maj.titre')}</h3>
      <p>{traduire('reglages.maj.corps', { version: APP_VERSION })}</p>
      {/* Present from the start, so that assistive technologies announce each step as it comes. */}
      <p role="status" className={`maj-ligne ${tone}`}>
        {step ? updateStepText(step, memory.detail) : ''}
      </p>
      <div className="reglages-boutons">
        <button
          type="button"
          className="bouton"
          disabled={step !== null && BUSY.includes(step)}
          onClick={() => void check()}
        >
          {traduire('reglages.maj.verifier')}
        </button>
        {step === 'disponible' && (
          <button type="button" className="bouton bouton-primaire" onClick={() => void install()}>
            {traduire('reglages.maj.installer')}
          </button>
        )}
      </div>
    </section>
  );
}
