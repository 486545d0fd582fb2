import { useId } from 'react';

import { traduire } from '../messages';
import { renderEmphasis } from '../renderEmphasis';

const REFERENCES = ['ref1', 'ref2'] as const;

export function NotationReferences() {
  const titleId = useId();
  return (
    <section className="accueil-notation" aria-labelledby={titleId}>
      <h2 id={titleId}>{traduire('accueil.notation.titre')}</h2>
      <p>{traduire('accueil.notation.intro')}</p>
      <ul>
        {REFERENCES.map((reference) => (
          <li key={reference}>
            <cite>{renderEmphasis(traduire(`accueil.notation.${reference}.citation`))}</cite>
            <span className="notation-portee">{traduire(`accueil.notation.${reference}.portee`)}</span>
          </li>
        ))}
      </ul>
      <p>{renderEmphasis(traduire('accueil.notation.ajouts'))}</p>
    </section>
  );
}
