import { useEffect, useId, useRef, useState, type FormEvent } from 'react';

import { hasRecoveryCode, MIN_PASSWORD_LENGTH, resetPasswordWithRecoveryCode, unlockVault } from '../../storage/vault';
import { traduire } from '../messages';
import { useTrapFocus } from '../trapFocus';
import { PasswordStrengthMeter } from './PasswordStrengthMeter';

interface Props {
  /** Called once the vault is unlocked. */
  onUnlocked: () => void;
}

interface ModeProps extends Props {
  titleId: string;
}

function PasswordMode({ onUnlocked, onForgotten, titleId }: ModeProps & { onForgotten: (() => void) | null }) {
  const [password, setPassword] = useState('');
  const [running, setRunning] = useState(false);
  const [error, setError] = useState('');
  const errorId = useId();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (password === '' || running) return;
    setRunning(true);
    setError('');
    try {
      if (await unlockVault(password)) return onUnlocked();
      setError(traduire('verrou.mdpIncorrect'));
      setPassword('');
    } catch (failure) {
      console.error('Déverrouillage impossible :', failure);
      setError(traduire('verrou.echec'));
    }
    setRunning(false);
  };

  return (
    <form onSubmit={(event) => void submit(event)}>
      <div className="verrou-icone" aria-hidden="true">
        🔒
      </div>
      <h1 id={titleId}>{traduire('verrou.titre')}</h1>
      <p className="verrou-corps">{traduire('verrou.corps')}</p>
      <input
        type="password"
        className="champ"
        autoComplete="current-password"
        autoFocus
        placeholder={traduire('verrou.mdp')}
        aria-label={traduire('verrou.mdp')}
        aria-invalid={error !== '' ? true : undefined}
        aria-describedby={error !== '' ? errorId : undefined}
        value={password}
        onChange={(event) => setPassword(event.target.value)}
      />
      {error !== '' && (
        <p id={errorId} className="verrou-erreur" role="alert">
          {error}
        </p>
      )}
      <button type="submit" className="bouton bouton-primaire bouton-large" disabled={password === '' || running}>
        {traduire(running ? 'verrou.verification' : 'verrou.deverrouiller')}
      </button>
      {onForgotten && (
        <button type="button" className="bouton-lien" onClick={onForgotten}>
          {traduire('verrou.oublie')}
        </button>
      )}
    </form>
  );
}

function RecoveryMode({ onUnlocked, onBack, titleId }: ModeProps & { onBack: () => void }) {
  const [code, setCode] = useState('');
  const [next, setNext] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [running, setRunning] = useState(false);
  const [error, setError] = useState('');

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running) return;
    setError('');
    if (code.trim() === '') return setError(traduire('verrou.recup.err.code'));
    if (next.length < MIN_PASSWORD_LENGTH) return setError(traduire('verrou.recup.err.min8'));
    if (next !== confirmation) return setError(traduire('verrou.recup.err.confirmation'));
    setRunning(true);
    try {
      if (await resetPasswordWithRecoveryCode(code, next)) return onUnlocked();
      setError(traduire('verrou.recup.err.codeIncorrect'));
    } catch (failure) {
      console.error('Récupération du coffre impossible :', failure);
      setError(traduire('verrou.recup.err.echec'));
    }
    setRunning(false);
  };

  const ready = code.trim() !== '' && next !== '' && confirmation !== '' && !running;
  return (
    <form onSubmit={(event) => void submit(event)}>
      <div className="verrou-icone" aria-hidden="true">
        🔑
      </div>
      <h1 id={titleId}>{traduire('verrou.recup.titre')}</h1>
      <p className="verrou-corps">{traduire('verrou.recup.corps')}</p>
      <input
        type="text"
        className="champ champ-code"
        autoComplete="off"
        autoCapitalize="characters"
        spellCheck={false}
        autoFocus
        placeholder={traduire('verrou.recup.code')}
        aria-label={traduire('verrou.recup.code')}
        value={code}
        onChange={(event) => setCode(event.target.value)}
      />
      <input
        type="password"
        className="champ"
        autoComplete="new-password"
        placeholder={traduire('verrou.recup.nouveauMdp')}
        aria-label={traduire('verrou.recup.nouveauMdpAria')}
        value={next}
        onChange={(event) => setNext(event.target.value)}
      />
      <PasswordStrengthMeter password={next} />
      <input
        type="password"
        className="champ"
        autoComplete="new-password"
        placeholder={traduire('verrou.recup.confirmer')}
        aria-label={traduire('verrou.recup.confirmerAria')}
        value={confirmation}
        onChange={(event) => setConfirmation(event.target.value)}
      />
      {error !== '' && (
        <p className="verrou-erreur" role="alert">
          {error}
        </p>
      )}
      <button type="submit" className="bouton bouton-primaire bouton-large" disabled={!ready}>
        {traduire(running ? 'verrou.verification' : 'verrou.recup.reinitialiser')}
      </button>
      <button type="button" className="bouton-lien" onClick={onBack}>
        {traduire('verrou.recup.retour')}
      </button>
    </form>
  );
}

/** Shown while the vault is locked: the password, or the recovery code and a new password. */
export function UnlockScreen({ onUnlocked }: Props) {
  const [recoveryOffered, setRecoveryOffered] = useState(false);
  const [mode, setMode] = useState<'password' | 'recovery'>('password');
  const card = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useTrapFocus(card);

  useEffect(() => {
    let alive = true;
    hasRecoveryCode()
      .then((answer) => alive && setRecoveryOffered(answer))
      .catch(() => undefined);
    return () => {
      alive = false;
    };
  }, []);

  return (
    <div className="verrou-fond">
      <div className="verrou" role="dialog" aria-modal="true" aria-labelledby={titleId} ref={card} data-ecran="verrou">
        {mode === 'password' ? (
          <PasswordMode
            titleId={titleId}
            onUnlocked={onUnlocked}
            onForgotten={recoveryOffered ? () => setMode('recovery') : null}
          />
        ) : (
          <RecoveryMode titleId={titleId} onUnlocked={onUnlocked} onBack={() => setMode('password')} />
        )}
      </div>
    </div>
  );
}
