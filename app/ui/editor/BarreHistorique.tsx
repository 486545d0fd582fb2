// Undo and redo, floating at the top left of the canvas.
import { traduire } from '../messages';

interface Props {
  canUndo: boolean;
  canRedo: boolean;
  onAnnuler: () => void;
  onRetablir: () => void;
}

function Fleche({ sens }: { sens: 'arriere' | 'avant' }) {
  // A hooked arrow, mirrored for redo.
  return (
    <svg
      width={18}
      height={18}
      viewBox="0 0 24 24"
      aria-hidden="true"
      style={sens === 'avant' ? { transform: 'scaleX(-1)' } : undefined}
    >
      <path d="M9 14 4 9l5-5" fill="none" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" />
      <path
        d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11"
        fill="none"
        strokeWidth={2}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

export function BarreHistorique({ canUndo, canRedo, onAnnuler, onRetablir }: Props) {
  return (
    <div className="barre-historique" role="toolbar" aria-label={traduire('historique.aria')}>
      <button
        type="button"
        title={traduire('historique.annuler.titre')}
        aria-label={traduire('historique.annuler.aria')}
        disabled={!canUndo}
        onClick={onAnnuler}
      >
        <Fleche sens="arriere" />
      </button>
      <button
        type="button"
        title={traduire('historique.retablir.titre')}
        aria-label={traduire('historique.retablir.aria')}
        disabled={!canRedo}
        onClick={onRetablir}
      >
        <Fleche sens="avant" />
      </button>
    </div>
  );
}
