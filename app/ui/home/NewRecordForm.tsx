import { useId, useState, type FormEvent } from 'react';

import { recordJournalEntry } from '../../storage/journal';
import { createRecord } from '../../storage/recordStore';
import { traduire } from '../messages';
import { isUnknownDateFormat } from './records';

interface Props {
  onCreated: (id: string) => void;
  onCancel: () => void;
}

/** The form of a new record; closing it (unmounting) empties it. */
export function NewRecordForm({ onCreated, onCancel }: Props) {
  const [firstName, setFirstName] = useState('');
  const [lastName, setLastName] = useState('');
  const [birthDate, setBirthDate] = useState('');
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState('');
  const ids = { first: useId(), last: useId(), birth: useId(), warning: useId() };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (creating) return;
    setCreating(true);
    setError('');
    try {
      const record = await createRecord({ firstName, lastName, birthDate });
      onCreated(record.id);
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : String(failure);
      recordJournalEntry({ type: 'erreur', message: `creation-dossier: ${message}` });
      setError(traduire('accueil.form.echec'));
      setCreating(false);
    }
  };

  const unknownDate = isUnknownDateFormat(birthDate);
  return (
    <form className="accueil-formulaire" data-visite="accueil-formulaire" onSubmit={(event) => void submit(event)}>
      <div className="accueil-champs">
        <div>
          <label htmlFor={ids.first}>{traduire('accueil.form.prenom')}</label>
          <input
            id={ids.first}
            className="champ"
            autoFocus
            autoComplete="off"
            value={firstName}
            onChange={(event) => setFirstName(event.target.value)}
          />
        </div>
        <div>
          <label htmlFor={ids.last}>{traduire('accueil.form.nom')}</label>
          <input
            id={ids.last}
            className="champ"
            autoComplete="off"
            value={lastName}
            onChange={(event) => setLastName(event.target.value)}
          />
        </div>
        <div>
          <label htmlFor={ids.birth}>{traduire('accueil.form.naissance')}</label>
          <input
            id={ids.birth}
            className="champ"
            autoComplete="off"
            placeholder={traduire('dates.exemple.naissance')}
            aria-describedby={unknownDate ? ids.warning : undefined}
            value={birthDate}
            onChange={(event) => setBirthDate(event.target.value)}
          />
          {unknownDate && (
            <p id={ids.warning} className="note-date">
              {traduire('dates.formatInconnu')}
            </p>
          )}
        </div>
      </div>
      {error !== '' && (
        <p className="ligne-erreur" role="alert">
          {error}
        </p>
      )}
      <div className="accueil-formulaire-actions">
        <button type="submit" className="bouton bouton-creer" disabled={creating}>
          {traduire('accueil.form.creer')}
        </button>
        <button type="button" className="bouton" onClick={onCancel}>
          {traduire('accueil.form.annuler')}
        </button>
      </div>
    </form>
  );
}
