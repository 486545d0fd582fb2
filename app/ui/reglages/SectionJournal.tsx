import { useId } from 'react';

import { clearJournal, downloadJournal } from '../../storage/journal';
import { traduire } from '../messages';

interface Props {
  /** Errors kept, repetitions included; above 0, or the section is not shown. */
  count: number;
  onCleared: () => void;
}

export function SectionJournal({ count, onCleared }: Props) {
  const titleId = useId();
  const download = () => {
    downloadJournal().catch((error: unknown) => console.error('Écriture du journal impossible :', error));
  };
  return (
    <section className="reglages-boite" aria-labelledby={titleId} data-role="journal">
      <h3 id={titleId}>{traduire('reglages.journal.titre')}</h3>
      <p>{traduire('reglages.journal.corps', { n: count })}</p>
      <div className="reglages-boutons">
        <button type="button" className="bouton" onClick={download}>
          {traduire('reglages.journal.telecharger')}
        </button>
        <button
          type="button"
          className="bouton bouton-danger"
          onClick={() => {
            clearJournal();
            onCleared();
          }}
        >
          {traduire('reglages.journal.effacer')}
        </button>
      </div>
    </section>
  );
}
