// The user guide: two chapters of six sections, read in order or picked from
// the contents, each with a tour that shows the gesture on the real screens.
import { useCallback, useEffect, useId, useRef, useState } from 'react';

import { traduire } from '../messages';
import { renderEmphasis } from '../renderEmphasis';
import { useTrapFocus } from '../trapFocus';
import { useLanguage } from '../useLanguage';
import { CHAPITRES, SECTIONS, sectionGuide, sectionsDuChapitre } from './guide';
import { DialogueAide } from './DialogueAide';
import './aide.css';

export interface UserGuideProps {
  onClose: () => void;
  /** Opens the example record; no "Voir un exemple" without it. */
  onVoirExemple?: () => void;
  /** Starts the tour of a section; no tour button without it. */
  onDemarrerVisite?: (section: string) => void;
}

export function UserGuide({ onClose, onVoirExemple, onDemarrerVisite }: UserGuideProps) {
  useLanguage();
  const dialogue = useRef<HTMLDivElement>(null);
  const contenu = useRef<HTMLDivElement>(null);
  const titreId = useId();
  const fermer = useCallback(() => onClose(), [onClose]);
  useTrapFocus(dialogue, fermer);
  const [courante, setCourante] = useState<string | null>(null);
  const [ouverts, setOuverts] = useState<ReadonlySet<string>>(() => new Set(CHAPITRES));

  const rang = courante === null ? -1 : SECTIONS.findIndex((s) => s.cle === courante);
  const section = courante === null ? undefined : sectionGuide(courante);
  const derniere = rang === SECTIONS.length - 1;

  const choisir = (cle: string | null) => {
    setCourante(cle);
    const chapitre = cle === null ? undefined : sectionGuide(cle)?.chapitre;
    if (chapitre !== undefined && !ouverts.has(chapitre)) setOuverts(new Set([...ouverts, chapitre]));
  };

  useEffect(() => {
    contenu.current?.scrollTo?.({ top: 0 });
    // The button just pressed may be gone (Suivant on the last section): the
    // focus goes to the footer's main button rather than falling to the page.
    const boite = dialogue.current;
    if (boite && !boite.contains(document.activeElement)) {
      boite.querySelector<HTMLElement>('.guide-pied .bouton-primaire')?.focus();
    }
  }, [courante]);

  const basculer = (chapitre: string) => {
    const suite = new Set(ouverts);
    if (suite.has(chapitre)) suite.delete(chapitre);
    else suite.add(chapitre);
    setOuverts(suite);
  };

  return (
    <DialogueAide dialogue={dialogue} className="guide" ecran="guide" titreId={titreId} onFermer={fermer}>
      <header className="guide-entete">
        <h2 id={titreId}>{traduire('guide.titre')}</h2>
        <button type="button" className="bouton" onClick={fermer}>
          {traduire('guide.fermer')}
        </button>
      </header>
      <div className="guide-corps">
        <nav className="guide-sommaire" aria-labelledby={`${titreId}-sommaire`}>
          <h3 id={`${titreId}-sommaire`}>{traduire('guide.sommaire')}</h3>
          {CHAPITRES.map((chapitre) => {
            const ouvert = ouverts.has(chapitre);
            return (
              <div key={chapitre} className="guide-chapitre">
                <button
                  type="button"
                  className="guide-chapitre-bascule"
                  aria-expanded={ouvert}
                  aria-controls={`${titreId}-${chapitre}`}
                  onClick={() => basculer(chapitre)}
                >
                  <span className="guide-fleche" aria-hidden="true">
                    ▸
                  </span>
                  {traduire(`guide.${chapitre}.titre`)}
                </button>
                <ul id={`${titreId}-${chapitre}`} hidden={!ouvert}>
                  {sectionsDuChapitre(chapitre).map((s) => (
                    <li key={s.cle}>
                      <button
                        type="button"
                        className="guide-lien-section"
                        data-section={s.cle}
                        aria-current={s.cle === courante ? 'true' : undefined}
                        onClick={() => choisir(s.cle)}
                      >
                        {traduire(`guide.${s.cle}.titre`)}
                      </button>
                    </li>
                  ))}
                </ul>
              </div>
            );
          })}
        </nav>
        <div ref={contenu} className="guide-contenu" data-section={courante ?? 'intro'}>
          {section === undefined ? (
            <>
              <p className="guide-intro">{traduire('guide.intro')}</p>
              <p>{traduire('guide.choisir')}</p>
              <div className="guide-cartes">
                {CHAPITRES.map((chapitre) => (
                  <button
                    key={chapitre}
                    type="button"
                    className="guide-carte"
                    onClick={() => choisir(sectionsDuChapitre(chapitre)[0]!.cle)}
                  >
                    <strong>{traduire(`guide.${chapitre}.titre`)}</strong>
                    <span>{traduire(`guide.${chapitre}.description`)}</span>
                  </button>
                ))}
              </div>
            </>
          ) : (
            <article>
              <p className="guide-position">{traduire('guide.position', { n: rang + 1, total: SECTIONS.length })}</p>
              <h3>{traduire(`guide.${section.cle}.titre`)}</h3>
              <p>{renderEmphasis(traduire(`guide.${section.cle}.texte`))}</p>
              {section.astuce && (
                <aside className="guide-astuce">
                  <strong>{traduire('guide.astuce')}</strong>
                  <p>{renderEmphasis(traduire(`guide.${section.cle}.astuce`))}</p>
                </aside>
              )}
              {onDemarrerVisite && (
                <button
                  type="button"
                  className="bouton guide-visite"
                  title={traduire('visite.bouton.aide')}
                  onClick={() => onDemarrerVisite(section.cle)}
                >
                  {traduire('visite.bouton')}
                </button>
              )}
            </article>
          )}
        </div>
      </div>
      <footer className="guide-pied">
        {onVoirExemple && (
          <button type="button" className="bouton guide-exemple" onClick={onVoirExemple}>
            {traduire('guide.voirExemple')}
          </button>
        )}
        {section !== undefined && (
          <button type="button" className="bouton" onClick={() => choisir(rang > 0 ? SECTIONS[rang - 1]!.cle : null)}>
            {traduire('guide.precedent')}
          </button>
        )}
        {section !== undefined && !derniere && (
          <button type="button" className="bouton bouton-primaire" onClick={() => choisir(SECTIONS[rang + 1]!.cle)}>
            {traduire('guide.suivant')}
          </button>
        )}
        {(section === undefined || derniere) && (
          <button type="button" className="bouton bouton-primaire" onClick={fermer}>
            {traduire('guide.commencer')}
          </button>
        )}
      </footer>
    </DialogueAide>
  );
}
