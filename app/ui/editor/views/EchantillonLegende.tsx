// One entry of the symbol legend: its drawn sample and its label, as the help
// and the printed page both list them.
import type { EntreeLegende } from '../../../engine';
import { ElementsSvg } from './ElementsSvg';

const HAUTEUR_ECHANTILLON = 26;

export function EchantillonLegende({ entree }: { entree: EntreeLegende }) {
  return (
    <li data-cle={entree.cle}>
      <svg
        width={entree.w}
        height={HAUTEUR_ECHANTILLON}
        viewBox={`0 0 ${entree.w} ${HAUTEUR_ECHANTILLON}`}
        aria-hidden="true"
      >
        <ElementsSvg elements={entree.dessin} />
      </svg>
      <span>{entree.libelle}</span>
    </li>
  );
}
