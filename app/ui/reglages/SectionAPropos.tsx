import { useCallback, useId, useState, type MouseEvent } from 'react';
import notices from 'virtual:third-party-notices';

import { isDesktopShell } from '../../platform/shell';
import { traduire } from '../messages';
import { NoticesViewer } from './NoticesViewer';

export const APP_VERSION = '0.11.1';
const NOTICES_FILE = '/THIRD-PARTY-LICENSES.md';

export function SectionAPropos() {
  const titleId = useId();
  const [viewerOpen, setViewerOpen] = useState(false);
  const closeViewer = useCallback(() => setViewerOpen(false), []);
  const openNotices = (event: MouseEvent) => {
    if (!isDesktopShell()) return;
    event.preventDefault();
    setViewerOpen(true);
  };
  const list = notices.map((notice) => `${notice.name} ${notice.version} [${notice.license}]`).join(' · ');
  return (
    <section className="reglages-apropos" aria-labelledby={titleId}>
      <h3 id={titleId}>{traduire('apropos.titre')}</h3>
      <p>{traduire('apropos.intro', { n: notices.length })}</p>
      <p>{traduire('apropos.reseau')}</p>
      <p className="reglages-avis">{list}</p>
      <p>
        <a href={NOTICES_FILE} target="_blank" rel="noreferrer" onClick={openNotices}>
          {traduire('apropos.voirTextes')}
        </a>
        {' — '}
        {traduire('apropos.version', { version: APP_VERSION })}
      </p>
      <p>
        {traduire('marque.nom')}
        {' — '}
        <a href={traduire('marque.siteUrl')} target="_blank" rel="noreferrer">
          {traduire('marque.site')}
        </a>
        <br />
        {traduire('marque.aide')} <a href={`mailto:${traduire('marque.contact')}`}>{traduire('marque.contact')}</a>
      </p>
      {viewerOpen && <NoticesViewer url={NOTICES_FILE} onClose={closeViewer} />}
    </section>
  );
}
