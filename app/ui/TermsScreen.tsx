import { useId, useRef, useState } from 'react';

import { traduire } from './messages';
import { useTrapFocus } from './trapFocus';

interface Props {
  onAccepter: () => void;
  /** Address of the full published terms; no link when empty. */
  lienConditions: string;
}

/** The articles of the terms in force, in their numbered order. */
const ARTICLES = [
  'objet',
  'pratique',
  'medical',
  'donnees',
  'coffre',
  'responsabilite',
  'propriete',
  'assistance',
  'evolution',
  'droit',
] as const;

function Summary({ onLire, lienConditions }: { onLire: () => void; lienConditions: string }) {
  return (
    <>
      <p>{traduire('cgv.intro')}</p>
      <ul>
        <li>{traduire('cgv.point.pratique')}</li>
        <li>{traduire('cgv.point.medical')}</li>
        <li>{traduire('cgv.point.donnees')}</li>
      </ul>
      <p>
        <button type="button" className="cgv-lien" onClick={onLire}>
          {traduire('cgv.lire')}
        </button>
        {lienConditions && (
          <>
            {' · '}
            <a href={lienConditions} target="_blank" rel="noopener noreferrer">
              {traduire('cgv.enLigne')}
            </a>
          </>
        )}
      </p>
    </>
  );
}

function FullText({ onRetour }: { onRetour: () => void }) {
  return (
    <>
      {ARTICLES.map((article, index) => (
        <section key={article}>
          <h2>{`${index + 1}. ${traduire(`cgv.art.${article}.titre`)}`}</h2>
          <p>{traduire(`cgv.art.${article}.texte`)}</p>
        </section>
      ))}
      <button type="button" className="bouton" onClick={onRetour}>
        {traduire('cgv.retour')}
      </button>
    </>
  );
}

/** Full-window terms of use, shown until the version in force is accepted. */
export function TermsScreen({ onAccepter, lienConditions }: Props) {
  const [accepte, setAccepte] = useState(false);
  const [texteComplet, setTexteComplet] = useState(false);
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useTrapFocus(dialog);

  return (
    <div className="cgv-fond">
      <div className="cgv" role="dialog" aria-modal="true" aria-labelledby={titleId} ref={dialog} data-ecran="cgv">
        <header>
          <div className="cgv-marque">{traduire('marque.nom')}</div>
          <h1 id={titleId}>{traduire('cgv.titre')}</h1>
          <p className="cgv-sous-titre">{traduire('cgv.sousTitre', { date: traduire('cgv.date') })}</p>
        </header>
        <div className="cgv-corps">
          {texteComplet ? (
            <FullText onRetour={() => setTexteComplet(false)} />
          ) : (
            <Summary onLire={() => setTexteComplet(true)} lienConditions={lienConditions} />
          )}
        </div>
        <footer>
          <label className="cgv-case">
            <input type="checkbox" checked={accepte} onChange={(e) => setAccepte(e.target.checked)} />
            <span>{traduire('cgv.case')}</span>
          </label>
          <button type="button" className="bouton bouton-primaire" disabled={!accepte} onClick={onAccepter}>
            {traduire('cgv.bouton')}
          </button>
          <p className="cgv-refus">{traduire('cgv.refus')}</p>
        </footer>
      </div>
    </div>
  );
}
