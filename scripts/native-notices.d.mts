export function linkedLibraries(executable: string): string[];
export function licenceOf(copyright: string): string;
export function nativeNotices(
  executables: readonly string[],
): { name: string; version: string; license: string; text: string }[];
