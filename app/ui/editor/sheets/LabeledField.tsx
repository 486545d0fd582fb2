// One field of a sheet or form: its label tied to a text field or to a list,
// and whatever explains it underneath (help, notes, warnings).
import type { HTMLAttributes, ReactNode, Ref } from 'react';

import { LONGUEUR } from './lecture';

export interface OptionChamp {
  value: string;
  label: string;
  disabled?: boolean;
}

/** Options shown together under a heading of the list. */
export interface GroupeOptions {
  groupe: string;
  options: readonly OptionChamp[];
}

interface Commun {
  id: string;
  label: ReactNode;
  value: string;
  onChange: (value: string) => void;
  /** Spoken name, when it differs from the visible label. */
  ariaLabel?: string;
  autoFocus?: boolean;
  /** Shown under the field. */
  children?: ReactNode;
}

interface Texte extends Commun {
  options?: undefined;
  maxLength?: number;
  placeholder?: string;
  inputMode?: HTMLAttributes<HTMLInputElement>['inputMode'];
  required?: boolean;
  readOnly?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}

interface Liste extends Commun {
  options: readonly (OptionChamp | GroupeOptions)[];
}

export type LabeledFieldProps = Texte | Liste;

function Options({ options }: { options: readonly OptionChamp[] }) {
  return options.map((option) => (
    <option key={option.value} value={option.value} disabled={option.disabled}>
      {option.label}
    </option>
  ));
}

export function LabeledField(props: LabeledFieldProps) {
  const { id, label, value, ariaLabel, autoFocus, children } = props;
  const changer = (event: { target: { value: string } }) => props.onChange(event.target.value);
  return (
    <div className="fiche-champ">
      <label htmlFor={id}>{label}</label>
      {props.options ? (
        <select id={id} className="champ" autoFocus={autoFocus} aria-label={ariaLabel} value={value} onChange={changer}>
          {props.options.map((entree) =>
            'groupe' in entree ? (
              <optgroup key={entree.groupe} label={entree.groupe}>
                <Options options={entree.options} />
              </optgroup>
            ) : (
              <Options key={entree.value} options={[entree]} />
            ),
          )}
        </select>
      ) : (
        <input
          ref={props.inputRef}
          id={id}
          className="champ"
          autoComplete="off"
          autoFocus={autoFocus}
          required={props.required}
          readOnly={props.readOnly}
          maxLength={props.readOnly ? undefined : (props.maxLength ?? LONGUEUR.court)}
          inputMode={props.inputMode}
          placeholder={props.placeholder}
          aria-label={ariaLabel}
          value={value}
          onChange={changer}
        />
      )}
      {children}
    </div>
  );
}
