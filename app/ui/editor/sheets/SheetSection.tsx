import { useId, useState, type ReactNode } from 'react';

interface Props {
  titre: string;
  /** Open when first shown (closed unless stated). */
  ouverte?: boolean;
  visite?: string;
  children: ReactNode;
}

/** A collapsible part of a sheet; its content is not built while it is closed. */
export function SheetSection({ titre, ouverte = false, visite, children }: Props) {
  const [open, setOpen] = useState(ouverte);
  const contenu = useId();
  return (
    <section className="fiche-section" data-visite={visite}>
      <h3 className="fiche-section-titre">
        <button type="button" aria-expanded={open} aria-controls={contenu} onClick={() => setOpen(!open)}>
          <span>{titre}</span>
          <span className="fiche-section-marque" aria-hidden="true">
            ▾
          </span>
        </button>
      </h3>
      <div id={contenu} className="fiche-section-contenu" hidden={!open}>
        {open && children}
      </div>
    </section>
  );
}
