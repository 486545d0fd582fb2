// The layers panel of the genogram editor.
export { LayersPanel } from './LayersPanel';
export type { LayersPanelProps } from './LayersPanel';
