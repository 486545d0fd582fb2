import { createPortal } from 'react-dom';

import { effectiveLocale, traduire } from '../messages';

const PRACTITIONER_LINE = '_'.repeat(30);

/** Today as "05 décembre 2026" / "December 05, 2026". */
function sheetDate(now: Date): string {
  return new Intl.DateTimeFormat(effectiveLocale(), { day: '2-digit', month: 'long', year: 'numeric' }).format(now);
}

/**
 * The printed emergency-access sheet: hidden on screen, and the only thing the
 * print rules let through. It sits directly under the body so that hiding the
 * application for print does not hide it too.
 */
export function EmergencySheet({ code }: { code: string }) {
  return createPortal(
    <section className="fiche-secours" aria-hidden="true">
      <h1>{traduire('fiche.titre')}</h1>
      <p className="fiche-intro">{traduire('fiche.intro')}</p>
      <p className="fiche-praticien">{`${traduire('fiche.praticien')} ${PRACTITIONER_LINE}`}</p>
      <div className="fiche-etiquette">{traduire('fiche.codeLabel')}</div>
      <div className="fiche-code">{code}</div>
      <p>{traduire('fiche.mode')}</p>
      <p className="fiche-consigne">{traduire('fiche.consigne')}</p>
      <p>{traduire('fiche.etabliLe', { date: sheetDate(new Date()) })}</p>
    </section>,
    document.body,
  );
}
