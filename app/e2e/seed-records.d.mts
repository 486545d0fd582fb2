import type { Page } from 'playwright-core';

/** Writes raw entries into `patients` before the application reads them (version 3 layout). */
export function seedRecords(page: Page, records: unknown[]): Promise<void>;
