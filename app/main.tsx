// Start-up, run once when the page script is evaluated.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { requestPersistentStorage } from './platform/persistence';
import { registerOfflineApp, unregisterAllServiceWorkers } from './platform/serviceWorkers';
import { finishBeforeClose, isDesktopShell } from './platform/shell';
import { installErrorCapture, recordJournalEntry } from './storage/journal';
import { AppRoot } from './ui/AppRoot';
import { terminerLesEcritures } from './ui/editor/enregistrement';
import { startMessages } from './ui/messages';
import { RenderErrorBoundary } from './ui/RenderErrorBoundary';
import './ui/styles.css';

function showEngineFailure(root: HTMLElement, error: unknown): void {
  // The catalogue lives in the engine, so this one text cannot be translated.
  const message = error instanceof Error ? error.message : String(error);
  recordJournalEntry({ type: 'erreur', message: `chargement-moteur: ${message}` });
  root.textContent = "Le moteur de l'application n'a pas pu être chargé. / The application engine could not be loaded.";
}

async function start(): Promise<void> {
  installErrorCapture();
  void requestPersistentStorage();
  if (isDesktopShell()) void unregisterAllServiceWorkers();
  else void registerOfflineApp();
  // Closing the window must not lose a change whose write has not started yet.
  finishBeforeClose(terminerLesEcritures);

  const root = document.getElementById('root')!;
  try {
    await startMessages();
  } catch (error) {
    showEngineFailure(root, error);
    return;
  }
  createRoot(root).render(
    <StrictMode>
      <RenderErrorBoundary>
        <AppRoot />
      </RenderErrorBoundary>
    </StrictMode>,
  );
}

void start();
