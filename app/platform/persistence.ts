/**
 * Asks that the local data not be evicted. Answers the platform's reply, or
 * undefined when the platform offers no such request (the desktop web view) or
 * the request failed; a failure is also handed to `onFailure` so that the caller
 * can keep its message.
 */
export async function requestPersistentStorage(onFailure?: (error: unknown) => void): Promise<boolean | undefined> {
  try {
    const manager = typeof navigator === 'undefined' ? undefined : navigator.storage;
    if (!manager || typeof manager.persist !== 'function') return undefined;
    return await manager.persist();
  } catch (error) {
    try {
      onFailure?.(error);
    } catch {
      // The answer stays undefined whatever the caller's handler does.
    }
    return undefined;
  }
}
