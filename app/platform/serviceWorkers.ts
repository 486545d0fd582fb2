/// <reference types="vite-plugin-pwa/client" />
/** Removes every service worker of this origin; resolves even when that fails. */
export async function unregisterAllServiceWorkers(): Promise<void> {
  try {
    const container = typeof navigator === 'undefined' ? undefined : navigator.serviceWorker;
    if (!container) return;
    const registrations = await container.getRegistrations();
    await Promise.allSettled(registrations.map((registration) => registration.unregister()));
  } catch {
    // Nothing to remove, or the platform refused: the page works either way.
  }
}

/**
 * Registers the offline web application's worker (`/sw.js`, scope `/`). Its
 * module is loaded only here, so the desktop shell never fetches it. A
 * failure leaves the application working online only, so it is ignored.
 */
export async function registerOfflineApp(): Promise<void> {
  try {
    if (typeof navigator === 'undefined' || !navigator.serviceWorker) return;
    const { registerSW } = await import('virtual:pwa-register');
    registerSW();
  } catch {
    // No offline copy this time; the next start tries again.
  }
}
