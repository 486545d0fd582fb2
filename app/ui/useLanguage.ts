import { useSyncExternalStore } from 'react';

import { currentLanguage, subscribeLanguage, type Langue } from './messages';

/** Re-renders the calling view whenever the interface language changes. */
export function useLanguage(): Langue {
  return useSyncExternalStore(subscribeLanguage, currentLanguage, currentLanguage);
}
