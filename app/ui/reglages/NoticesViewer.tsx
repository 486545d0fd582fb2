// The notices file inside the desktop shell, whose single window opens no
// other: the text is shown over the settings instead of in a new window.
import { useEffect, useId, useRef, useState } from 'react';

import { traduire } from '../messages';
import { useTrapFocus } from '../trapFocus';

interface Props {
  url: string;
  onClose: () => void;
}

export function NoticesViewer({ url, onClose }: Props) {
  const [text, setText] = useState<string | null>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useTrapFocus(dialog, onClose);

  useEffect(() => {
    let alive = true;
    fetch(url)
      .then((response) => {
        if (!response.ok) throw new Error(`${url}: ${response.status}`);
        return response.text();
      })
      .then((body) => alive && setText(body))
      .catch((error: unknown) => {
        console.error('Lecture des licences impossible :', error);
        if (alive) onClose();
      });
    return () => {
      alive = false;
    };
  }, [url, onClose]);

  return (
    <div className="voile">
      <div
        ref={dialog}
        className="dialogue reglages-licences"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        data-ecran="licences"
      >
        <h2 id={titleId}>{traduire('apropos.titre')}</h2>
        <pre className="reglages-licences-texte" tabIndex={0}>
          {text ?? traduire('commun.chargement')}
        </pre>
        <button type="button" className="bouton bouton-primaire" data-focus-initial onClick={onClose}>
          {traduire('apercu.fermer')}
        </button>
      </div>
    </div>
  );
}
