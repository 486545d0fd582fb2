import { Component, type ErrorInfo, type ReactNode } from 'react';

import { messageDialog } from '../platform/shell';
import { downloadJournal, recordJournalEntry } from '../storage/journal';
import { traduire } from './messages';

interface Props {
  children: ReactNode;
  /** Run by the error screen's back button after the error is cleared. */
  onReset?: () => void;
}

interface State {
  error: Error | null;
}

function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}

/** Replaces a view that failed to draw by the error screen. */
export class RenderErrorBoundary extends Component<Props, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: asError(error) };
  }

  override componentDidCatch(thrown: unknown, info: ErrorInfo): void {
    const error = asError(thrown);
    console.error('Erreur de rendu :', error);
    const chain = info.componentStack ? `\n${info.componentStack}` : '';
    recordJournalEntry({ type: 'rendu', message: error.message, pile: `${error.stack ?? ''}${chain}` });
  }

  private readonly saveJournal = () => {
    // The system's own message says why the file could not be written.
    downloadJournal().catch((failure: unknown) => {
      console.error('Journal non enregistré :', failure);
      void messageDialog(asError(failure).message);
    });
  };

  private readonly reset = () => {
    this.setState({ error: null });
    this.props.onReset?.();
  };

  override render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <main className="ecran-erreur" role="alert" data-ecran="erreur">
        <h1>{traduire('erreur.titre')}</h1>
        <p>{traduire('erreur.corps')}</p>
        <code>{error.message}</code>
        <div className="ecran-erreur-actions">
          <button type="button" className="bouton bouton-primaire" onClick={this.reset}>
            {traduire('erreur.retour')}
          </button>
          <button type="button" className="bouton" onClick={this.saveJournal}>
            {traduire('erreur.journal')}
          </button>
        </div>
      </main>
    );
  }
}
