// Whether the page runs inside the native desktop shell.

/** Name under which the shell exposes its bridge object in the page. */
export const BRIDGE_NAME = '__ziridarivoNatif';

/** The shell serves the front end from this URL scheme. */
export const SHELL_SCHEME = 'ziridarivo:';

export function isDesktopShell(): boolean {
  if (typeof window === 'undefined') return false;
  const bridge = (window as unknown as Record<string, unknown>)[BRIDGE_NAME];
  return (typeof bridge === 'object' && bridge !== null) || window.location.protocol === SHELL_SCHEME;
}
