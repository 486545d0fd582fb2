// The duplicate dialog: the identity of the new record, proposed from the
// open one. The copy holds the whole genogram shown; the open record is not
// touched.
import { useCallback, useId, useRef, useState, type FormEvent } from 'react';

import { moteur } from '../../../engine';
import { traduire } from '../../messages';
import { useTrapFocus } from '../../trapFocus';

export interface IdentiteCopie {
  firstName: string;
  lastName: string;
  birthDate: string;
}

interface Props {
  /** The fields as proposed when the dialog opens. */
  initiale: IdentiteCopie;
  /** Creates the copy and opens it; a rejection leaves the dialog open for another try. */
  onCreer: (identite: IdentiteCopie) => Promise<void>;
  onClose: () => void;
}

/** A birth date the approximate date reader does not know; an empty field is fine. */
function dateInconnue(texte: string): boolean {
  if (texte.trim() === '') return false;
  try {
    return moteur.parseApproxDate(texte) === null;
  } catch {
    return true;
  }
}

export function DuplicateDialog({ initiale, onCreer, onClose }: Props) {
  const [identite, setIdentite] = useState(initiale);
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);
  const boite = useRef<HTMLFormElement>(null);
  const ids = { titre: useId(), prenom: useId(), nom: useId(), naissance: useId(), note: useId() };
  const fermer = useCallback(() => onClose(), [onClose]);
  useTrapFocus(boite, fermer);

  const soumettre = async (event: FormEvent) => {
    event.preventDefault();
    // The state is a render late: a second press in the same moment must not create a second copy.
    if (enCours.current) return;
    enCours.current = true;
    setOccupe(true);
    try {
      await onCreer(identite);
    } catch (erreur) {
      enCours.current = false;
      setOccupe(false);
      // Left to the global capture, which keeps it in the error journal.
      void Promise.reject(erreur);
    }
  };

  const champ = (cle: keyof IdentiteCopie) => ({
    className: 'champ',
    autoComplete: 'off',
    value: identite[cle],
    onChange: (event: { target: { value: string } }) => setIdentite({ ...identite, [cle]: event.target.value }),
  });
  const inconnue = dateInconnue(identite.birthDate);

  return (
    <div className="voile">
      <form
        ref={boite}
        className="dialogue dialogue-duplication"
        role="dialog"
        aria-modal="true"
        aria-labelledby={ids.titre}
        data-ecran="duplication"
        onSubmit={(event) => void soumettre(event)}
      >
        <h2 id={ids.titre}>{traduire('dossier.dupliquer.titre')}</h2>
        <p>{traduire('dossier.dupliquer.intro')}</p>
        <div className="duplication-noms">
          <div>
            <label htmlFor={ids.prenom}>{traduire('dossier.dupliquer.prenom')}</label>
            <input id={ids.prenom} autoFocus data-focus-initial {...champ('firstName')} />
          </div>
          <div>
            <label htmlFor={ids.nom}>{traduire('dossier.dupliquer.nom')}</label>
            <input id={ids.nom} {...champ('lastName')} />
          </div>
        </div>
        <label htmlFor={ids.naissance}>{traduire('dossier.dupliquer.naissance')}</label>
        <input
          id={ids.naissance}
          placeholder={traduire('dates.exemple.naissance')}
          aria-describedby={inconnue ? ids.note : undefined}
          {...champ('birthDate')}
        />
        {inconnue && (
          <p id={ids.note} className="note-date">
            {traduire('dossier.dupliquer.formatDate')}
          </p>
        )}
        <div className="dialogue-actions">
          <button type="button" className="bouton" onClick={fermer}>
            {traduire('dossier.dupliquer.annuler')}
          </button>
          <button
            type="submit"
            className={`bouton bouton-primaire${occupe ? ' bouton-occupe' : ''}`}
            aria-busy={occupe}
          >
            {traduire('dossier.dupliquer.bouton')}
          </button>
        </div>
      </form>
    </div>
  );
}
