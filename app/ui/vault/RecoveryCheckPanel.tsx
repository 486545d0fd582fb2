import { useEffect, useId, useState, type Dispatch, type FormEvent, type SetStateAction } from 'react';

import { nowIso } from '../../platform/clock';
import { getSetting, setSetting } from '../../storage/recordStore';
import { hasRecoveryCode, isVaultConfigured, verifyRecoveryCode } from '../../storage/vault';
import { traduire } from '../messages';
import { recoveryCheckState } from './recoveryCheck';

export const LAST_RECOVERY_CHECK_KEY = 'epreuve-recuperation-le';

interface Inputs {
  applies: boolean;
  lastCheck: unknown;
}

/** Reads, when the home screen is shown, whether a code exists and when it was last checked. */
function useInputs(): Inputs | null {
  const [inputs, setInputs] = useState<Inputs | null>(null);
  useEffect(() => {
    let alive = true;
    Promise.all([isVaultConfigured(), hasRecoveryCode(), getSetting(LAST_RECOVERY_CHECK_KEY)])
      .then(([configured, withCode, lastCheck]) => {
        if (alive) setInputs({ applies: configured && withCode, lastCheck });
      })
      .catch((error: unknown) => console.error("Lecture de l'épreuve du code de récupération impossible :", error));
    return () => {
      alive = false;
    };
  }, []);
  return inputs;
}

/**
 * What the panel keeps for as long as the home screen is shown, held by the
 * home screen: the panel itself leaves the page while the settings are open.
 */
export interface RecoveryCheckMemory {
  /** "Plus tard" was pressed. */
  dismissed: boolean;
  result: 'bon' | 'mauvais' | null;
  /** The time of a check that succeeded in this panel. */
  lastCheck: string | undefined;
}

export const FRESH_RECOVERY_CHECK: RecoveryCheckMemory = { dismissed: false, result: null, lastCheck: undefined };

interface Props {
  memory: RecoveryCheckMemory;
  setMemory: Dispatch<SetStateAction<RecoveryCheckMemory>>;
}

/** Asks every 182 days to retype the recovery code, so that its loss is found while it can be repaired. */
export function RecoveryCheckPanel({ memory, setMemory }: Props) {
  const inputs = useInputs();
  const { dismissed, result, lastCheck } = memory;
  const [typed, setTyped] = useState('');
  const [running, setRunning] = useState(false);
  const titleId = useId();
  const fieldId = useId();
  const setResult = (next: RecoveryCheckMemory['result']) => setMemory((kept) => ({ ...kept, result: next }));

  if (inputs === null || !inputs.applies || dismissed) return null;
  const state = recoveryCheckState(lastCheck ?? inputs.lastCheck, Date.now());
  if (!state.due && result !== 'bon') return null;

  const verify = async (event: FormEvent) => {
    event.preventDefault();
    if (typed.trim() === '' || running) return;
    setRunning(true);
    try {
      const good = await verifyRecoveryCode(typed);
      if (good) {
        const now = nowIso();
        setMemory((kept) => ({ ...kept, result: 'bon', lastCheck: now }));
        setTyped('');
        await setSetting(LAST_RECOVERY_CHECK_KEY, now).catch((error: unknown) =>
          console.error("Enregistrement de l'épreuve du code de récupération impossible :", error),
        );
      } else {
        setResult('mauvais');
      }
    } catch (error) {
      console.error('Vérification du code de récupération impossible :', error);
    } finally {
      setRunning(false);
    }
  };

  const text =
    state.days === null
      ? traduire('secours.jamais')
      : traduire(state.due ? 'secours.due' : 'secours.aJour', { n: state.days });
  return (
    <section className="secours" aria-labelledby={titleId} data-ecran="epreuve-code">
      <h2 id={titleId}>{traduire('secours.titre')}</h2>
      <p>{text}</p>
      <form className="secours-formulaire" onSubmit={(event) => void verify(event)}>
        <label htmlFor={fieldId}>{traduire('secours.champ')}</label>
        <div className="secours-ligne">
          <input
            id={fieldId}
            type="text"
            className="champ champ-code"
            autoComplete="off"
            spellCheck={false}
            value={typed}
            onChange={(event) => {
              setTyped(event.target.value);
              setResult(null);
            }}
          />
          <button type="submit" className="bouton bouton-primaire" disabled={typed.trim() === '' || running}>
            {traduire('secours.verifier')}
          </button>
          <button type="button" className="bouton" onClick={() => setMemory((kept) => ({ ...kept, dismissed: true }))}>
            {traduire('secours.plusTard')}
          </button>
        </div>
      </form>
      <p className={`secours-resultat secours-${result ?? 'vide'}`} role="status">
        {result === null ? '' : traduire(result === 'bon' ? 'secours.bon' : 'secours.mauvais')}
      </p>
      <p className="secours-sans-porte">{traduire('secours.sansPorte')}</p>
    </section>
  );
}
