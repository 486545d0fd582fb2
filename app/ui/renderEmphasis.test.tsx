import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';

import { renderEmphasis } from './renderEmphasis';

describe('renderEmphasis', () => {
  it.each([
    ['plain text', 'plain text'],
    ['ouvrez par **Découvrir**.', 'ouvrez par <strong>Découvrir</strong>.'],
    ['*Titre*, 2020', '<em>Titre</em>, 2020'],
    ['**a** et *b* et **c**', '<strong>a</strong> et <em>b</em> et <strong>c</strong>'],
    ['un * seul et <b>', 'un * seul et &lt;b&gt;'],
  ])('%j', (text, html) => {
    expect(renderToStaticMarkup(<>{renderEmphasis(text)}</>)).toBe(html);
  });
});
