import { traduire } from '../../messages';
import { ApproxDateInput } from './ApproxDateInput';
import { LONGUEUR, vocabulaireNotation } from './lecture';

interface Evenement {
  date?: string;
  description?: string;
  type?: string;
}

interface Props {
  events: readonly Evenement[];
  /** Person events carry a category; relationship events do not. */
  avecType: boolean;
  onUpdate: (index: number, field: 'date' | 'description' | 'type', value: string) => void;
  onDelete: (index: number) => void;
  onAdd: () => void;
}

function texte(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** One card per dated event, in stored order, then the button that adds one. */
export function TimelineCards({ events, avecType, onUpdate, onDelete, onAdd }: Props) {
  const categories = vocabulaireNotation().evenements;
  return (
    <div className="fiche-chrono">
      {events.map((event, index) => {
        const n = index + 1;
        const type = categories.some((c) => c.cle === event.type) ? event.type! : 'autre';
        return (
          <div key={index} className="fiche-chrono-carte">
            <div className="fiche-chrono-ligne">
              <ApproxDateInput
                value={texte(event.date)}
                onChange={(value) => onUpdate(index, 'date', value)}
                ariaLabel={traduire('fiche.chrono.date', { n })}
                exemple="dates.exemple.evenement"
              />
              <button
                type="button"
                className="fiche-chrono-supprimer"
                aria-label={traduire('fiche.chrono.supprimer', { n })}
                title={traduire('fiche.chrono.supprimer', { n })}
                onClick={() => onDelete(index)}
              >
                ×
              </button>
            </div>
            {avecType && (
              <select
                className="champ"
                aria-label={traduire('fiche.chrono.type', { n })}
                value={type}
                onChange={(e) => onUpdate(index, 'type', e.target.value)}
              >
                {categories.map((c) => (
                  <option key={c.cle} value={c.cle}>
                    {`${traduire(c.lettre)} — ${traduire(c.libelle)}`}
                  </option>
                ))}
              </select>
            )}
            <input
              className="champ"
              autoComplete="off"
              maxLength={LONGUEUR.note}
              aria-label={traduire('fiche.chrono.description', { n })}
              placeholder={traduire('fiche.chrono.descriptionChamp')}
              value={texte(event.description)}
              onChange={(e) => onUpdate(index, 'description', e.target.value)}
            />
          </div>
        );
      })}
      <button type="button" className="bouton fiche-chrono-ajouter" onClick={() => onAdd()}>
        {traduire('fiche.chrono.ajouter')}
      </button>
    </div>
  );
}
