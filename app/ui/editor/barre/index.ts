// The editor's top bar and its actions menu.
export { BarreEditeur, compterRepliees } from './BarreEditeur';
export type { BarreEditeurProps } from './BarreEditeur';
export { MenuActions, MODES_ANONYMAT } from './MenuActions';
export type { MenuActionsProps } from './MenuActions';
