import { useId } from 'react';

import { LANGUES_OFFERTES, setLanguage, traduire } from '../messages';
import { useLanguage } from '../useLanguage';

export function SectionLangue() {
  const langue = useLanguage();
  const titleId = useId();
  return (
    <section className="reglages-boite" aria-labelledby={titleId}>
      <h3 id={titleId}>{traduire('reglages.langue.titre')}</h3>
      <p>{traduire('reglages.langue.aide')}</p>
      <select
        className="champ reglages-choix"
        aria-label={traduire('reglages.langue.choixAria')}
        value={langue}
        onChange={(event) => setLanguage(event.target.value)}
      >
        {LANGUES_OFFERTES.map(({ cle, nom }) => (
          <option key={cle} value={cle}>
            {nom}
          </option>
        ))}
      </select>
    </section>
  );
}
