// The side panel of the household chosen on the canvas: its name, its
// members and the way to take them out of it. It changes nothing itself:
// every field and button calls the editor, which closes the panel once the
// household has no member left.
import { useRef } from 'react';

import type { VuePersonne } from '../../../engine';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import { premierArretCanevas } from '../focusCanevas';
import { useFocusVolet } from '../sheets/focusVolet';
import './foyer.css';

export interface HouseholdPanelProps {
  /** The selected household, as stored. */
  label: string;
  /** Its persons, with their stored names. */
  members: readonly VuePersonne[];
  /** One call per keystroke. */
  onRename: (newLabel: string) => void;
  onRemoveMember: (personId: string) => void;
  onDissolve: () => void;
  onClose: () => void;
}

function nomMembre(personne: VuePersonne): string {
  const { firstName = '', lastName = '' } = personne.data.metadata.identity;
  return `${firstName} ${lastName}`.trim() || traduire('notation.sansNom');
}

export function HouseholdPanel({ label, members, onRename, onRemoveMember, onDissolve, onClose }: HouseholdPanelProps) {
  useLanguage();
  const volet = useRef<HTMLElement>(null);
  useFocusVolet(volet, premierArretCanevas);
  return (
    <aside ref={volet} className="fiche volet-foyer" role="complementary" aria-label={traduire('foyer.aria')}>
      <header className="fiche-entete">
        <h2>{traduire('foyer.titre')}</h2>
        <button type="button" className="bouton" onClick={() => onClose()}>
          {traduire('foyer.fermer')}
        </button>
      </header>
      <p className="volet-foyer-compte">{traduire('foyer.compte', { n: members.length })}</p>
      <div className="fiche-champ">
        <label htmlFor="hh-name">{traduire('foyer.nom')}</label>
        <input
          id="hh-name"
          type="text"
          className="champ"
          value={label}
          autoComplete="off"
          onChange={(event) => onRename(event.target.value)}
        />
        <p className="fiche-aide">{traduire('foyer.renommerAide')}</p>
      </div>
      <section className="fiche-bloc">
        <h3>{traduire('foyer.membres')}</h3>
        <ul className="volet-foyer-membres">
          {members.map((personne) => {
            const nom = nomMembre(personne);
            return (
              <li key={personne.id} className="volet-foyer-membre" data-personne={personne.id}>
                <span className="volet-foyer-nom">{nom}</span>
                <button
                  type="button"
                  className="bouton volet-foyer-retirer"
                  aria-label={traduire('foyer.retirerAria', { nom })}
                  title={traduire('foyer.retirerTitre')}
                  onClick={() => onRemoveMember(personne.id)}
                >
                  {traduire('foyer.retirer')}
                </button>
              </li>
            );
          })}
        </ul>
      </section>
      <button type="button" className="bouton volet-foyer-dissoudre" onClick={() => onDissolve()}>
        {traduire('foyer.dissoudre')}
      </button>
      <p className="fiche-aide">{traduire('foyer.dissoudreAide')}</p>
    </aside>
  );
}
