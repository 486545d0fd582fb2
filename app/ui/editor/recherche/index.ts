export { PersonSearch } from './PersonSearch';
export type { PersonSearchProps } from './PersonSearch';
