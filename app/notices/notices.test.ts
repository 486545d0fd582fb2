// The licence named for a system package, read from its Debian copyright
// file, and the notices file keeping every licence text verbatim.
import { describe, expect, it } from 'vitest';

import { licenceOf } from '../../scripts/native-notices.mjs';
import { noticesMarkdown } from './vitePlugin';

describe('licence of a Debian package', () => {
  const dep5 = (...paragraphs: string[]) =>
    [
      'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\nUpstream-Name: x',
      ...paragraphs,
    ].join('\n\n');
  it.each([
    [
      'the main files, not the packaging',
      dep5(
        'Files: debian/*\nCopyright: 2020 D\nLicense: GPL-2+',
        'Files: *\nCopyright: 2019 U\nLicense: LGPL-2.1+\n Full text…',
      ),
      'LGPL-2.1+',
    ],
    [
      'the header when no paragraph covers every file',
      dep5('Files: src/*\nLicense: MIT').replace('Upstream-Name: x', 'Upstream-Name: x\nLicense: BSD-3-clause'),
      'BSD-3-clause',
    ],
    [
      'a free-form file naming the LGPL',
      'This library is free software; you can redistribute it under the terms of the GNU Lesser General Public License',
      'LGPL',
    ],
    [
      'a free-form X11-style grant',
      'Permission to use, copy, modify, distribute, and sell this software and its\ndocumentation',
      'HPND-sell-variant',
    ],
    ['a free-form MIT grant', 'Permission is hereby granted, free of charge, to any person', 'MIT'],
    ['nothing recognisable', 'All rights reserved by the authors.', 'see-text'],
  ])('takes %s', (_case, copyright, expected) => {
    expect(licenceOf(copyright)).toBe(expected);
  });
});

describe('notices file', () => {
  it('keeps a licence text that holds fences of its own verbatim', () => {
    const text = 'Usage:\n```\ncode\n```\nEnd.';
    const file = noticesMarkdown([{ name: 'demo', version: '1.0.0', license: 'MIT', text }]);
    expect(file).toContain(`\n\`\`\`\`\n${text}\n\`\`\`\`\n`);
  });
});
