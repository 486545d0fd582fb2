// The frame the help and the guide share: a dimmed backdrop that closes the
// dialog when pressed itself, and a modal box where Escape belongs to the
// focus trap (it closes this dialog and nothing behind it).
import type { MouseEvent, ReactNode, RefObject } from 'react';

interface DialogueAideProps {
  dialogue: RefObject<HTMLDivElement | null>;
  className: string;
  ecran: string;
  titreId: string;
  onFermer: () => void;
  children: ReactNode;
}

export function DialogueAide({ dialogue, className, ecran, titreId, onFermer, children }: DialogueAideProps) {
  const surVoile = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onFermer();
  };
  return (
    <div className="voile" onClick={surVoile}>
      <div
        ref={dialogue}
        className={`dialogue ${className}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titreId}
        data-ecran={ecran}
        onKeyDown={(event) => {
          if (event.key === 'Escape') event.preventDefault();
        }}
      >
        {children}
      </div>
    </div>
  );
}
