import { useCallback, useId, useRef, useState, type FormEvent } from 'react';

import { traduire } from '../messages';
import { useTrapFocus } from '../trapFocus';

interface Props {
  /** The caller's question, shown above the field. */
  message: string;
  /** Receives the typed password, or null when the user declines. */
  onAnswer: (password: string | null) => void;
}

/** Asks for the password of an encrypted record file. */
export function PasswordPrompt({ message, onAnswer }: Props) {
  const [password, setPassword] = useState('');
  const dialog = useRef<HTMLFormElement>(null);
  const titleId = useId();
  const fieldId = useId();
  const decline = useCallback(() => onAnswer(null), [onAnswer]);
  useTrapFocus(dialog, decline);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (password !== '') onAnswer(password);
  };

  return (
    <div className="voile voile-demande">
      <form
        className="dialogue dialogue-demande"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        ref={dialog}
        onSubmit={submit}
        data-ecran="demande-mot-de-passe"
      >
        <h2 id={titleId}>{traduire('coffre.demande.titre')}</h2>
        <p>{message}</p>
        <label htmlFor={fieldId}>{traduire('coffre.demande.champ')}</label>
        <input
          id={fieldId}
          type="password"
          className="champ"
          autoComplete="current-password"
          autoFocus
          data-focus-initial
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
        <div className="dialogue-actions">
          <button type="button" className="bouton" onClick={decline}>
            {traduire('coffre.demande.annuler')}
          </button>
          <button type="submit" className="bouton bouton-primaire" disabled={password === ''}>
            {traduire('coffre.demande.valider')}
          </button>
        </div>
      </form>
    </div>
  );
}
