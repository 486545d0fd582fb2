import { traduire } from '../messages';

/**
 * The texts `prefix.1`, `prefix.2`… in order, up to the first number the
 * catalogue does not hold (a missing key comes back as the key itself).
 */
export function numberedTexts(prefix: string): string[] {
  const texts: string[] = [];
  for (let n = 1; ; n++) {
    const key = `${prefix}.${n}`;
    const text = traduire(key);
    if (text === key) return texts;
    texts.push(text);
  }
}
