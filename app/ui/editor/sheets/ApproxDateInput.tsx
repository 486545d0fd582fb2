import { useId } from 'react';

import { isUnknownDateFormat } from '../../home/records';
import { traduire } from '../../messages';
import { LONGUEUR } from './lecture';

interface Props {
  value: string;
  onChange: (text: string) => void;
  /** Visible label; without it the field is named by `aria-label` only. */
  label?: string;
  ariaLabel?: string;
  /** Catalogue key of the example shown as placeholder. */
  exemple?: string;
  id?: string;
  autoFocus?: boolean;
}

/**
 * A date as the clinician knows it ("vers 1980", "12/05/1980"). A text the
 * date reader does not recognise is flagged under the field but stored as typed.
 */
export function ApproxDateInput({
  value,
  onChange,
  label,
  ariaLabel,
  exemple = 'dates.exemple.naissance',
  id,
  autoFocus,
}: Props) {
  const propre = useId();
  const champ = id ?? propre;
  const avertissement = `${champ}-format`;
  const inconnu = isUnknownDateFormat(value);
  return (
    <div className="fiche-champ">
      {label !== undefined && <label htmlFor={champ}>{label}</label>}
      <input
        id={champ}
        className="champ"
        autoComplete="off"
        autoFocus={autoFocus}
        maxLength={LONGUEUR.date}
        placeholder={traduire(exemple)}
        aria-label={ariaLabel}
        aria-describedby={inconnu ? avertissement : undefined}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
      {inconnu && (
        <p id={avertissement} className="note-date">
          {traduire('dates.formatInconnu')}
        </p>
      )}
    </div>
  );
}
