import { useEffect, useId, useRef, useState, type FormEvent } from 'react';

import { listRecords } from '../../storage/recordStore';
import { activateVault, MIN_PASSWORD_LENGTH } from '../../storage/vault';
import { traduire } from '../messages';
import { useTrapFocus } from '../trapFocus';
import { PasswordStrengthMeter } from './PasswordStrengthMeter';
import { RecoveryCodeDialog } from './RecoveryCodeDialog';

interface Props {
  /** Called once the vault is set up and any new recovery code has been seen. */
  onReady: () => void;
}

/** The records already stored (the listing also migrates a legacy genogram); 0 when they cannot be read. */
function useStoredRecordCount(): number {
  const [count, setCount] = useState(0);
  useEffect(() => {
    let alive = true;
    listRecords()
      .then((records) => alive && setCount(records.length))
      .catch(() => undefined);
    return () => {
      alive = false;
    };
  }, []);
  return count;
}

function Explanations({ count }: { count: number }) {
  return (
    <>
      <h2>{traduire('coffre.portail.pourquoi.titre')}</h2>
      <p>{traduire('coffre.portail.pourquoi.texte')}</p>
      <h2>{traduire('coffre.portail.comment.titre')}</h2>
      <ol>
        <li>{traduire('coffre.portail.comment.1')}</li>
        <li>{traduire('coffre.portail.comment.2')}</li>
        <li>{traduire('coffre.portail.comment.3')}</li>
      </ol>
      <div className="portail-avertissement">
        <h2>{traduire('coffre.portail.implique.titre')}</h2>
        <ul>
          <li>{traduire('coffre.portail.implique.1')}</li>
          <li>{traduire('coffre.portail.implique.2')}</li>
          <li>{traduire('coffre.portail.implique.3')}</li>
        </ul>
      </div>
      {count > 0 && <p className="portail-existants">{traduire('coffre.portail.existants', { n: count })}</p>}
    </>
  );
}

/** Shown until a vault is set up; it cannot be left any other way. */
export function VaultSetupScreen({ onReady }: Props) {
  const count = useStoredRecordCount();
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [withRecovery, setWithRecovery] = useState(true);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState('');
  const [code, setCode] = useState<string | null>(null);
  const card = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const ids = { password: useId(), confirmation: useId(), mismatch: useId(), recovery: useId(), help: useId() };
  useTrapFocus(card, undefined, code === null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running) return;
    setError('');
    if (password.length < MIN_PASSWORD_LENGTH) return setError(traduire('coffre.portail.err.min8'));
    if (password !== confirmation) return setError(traduire('coffre.portail.err.confirmation'));
    setRunning(true);
    try {
      const newCode = await activateVault(password, { withRecovery });
      if (newCode === null) onReady();
      else setCode(newCode);
    } catch (failure) {
      console.error('Activation du coffre impossible :', failure);
      setError(traduire('coffre.portail.err.echec'));
      setRunning(false);
    }
  };

  if (code !== null) return <RecoveryCodeDialog code={code} onClose={onReady} />;

  const ready = password.length >= MIN_PASSWORD_LENGTH && password === confirmation && !running;
  // The button stays greyed while the two entries differ: say so where the eye is.
  const mismatch = confirmation !== '' && confirmation !== password;
  return (
    <div className="portail-fond">
      <div className="portail" role="dialog" aria-modal="true" aria-labelledby={titleId} ref={card} data-ecran="coffre">
        <h1 id={titleId}>{traduire('coffre.portail.titre')}</h1>
        <p className="portail-sous-titre">{traduire('coffre.portail.sousTitre')}</p>
        <Explanations count={count} />
        <form className="portail-formulaire" onSubmit={(event) => void submit(event)}>
          <label htmlFor={ids.password}>{traduire('coffre.portail.champMdp')}</label>
          <input
            id={ids.password}
            className="champ"
            type="password"
            autoComplete="new-password"
            value={password}
            disabled={running}
            onChange={(event) => setPassword(event.target.value)}
          />
          <PasswordStrengthMeter password={password} />
          <label htmlFor={ids.confirmation}>{traduire('coffre.portail.champConfirme')}</label>
          <input
            id={ids.confirmation}
            className="champ"
            type="password"
            autoComplete="new-password"
            value={confirmation}
            disabled={running}
            aria-invalid={mismatch}
            aria-describedby={mismatch ? ids.mismatch : undefined}
            onChange={(event) => setConfirmation(event.target.value)}
          />
          {mismatch && (
            <p id={ids.mismatch} className="ligne-erreur portail-ecart">
              {traduire('coffre.portail.err.confirmation')}
            </p>
          )}
          <label className="portail-case" htmlFor={ids.recovery}>
            <input
              id={ids.recovery}
              type="checkbox"
              checked={withRecovery}
              disabled={running}
              aria-describedby={ids.help}
              onChange={(event) => setWithRecovery(event.target.checked)}
            />
            <span>{traduire('coffre.portail.codeCase')}</span>
          </label>
          <p id={ids.help} className="portail-aide">
            {traduire('coffre.portail.codeAide')}
          </p>
          <p className="ligne-erreur" role="alert">
            {error}
          </p>
          <button type="submit" className="bouton bouton-primaire" disabled={!ready}>
            {traduire(running ? 'coffre.portail.enCours' : 'coffre.portail.bouton')}
          </button>
        </form>
      </div>
    </div>
  );
}
