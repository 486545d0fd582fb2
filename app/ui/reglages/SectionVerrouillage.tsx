import { useEffect, useId, useRef, useState, type FormEvent } from 'react';

import { traduire } from '../messages';
import { renderEmphasis } from '../renderEmphasis';
import { PasswordStrengthMeter } from '../vault/PasswordStrengthMeter';
import { AUTO_LOCK_CHOICES, chooseAutoLockMinutes, useAutoLockMinutes } from './autoLockSetting';
import { EMPTY_FIELDS, submitLockForm, type LockFields, type LockForm } from './lockForm';

interface Props {
  vaultConfigured: boolean;
  recoveryConfigured: boolean;
  onVaultConfigured: (configured: boolean) => void;
  onRecoveryConfigured: (configured: boolean) => void;
  /** A code just made, to show once. */
  onNewCode: (code: string) => void;
}

const SUBMIT_KEYS: Record<LockForm, string> = {
  enable: 'reglages.coffre.bouton.activer',
  change: 'reglages.coffre.bouton.changer',
  'recovery-add': 'reglages.coffre.bouton.generer',
  'recovery-remove': 'reglages.coffre.bouton.supprimerCode',
};

const RUNNING_KEYS: Record<LockForm, string> = {
  enable: 'reglages.coffre.occupe.chiffrement',
  change: 'reglages.coffre.occupe.chiffrement',
  'recovery-add': 'reglages.coffre.occupe.generation',
  'recovery-remove': 'reglages.coffre.occupe.suppression',
};

function AutoLockRow() {
  const minutes = useAutoLockMinutes();
  // A delay stored by another version and no longer offered is still shown as it is.
  const choices = AUTO_LOCK_CHOICES.includes(minutes) ? AUTO_LOCK_CHOICES : [...AUTO_LOCK_CHOICES, minutes];
  return (
    <div className="reglages-ligne">
      <label htmlFor="auto-lock-select">{traduire('reglages.coffre.verrouApres')}</label>
      <select
        id="auto-lock-select"
        className="champ reglages-choix"
        value={minutes}
        onChange={(event) => chooseAutoLockMinutes(Number(event.target.value))}
      >
        {choices.map((n) => (
          <option key={n} value={n}>
            {n === 0 ? traduire('reglages.coffre.jamais') : traduire('reglages.coffre.minutes', { n })}
          </option>
        ))}
      </select>
      <span>{traduire('reglages.coffre.inactivite')}</span>
    </div>
  );
}

function FormNotice({
  form,
  fields,
  recoveryConfigured,
}: {
  form: LockForm;
  fields: LockFields;
  recoveryConfigured: boolean;
}) {
  switch (form) {
    case 'enable':
      return fields.withRecovery ? (
        <p className="reglages-encart reglages-encart-vert">{renderEmphasis(traduire('reglages.coffre.codePromis'))}</p>
      ) : (
        <p className="reglages-encart reglages-encart-ambre">
          {renderEmphasis(traduire('reglages.coffre.sansCodeAvert'))}
        </p>
      );
    case 'recovery-add':
      return (
        <p>
          {traduire('reglages.coffre.genererExplique')}
          {recoveryConfigured && ` ${traduire('reglages.coffre.regenererRemplace')}`}
        </p>
      );
    case 'recovery-remove':
      return <p className="reglages-ambre">{traduire('reglages.coffre.supprimerAvert')}</p>;
    case 'change':
      return null;
  }
}

interface FormProps {
  form: LockForm;
  recoveryConfigured: boolean;
  onDone: (outcome: { vaultConfigured?: boolean; recoveryConfigured?: boolean; code?: string }) => void;
  onCancel: () => void;
}

function LockFormView({ form, recoveryConfigured, onDone, onCancel }: FormProps) {
  const [fields, setFields] = useState<LockFields>(EMPTY_FIELDS);
  const [consent, setConsent] = useState(false);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState('');
  const first = useRef<HTMLInputElement>(null);
  const ids = { consent: useId(), recovery: useId() };

  useEffect(() => {
    first.current?.focus();
  }, []);

  const set = (name: keyof LockFields) => (value: string | boolean) =>
    setFields((previous) => ({ ...previous, [name]: value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running) return;
    setError('');
    setRunning(true);
    const outcome = await submitLockForm(form, fields);
    setRunning(false);
    if (outcome.kind === 'error') setError(traduire(outcome.key));
    else onDone(outcome);
  };

  const asksCurrent = form === 'change' || form === 'recovery-add';
  const asksNew = form === 'enable' || form === 'change';
  const disabled = running || (form === 'enable' && !consent);
  return (
    <form className="reglages-formulaire" onSubmit={(event) => void submit(event)}>
      <FormNotice form={form} fields={fields} recoveryConfigured={recoveryConfigured} />
      {asksCurrent && (
        <input
          ref={first}
          className="champ"
          type="password"
          autoComplete="current-password"
          placeholder={traduire('reglages.coffre.mdpActuel')}
          aria-label={traduire('reglages.coffre.mdpActuel')}
          value={fields.current}
          onChange={(event) => set('current')(event.target.value)}
        />
      )}
      {asksNew && (
        <>
          <input
            ref={form === 'enable' ? first : undefined}
            className="champ"
            type="password"
            autoComplete="new-password"
            placeholder={traduire(form === 'enable' ? 'reglages.coffre.mdpMin8' : 'reglages.coffre.nouveauMdpMin8')}
            aria-label={traduire(
              form === 'enable' ? 'reglages.coffre.mdpMin8Aria' : 'reglages.coffre.nouveauMdpMin8Aria',
            )}
            value={fields.next}
            onChange={(event) => set('next')(event.target.value)}
          />
          <PasswordStrengthMeter password={fields.next} />
          <input
            className="champ"
            type="password"
            autoComplete="new-password"
            placeholder={traduire('reglages.coffre.confirmer')}
            aria-label={traduire('reglages.coffre.confirmerAria')}
            value={fields.confirm}
            onChange={(event) => set('confirm')(event.target.value)}
          />
        </>
      )}
      {form === 'enable' && (
        <>
          <label className="reglages-case" htmlFor={ids.recovery}>
            <input
              id={ids.recovery}
              type="checkbox"
              checked={fields.withRecovery}
              onChange={(event) => set('withRecovery')(event.target.checked)}
            />
            <span>{renderEmphasis(traduire('reglages.coffre.genererRecommande'))}</span>
          </label>
          <label className="reglages-case" htmlFor={ids.consent}>
            <input
              id={ids.consent}
              type="checkbox"
              checked={consent}
              onChange={(event) => setConsent(event.target.checked)}
            />
            <span>{renderEmphasis(traduire('reglages.coffre.consentement'))}</span>
          </label>
        </>
      )}
      <p className="reglages-erreur" role="alert">
        {error}
      </p>
      <div className="reglages-boutons">
        <button
          type="submit"
          className={form === 'recovery-remove' ? 'bouton bouton-danger-plein' : 'bouton bouton-primaire'}
          disabled={disabled}
        >
          {traduire(running ? RUNNING_KEYS[form] : SUBMIT_KEYS[form])}
        </button>
        <button type="button" className="bouton" disabled={running} onClick={onCancel}>
          {traduire('reglages.coffre.annuler')}
        </button>
      </div>
    </form>
  );
}

/** Password lock: the password, the recovery code and the auto-lock delay. */
export function SectionVerrouillage(props: Props) {
  const { vaultConfigured, recoveryConfigured } = props;
  const [form, setForm] = useState<LockForm | null>(null);
  const titleId = useId();

  const done = (outcome: { vaultConfigured?: boolean; recoveryConfigured?: boolean; code?: string }) => {
    setForm(null);
    if (outcome.vaultConfigured !== undefined) props.onVaultConfigured(outcome.vaultConfigured);
    if (outcome.recoveryConfigured !== undefined) props.onRecoveryConfigured(outcome.recoveryConfigured);
    if (outcome.code !== undefined) props.onNewCode(outcome.code);
  };

  let body;
  if (form !== null) {
    // Keyed by the form so that fields, consent and error start empty each time one opens.
    body = (
      <LockFormView
        key={form}
        form={form}
        recoveryConfigured={recoveryConfigured}
        onDone={done}
        onCancel={() => setForm(null)}
      />
    );
  } else if (!vaultConfigured) {
    body = (
      <>
        <p>{traduire('reglages.coffre.explication')}</p>
        <button type="button" className="bouton bouton-primaire" onClick={() => setForm('enable')}>
          {traduire('reglages.coffre.activer')}
        </button>
      </>
    );
  } else {
    body = (
      <>
        <p className="reglages-vert">{traduire('reglages.coffre.actif')}</p>
        <button type="button" className="bouton" onClick={() => setForm('change')}>
          {traduire('reglages.coffre.changerMdp')}
        </button>
        <div className="reglages-ligne reglages-separee" data-role="code-recuperation">
          {recoveryConfigured ? (
            <>
              <span className="reglages-vert">🔑 {traduire('reglages.coffre.codeConfigure')}</span>
              <button type="button" className="bouton" onClick={() => setForm('recovery-add')}>
                {traduire('reglages.coffre.regenerer')}
              </button>
              <button type="button" className="bouton bouton-danger" onClick={() => setForm('recovery-remove')}>
                {traduire('reglages.coffre.supprimer')}
              </button>
            </>
          ) : (
            <>
              <span className="reglages-ambre">⚠️ {traduire('reglages.coffre.sansCode')}</span>
              <button type="button" className="bouton bouton-primaire" onClick={() => setForm('recovery-add')}>
                {traduire('reglages.coffre.genererCode')}
              </button>
            </>
          )}
        </div>
        <AutoLockRow />
      </>
    );
  }

  return (
    <section className="reglages-boite" aria-labelledby={titleId} data-visite="reglages-verrouillage">
      <h3 id={titleId}>{traduire('reglages.coffre.titre')}</h3>
      {body}
    </section>
  );
}
