import { useEffect, useId, useRef, useState } from 'react';

import type { AvailableUpdate } from '../../platform/updateClient';

import { recordJournalEntry } from '../../storage/journal';
import { traduire } from '../messages';
import { APP_VERSION } from './SectionAPropos';
import { updateErrorText, updateStepText, type UpdateStep } from './updateStep';
import './miseAJour.css';

interface Props {
  /** Called once a failure is in the error journal, so that its section can show it. */
  onJournal?: () => void;
}

interface StepState {
  step: UpdateStep;
  detail: string;
}

const BUSY: readonly UpdateStep[] = ['verification', 'telechargement'];

/** The desktop shell's updates: a check on the user's click only, then the installation on a second click. */
export function UpdateSection({ onJournal }: Props) {
  const titleId = useId();
  const [state, setState] = useState<StepState | null>(null);
  const kept = useRef<AvailableUpdate | null>(null);
  // A check may answer after the home screen is gone: its failure is still journaled, nothing else.
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const show = (step: UpdateStep, detail = '') => {
    if (alive.current) setState({ step, detail });
  };

  const fail = (error: unknown) => {
    const message = error instanceof Error ? error.message : String(error);
    recordJournalEntry({ type: 'mise-a-jour', message, pile: error instanceof Error ? error.stack : undefined });
    onJournal?.();
    show('erreur', updateErrorText(message));
  };

  const check = async () => {
    kept.current = null;
    show('verification');
    try {
      const client = await import('../../platform/updateClient');
      const update = await client.check();
      if (update) {
        kept.current = update;
        show('disponible', update.version);
      } else {
        show('aucune');
      }
    } catch (error) {
      fail(error);
    }
  };

  const install = async () => {
    const update = kept.current;
    if (!update) return;
    show('telechargement', update.version);
    try {
      const client = await import('../../platform/updateClient');
      await client.downloadAndInstall(update);
      kept.current = null;
      show('installee', update.version);
    } catch (error) {
      fail(error);
    }
  };

  const step = state?.step;
  const tone = step === 'erreur' ? 'maj-statut-erreur' : step === 'installee' ? 'maj-statut-fait' : 'maj-statut';
  return (
    <section className="reglages-boite" aria-labelledby={titleId} data-role="mises-a-jour">
      <h3 id={titleId}>{traduire('reglages.maj.titre')}</h3>
      <p>{traduire('reglages.maj.corps', { version: APP_VERSION })}</p>
      {/* Present from the start, so that assistive technologies announce each step as it comes. */}
      <p role="status" className={`maj-ligne ${tone}`}>
        {state ? updateStepText(state.step, state.detail) : ''}
      </p>
      <div className="reglages-boutons">
        <button
          type="button"
          className="bouton"
          disabled={step !== undefined && BUSY.includes(step)}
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
