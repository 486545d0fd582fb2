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
