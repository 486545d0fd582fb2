// The quick-add toolbar around the selected person.
export { PersonHalo } from './PersonHalo';
export type { PersonHaloProps } from './PersonHalo';
export { focaliserHalo } from './focus';
