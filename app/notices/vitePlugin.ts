// The open-source notices of what the application ships: the npm packages that
// end up in the built front end (found by rollup-plugin-license from the
// bundle itself) and the system libraries that the desktop shell and the
// engine link (listed beforehand by scripts/native-notices.mjs into
// generated/native-notices.json). Both become one file served beside the
// application, THIRD-PARTY-LICENSES.md, and the list the about section shows,
// so that the two always agree.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';

import license from 'rollup-plugin-license';
import type { Plugin } from 'vite';

import type { Notice } from './types';

export const NOTICES_FILE = 'THIRD-PARTY-LICENSES.md';
const VIRTUAL_ID = 'virtual:third-party-notices';
const RESOLVED_ID = `\0${VIRTUAL_ID}`;
// The list is known only once the bundle is rendered; the module holds this
// mark until then, and the mark is replaced by the list in the written chunk.
const MARK = '__ZIR_THIRD_PARTY_NOTICES__';
const MARK_LITERAL = new RegExp(`(["'\`])${MARK}\\1`, 'g');

interface NoticeWithText extends Notice {
  text: string;
}

function readNativeNotices(path: string): NoticeWithText[] {
  if (!existsSync(path)) return [];
  const value: unknown = JSON.parse(readFileSync(path, 'utf8'));
  if (!Array.isArray(value)) throw new Error(`${path}: not a list of notices`);
  return value as NoticeWithText[];
}

function npmNotice(dependency: license.Dependency): NoticeWithText {
  const name = dependency.name ?? '?';
  const spdx = dependency.license ?? 'UNKNOWN';
  let text = dependency.licenseText?.trim() ?? '';
  if (dependency.noticeText) text += `\n\n${dependency.noticeText.trim()}`;
  if (text === '') {
    // A few packages declare their licence without shipping its text: say
    // who holds the copyright, which is what the licence asks to keep.
    const holder = dependency.author?.name ?? name;
    text = `${spdx}, copyright ${holder}; the package ships no licence file.`;
  }
  return { name, version: dependency.version ?? '', license: spdx, text };
}

/** A fence longer than any run of backticks in the text, so the text stays verbatim. */
function fence(text: string): string {
  const longest = Math.max(0, ...Array.from(text.matchAll(/`+/g), (m) => m[0].length));
  return '`'.repeat(Math.max(3, longest + 1));
}

export function noticesMarkdown(notices: readonly NoticeWithText[]): string {
  const parts = [
    '# Third-party licences',
    '',
    `The application ships the ${notices.length} open-source components below; each is listed with its version, its licence and the licence text its authors distribute.`,
    '',
  ];
  for (const notice of notices) {
    const marks = fence(notice.text);
    parts.push(
      `## ${notice.name} ${notice.version}`,
      '',
      `Licence: ${notice.license}`,
      '',
      marks,
      notice.text,
      marks,
      '',
    );
  }
  return parts.join('\n');
}

function byName(a: Notice, b: Notice): number {
  return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

export function thirdPartyNotices(options: { nativeNotices: string }): Plugin[] {
  let npm: NoticeWithText[] = [];
  let building = false;
  const collector = license({
    thirdParty: (dependencies) => {
      npm = dependencies.map(npmNotice);
    },
  }) as unknown as Plugin;
  const writer: Plugin = {
    name: 'ziridarivo-third-party-notices',
    configResolved(config) {
      building = config.command === 'build';
    },
    resolveId(id) {
      return id === VIRTUAL_ID ? RESOLVED_ID : null;
    },
    load(id) {
      if (id !== RESOLVED_ID) return null;
      // The development server renders no bundle: it lists the system libraries only.
      if (!building) {
        const list = readNativeNotices(resolve(options.nativeNotices)).map(({ name, version, license }) => ({
          name,
          version,
          license,
        }));
        return `export default ${JSON.stringify(list)};`;
      }
      return `export default JSON.parse(${JSON.stringify(MARK)});`;
    },
    generateBundle(_output, bundle) {
      const notices = [...npm, ...readNativeNotices(resolve(options.nativeNotices))].sort(byName);
      const list: Notice[] = notices.map(({ name, version, license }) => ({ name, version, license }));
      const literal = JSON.stringify(JSON.stringify(list));
      let replaced = 0;
      for (const file of Object.values(bundle)) {
        if (file.type !== 'chunk') continue;
        file.code = file.code.replace(MARK_LITERAL, () => {
          replaced += 1;
          return literal;
        });
      }
      if (replaced !== 1) this.error(`the notices list was to be written once in the bundle, not ${replaced} times`);
      this.emitFile({ type: 'asset', fileName: NOTICES_FILE, source: noticesMarkdown(notices) });
    },
  };
  return [collector, writer];
}
