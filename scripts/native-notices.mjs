#!/usr/bin/env node
// Lists the Debian packages whose code the application ships outside the npm
// bundle, with their version and licence, for the open-source notices:
//   - the shared libraries the built executables load (ldd, so the libraries
//     those libraries load count too), each traced to its package (dpkg -S);
//   - the code compiled into the engine's WebAssembly module, which no loader
//     lists: the Emscripten runtime and the JSON headers.
// Each package's licence comes from its /usr/share/doc/PKG/copyright.
//
//   node scripts/native-notices.mjs OUTPUT.json EXECUTABLE...
// OUTPUT.json is rewritten only when its content changes, so that the steps
// that embed it rebuild only then. Missing executables are skipped.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';

// Files compiled into the WebAssembly module, standing for their packages.
const COMPILED_IN = ['/usr/include/nlohmann/json.hpp', '/usr/share/emscripten/system/lib/libcxx'];

function run(command, args) {
  return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

/** Every shared library an executable loads, as resolved paths. */
export function linkedLibraries(executable) {
  const paths = new Set();
  for (const line of run('ldd', [executable]).split('\n')) {
    // "libfoo.so.1 => /lib/x86_64-linux-gnu/libfoo.so.1 (0x...)" or "/lib64/ld-linux-x86-64.so.2 (0x...)"
    const match = /(?:=>\s*)?(\/\S+)\s+\(0x/.exec(line);
    if (match) paths.add(match[1]);
  }
  return [...paths];
}

/** The text `command` writes, also when it ends in failure (dpkg -S does when one path is unknown). */
function output(command, args) {
  try {
    return run(command, args);
  } catch (error) {
    if (typeof error.stdout === 'string') return error.stdout;
    throw error;
  }
}

function candidates(path) {
  // A library is often registered under /usr/lib while the loader finds it through the /lib link.
  return [...new Set([path, realpathSync(path), path.replace(/^\/lib(64)?\//, '/usr/lib$1/')])];
}

/** The package that installed each path, asking dpkg once for them all. */
function owningPackages(paths) {
  const owner = new Map();
  const all = [...new Set(paths.flatMap(candidates))];
  for (const line of output('dpkg', ['-S', ...all]).split('\n')) {
    // "libgtk-3-0:amd64: /usr/lib/..."; a diversion line starts with "diversion by"
    const split = line.indexOf(': ');
    if (split < 0 || line.startsWith('diversion')) continue;
    const name = line.slice(0, split).split(',')[0].trim().replace(/:[a-z0-9]+$/, '');
    owner.set(line.slice(split + 2).trim(), name);
  }
  return paths.map((path) => {
    const found = candidates(path).find((candidate) => owner.has(candidate));
    if (found === undefined) throw new Error(`no Debian package owns ${path}`);
    return owner.get(found);
  });
}

/**
 * The licence of the package as a short identifier: the DEP-5 licence of its
 * main files when the copyright file is machine-readable, otherwise the licence
 * its text names.
 */
export function licenceOf(copyright) {
  const paragraphs = copyright.split(/\n\s*\n/);
  if (/^Format:/m.test(paragraphs[0] ?? '')) {
    const main = paragraphs.find((p) => /^Files:\s*\*\s*$/m.test(p)) ?? paragraphs[0];
    const match = /^License:[ \t]*(.+)$/m.exec(main);
    if (match) return match[1].trim();
  }
  const named = [
    [/GNU Lesser General Public License|LGPL/, 'LGPL'],
    [/GNU Library General Public License/, 'LGPL'],
    [/GNU General Public License|\bGPL\b/, 'GPL'],
    [/Apache License/, 'Apache-2.0'],
    [/Mozilla Public License/, 'MPL-2.0'],
    [/Permission is hereby granted, free of charge/, 'MIT'],
    [/Redistribution and use in source and binary forms/, 'BSD'],
    [/Permission to use, copy, modify, and(\/or)? distribute/, 'ISC'],
    [/Permission to use, copy, modify, distribute, and sell this software/, 'HPND-sell-variant'],
    [/zlib License|This software is provided 'as-is'/, 'Zlib'],
    [/public domain/i, 'public-domain'],
  ];
  for (const [pattern, id] of named) if (pattern.test(copyright)) return id;
  return 'see-text';
}

function packageNotice(name, version) {
  const file = `/usr/share/doc/${name}/copyright`;
  if (!existsSync(file)) throw new Error(`${name}: no ${file}`);
  const text = readFileSync(file, 'utf8').trim();
  return { name, version, license: licenceOf(text), text };
}

export function nativeNotices(executables) {
  const files = executables.filter((path) => existsSync(path)).flatMap(linkedLibraries);
  const packages = [...new Set(owningPackages([...files, ...COMPILED_IN]))].sort();
  const versions = new Map(
    run('dpkg-query', ['-W', '-f=${Package}\t${Version}\n', ...packages])
      .trim()
      .split('\n')
      .map((line) => line.split('\t')),
  );
  return packages.map((name) => packageNotice(name, versions.get(name) ?? ''));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [output, ...executables] = process.argv.slice(2);
  if (!output) {
    console.error('usage: native-notices.mjs OUTPUT.json EXECUTABLE...');
    process.exit(2);
  }
  const text = `${JSON.stringify(nativeNotices(executables), null, 1)}\n`;
  const previous = existsSync(output) ? readFileSync(output, 'utf8') : '';
  if (text !== previous) {
    writeFileSync(output, text);
    console.log(`native notices changed: ${output}`);
  }
}
