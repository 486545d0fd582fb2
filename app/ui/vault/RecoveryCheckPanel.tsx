import { useEffect, useId, useState, type FormEvent } from 'react';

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

/** Asks every 182 days to retype the recovery code, so that its loss is found while it can be repaired. */
export function RecoveryCheckPanel() {
  const inputs = useInputs();
  const [lastCheck, setLastCheck] = useState<unknown>(undefined);
  const [dismissed, setDismissed] = useState(false);
  const [typed, setTyped] = useState('');
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<'bon' | 'mauvais' | null>(null);
  const titleId = useId();
  const fieldId = useId();

  if (inputs === null || !inputs.applies || dismissed) return null;
  const state = recoveryCheckState(lastCheck ?? inputs.lastCheck, Date.now());
  if (!state.due && result !== 'bon') return null;

  const verify = async (event: FormEvent) => {
    event.preventDefault();
    if (typed.trim() === '' || running) return;
    setRunning(true);
    try {
      const good = await verifyRecoveryCode(typed);
      setResult(good ? 'bon' : 'mauvais');
      if (good) {
        const now = nowIso();
        setLastCheck(now);
        setTyped('');
        await setSetting(LAST_RECOVERY_CHECK_KEY, now).catch((error: unknown) =>
          console.error("Enregistrement de l'épreuve du code de récupération impossible :", error),
        );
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
          <button type="button" className="bouton" onClick={() => setDismissed(true)}>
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
