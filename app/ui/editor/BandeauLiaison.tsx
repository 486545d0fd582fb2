// The banner of linking mode, at the bottom of the canvas: what to do next,
// or why the person just chosen cannot be linked.
import { traduire } from '../messages';
import { renderEmphasis } from '../renderEmphasis';
import type { DemandeLien } from './operations';

interface Props {
  demande: DemandeLien;
  message: string | null;
  onAnnuler: () => void;
}

export function BandeauLiaison({ demande, message, onAnnuler }: Props) {
  return (
    <div className={message === null ? 'bandeau-liaison' : 'bandeau-liaison avertissement'} role="status">
      <span className="bandeau-liaison-texte">
        {message ?? renderEmphasis(traduire('app.relier', { nom: demande.label }))}
      </span>
      <button type="button" className="bandeau-liaison-annuler" onClick={onAnnuler}>
        {traduire('app.relierAnnuler')}
      </button>
    </div>
  );
}
