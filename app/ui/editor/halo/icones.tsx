// The small drawings of the quick-add toolbar, in the colour of the text
// around them (stroke `currentColor`).
import type { ReactNode } from 'react';

function Icone({ children, taille = 16 }: { children: ReactNode; taille?: number }) {
  return (
    <svg
      className="halo-icone"
      width={taille}
      height={taille}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export function IconeCrayon() {
  return (
    <Icone>
      <path d="M16.5 3.5a2.1 2.1 0 0 1 3 3L8 18l-4 1 1-4z" />
      <path d="M14.5 5.5l3 3" />
    </Icone>
  );
}

export function IconeCadenas({ ferme }: { ferme: boolean }) {
  return (
    <Icone>
      <rect x={5} y={11} width={14} height={10} rx={2} />
      {ferme ? <path d="M8 11V7.5a4 4 0 0 1 8 0V11" /> : <path d="M8 11V7.5a4 4 0 0 1 7.7-1.5" />}
    </Icone>
  );
}

export function IconeCalques() {
  return (
    <Icone>
      <path d="M12 3l9 5-9 5-9-5z" />
      <path d="M3 13l9 5 9-5" />
    </Icone>
  );
}

export function IconeListe() {
  return (
    <Icone taille={14}>
      <path d="M9 6h11M9 12h11M9 18h11" />
      <path d="M4 6h.01M4 12h.01M4 18h.01" strokeWidth={3} />
    </Icone>
  );
}

export function IconeCorbeille() {
  return (
    <Icone>
      <path d="M4 7h16" />
      <path d="M9 7V4h6v3" />
      <path d="M6 7l1 13h10l1-13" />
      <path d="M10 11v6M14 11v6" />
    </Icone>
  );
}

export function IconeLien() {
  return (
    <Icone taille={14}>
      <path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1" />
      <path d="M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1" />
    </Icone>
  );
}

/** The neuter sign (a circle on a short stem): the gender button's mark for a non-binary person. */
export function IconeNeutre() {
  return (
    <Icone taille={15}>
      <circle cx={12} cy={9} r={5} />
      <path d="M12 14v8" />
    </Icone>
  );
}
