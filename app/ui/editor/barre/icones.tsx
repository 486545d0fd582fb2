// The top bar's and the actions menu's line icons: 16 px, drawn with the
// text colour so that a disabled or emphasised control tints them too.
import type { ReactNode } from 'react';

function Icone({ children }: { children: ReactNode }) {
  return (
    <svg
      className="icone-ligne"
      width="16"
      height="16"
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.4"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export const icones = {
  points: (
    <svg width="16" height="16" viewBox="0 0 16 16" fill="currentColor" aria-hidden="true" focusable="false">
      <circle cx="3" cy="8" r="1.5" />
      <circle cx="8" cy="8" r="1.5" />
      <circle cx="13" cy="8" r="1.5" />
    </svg>
  ),
  reorganiser: (
    <Icone>
      <rect x="6" y="1.5" width="4" height="3.5" rx="0.8" />
      <rect x="1.5" y="11" width="4" height="3.5" rx="0.8" />
      <rect x="10.5" y="11" width="4" height="3.5" rx="0.8" />
      <path d="M8 5v3M3.5 11V8h9v3" />
    </Icone>
  ),
  demiFratries: (
    <Icone>
      <circle cx="3.5" cy="12" r="2" />
      <circle cx="12.5" cy="12" r="2" />
      <path d="M3.5 10V5.5h9V10M8 5.5V2" />
    </Icone>
  ),
  evenementsVisibles: (
    <Icone>
      <path d="M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z" />
      <circle cx="8" cy="8" r="2" />
    </Icone>
  ),
  evenementsMasques: (
    <Icone>
      <path d="M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z" />
      <path d="M2.5 13.5l11-11" />
    </Icone>
  ),
  aucun: (
    <Icone>
      <circle cx="8" cy="5.5" r="2.5" />
      <path d="M3 14c.6-2.8 2.6-4.2 5-4.2s4.4 1.4 5 4.2" />
    </Icone>
  ),
  initiales: (
    <Icone>
      <path d="M2 12.5L4.75 4l2.75 8.5M3 9.8h3.5" />
      <path d="M10 4.5v8h3.5" />
    </Icone>
  ),
  codes: (
    <Icone>
      <path d="M5.5 2L4 14M12 2l-1.5 12M2 5.5h12M1.5 10.5h12" />
    </Icone>
  ),
  exporter: (
    <Icone>
      <path d="M8 2v8M4.75 6.75L8 10l3.25-3.25M2.5 11.5v2h11v-2" />
    </Icone>
  ),
  dupliquer: (
    <Icone>
      <rect x="5" y="5" width="9" height="9" rx="1.5" />
      <path d="M11 5V3.5A1.5 1.5 0 0 0 9.5 2h-6A1.5 1.5 0 0 0 2 3.5v6A1.5 1.5 0 0 0 3.5 11H5" />
    </Icone>
  ),
  importer: (
    <Icone>
      <path d="M8 10V2M4.75 5.25L8 2l3.25 3.25M2.5 11.5v2h11v-2" />
    </Icone>
  ),
  image: (
    <Icone>
      <rect x="1.5" y="2.5" width="13" height="11" rx="1.5" />
      <circle cx="5.5" cy="6" r="1.25" />
      <path d="M1.5 11.5l4-3.5 3 2.5 2.5-2 3.5 3" />
    </Icone>
  ),
  evenementsDossier: (
    <Icone>
      <rect x="1.5" y="3" width="13" height="11" rx="1.5" />
      <path d="M1.5 6.5h13M5 1.5v3M11 1.5v3M4.5 9.5h2M9.5 9.5h2M4.5 12h2" />
    </Icone>
  ),
  imprimer: (
    <Icone>
      <path d="M4 5.5V1.5h8v4" />
      <rect x="1.5" y="5.5" width="13" height="6" rx="1.2" />
      <path d="M4 9.5h8v5H4z" />
    </Icone>
  ),
  coche: (
    <Icone>
      <path d="M3 8.5l3 3 7-7" />
    </Icone>
  ),
};
