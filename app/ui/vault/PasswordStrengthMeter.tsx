import { traduire } from '../messages';
import { scorePassword } from './passwordStrength';

const COLOURS = ['#dc2626', '#dc2626', '#f59e0b', '#65a30d', '#16a34a'] as const;

export function PasswordStrengthMeter({ password }: { password: string }) {
  if (password === '') return null;
  const { score, label, percent } = scorePassword(password);
  const colour = COLOURS[score];
  return (
    <div className="robustesse">
      <div className="robustesse-piste" aria-hidden="true">
        <div className="robustesse-barre" style={{ width: `${percent}%`, background: colour }} />
      </div>
      <div className="robustesse-texte" style={{ color: colour }} aria-live="polite">
        {traduire('mdp.robustesse', { niveau: traduire(label) })}
      </div>
    </div>
  );
}
