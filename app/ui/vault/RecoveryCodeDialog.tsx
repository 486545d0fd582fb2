import { useEffect, useId, useRef, useState } from 'react';

import { printPage } from '../../platform/shell';
import { recordJournalEntry } from '../../storage/journal';
import { traduire } from '../messages';
import { useTrapFocus } from '../trapFocus';
import { EmergencySheet } from './EmergencySheet';

const COPIED_FEEDBACK_MS = 2000;

interface Props {
  code: string;
  onClose: () => void;
}

function selectAll(element: HTMLElement): void {
  const selection = window.getSelection();
  if (!selection) return;
  const range = document.createRange();
  range.selectNodeContents(element);
  selection.removeAllRanges();
  selection.addRange(range);
}

/** Shows a new recovery code, once. */
export function RecoveryCodeDialog({ code, onClose }: Props) {
  const [copied, setCopied] = useState(false);
  const [copyFailed, setCopyFailed] = useState(false);
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useTrapFocus(dialog, onClose);

  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), COPIED_FEEDBACK_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
    const pending = typeof clipboard?.writeText === 'function' ? clipboard.writeText(code) : undefined;
    if (!pending || typeof pending.then !== 'function') {
      setCopyFailed(true);
      return;
    }
    try {
      await pending;
      setCopyFailed(false);
      setCopied(true);
    } catch (error) {
      setCopyFailed(true);
      // The message is the platform's; the code itself is never journaled.
      const message = error instanceof Error ? error.message : String(error);
      recordJournalEntry({ type: 'erreur', message: `copie-code: ${message}` });
    }
  };

  const print = () => {
    printPage().catch((error: unknown) => console.error('Impression de la fiche de secours impossible :', error));
  };

  return (
    <div className="voile">
      <div
        className="dialogue dialogue-code"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        ref={dialog}
        data-ecran="code-recuperation"
      >
        <h2 id={titleId}>{`🔑 ${traduire('code.titre')}`}</h2>
        <p>{traduire('code.intro')}</p>
        <div
          className="code-boite"
          role="textbox"
          aria-readonly="true"
          aria-label={traduire('code.aria', { code })}
          tabIndex={0}
          onClick={(event) => selectAll(event.currentTarget)}
        >
          {code}
        </div>
        {copyFailed && (
          <p className="code-copie-echouee" role="alert">
            {traduire('code.copieEchouee')}
          </p>
        )}
        <div className="dialogue-actions">
          <button type="button" className="bouton" onClick={() => void copy()}>
            {traduire(copied ? 'code.copie' : 'code.copier')}
          </button>
          <button type="button" className="bouton bouton-primaire" onClick={onClose}>
            {traduire('code.note')}
          </button>
        </div>
        <button type="button" className="bouton bouton-large" onClick={print}>
          {traduire('fiche.imprimer')}
        </button>
        <p className="code-avertissement">{`⚠️ ${traduire('code.avertissement')}`}</p>
      </div>
      <EmergencySheet code={code} />
    </div>
  );
}
