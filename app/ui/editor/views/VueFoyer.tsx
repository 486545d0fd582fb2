// The dashed frame around a household's members, with its name as a button.
// The frame lets the pointer through to what lies under it; the button is
// the household's own: its clicks never reach the canvas.
import type { MouseEvent } from 'react';

import { NO_DRAG_CLASS, type NodeViewProps } from '../../canvas';
import { traduire } from '../../messages';
import { useLanguage } from '../../useLanguage';
import type { DonneesFoyer } from './types';

const arreter = (event: MouseEvent) => event.stopPropagation();

export function VueFoyer({ data }: NodeViewProps<DonneesFoyer>) {
  useLanguage(); // the button's title follows the language
  const choisir = (event: MouseEvent) => {
    event.stopPropagation();
    data.onSelect?.(data.label);
  };
  return (
    <div
      className={`vue-foyer${data.selected ? ' selectionne' : ''}${data.analyseEstompe ? ' estompe' : ''}`}
      style={{ width: data.width, height: data.height }}
    >
      <button
        type="button"
        className={`${NO_DRAG_CLASS} vue-foyer-nom`}
        title={traduire('foyer.gererAria')}
        onClick={choisir}
        onDoubleClick={arreter}
        onMouseDown={arreter}
      >
        {data.label}
      </button>
    </div>
  );
}
