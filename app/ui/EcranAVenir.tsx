import { traduire } from './messages';

/** Marks the place of a screen that a later version brings. */
export function EcranAVenir({ ecran }: { ecran: 'coffre' | 'verrou' | 'accueil' | 'editeur' }) {
  return (
    <main className="ecran-a-venir" data-ecran={`a-venir-${ecran}`}>
      <h1>{traduire('app.aVenir.titre')}</h1>
      <p>{traduire('app.aVenir.corps', { ecran: traduire(`app.aVenir.ecran.${ecran}`) })}</p>
    </main>
  );
}
