// Where the renderer's main thread spends a benchmark's measured windows:
// Chrome's performance trace over CDP, read back as script time by function,
// by file and by part of the application, and the browser's own style,
// layout and paint. The windows are the page's `performance.measure` entries
// of one name. For the split by part, the benchmark builds the application
// with React, the canvas library and the engine glue in chunks of their own
// (`CHUNKS_PROFIL`), and without minifying (readable function names).
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const TRACE_CATEGORIES = [
  'devtools.timeline',
  'blink.user_timing',
  'disabled-by-default-v8.cpu_profiler',
  'disabled-by-default-devtools.timeline',
].join(',');

/** Build option (rolldown's `output.codeSplitting`) that gives each part of the bundle its file. */
export const CHUNKS_PROFIL = {
  groups: [
    { name: 'react', test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
    { name: 'xyflow', test: /node_modules[\\/](@xyflow|zustand|d3-[a-z]+|classcat)[\\/]/ },
    { name: 'moteur', test: /[\\/]generated[\\/]ziridarivo-engine/ },
  ],
};

/** Starts a trace of the page; the function it answers ends it and gives its events in time order. */
export async function tracer(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Tracing.start', { categories: TRACE_CATEGORIES, transferMode: 'ReturnAsStream' });
  return async () => {
    const fini = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    const { stream } = await fini;
    let texte = '';
    for (;;) {
      const { data, eof, base64Encoded } = await cdp.send('IO.read', { handle: stream, size: 1 << 20 });
      texte += base64Encoded ? Buffer.from(data, 'base64').toString('utf8') : data;
      if (eof) break;
    }
    await cdp.send('IO.close', { handle: stream });
    await cdp.detach();
    const parsed = JSON.parse(texte);
    const events = Array.isArray(parsed) ? parsed : parsed.traceEvents;
    return events.sort((a, b) => (a.ts ?? 0) - (b.ts ?? 0));
  };
}

const fichier = (u) =>
  u
    ? u
        .replace(/^.*\//, '')
        .replace(/\?.*$/, '')
        .replace(/-[\w-]{8}\.js$/, '.js')
    : '';

// The part of the application a sample belongs to, from its stack (leaf first).
// The engine's seam counts wherever it is called from; the editor's own lists
// likewise; then whoever runs the rest: the canvas library's store and
// measuring, React's commit, React's render.
function partie(pile) {
  const noms = pile.map((f) => f.functionName);
  const fichiers = pile.map((f) => fichier(f.url));
  if (fichiers.some((f) => f.startsWith('moteur') || f.endsWith('.wasm')) || noms.includes('appeler')) {
    return 'engine seam (WebAssembly, JSON text)';
  }
  if (pile[0]?.url === '' && ['(garbage collector)'].includes(noms[0])) return 'garbage collection';
  const feuille = fichiers.find((f) => f !== '');
  const editeur = ['vue', 'vueReelle', 'vueAffichee', 'appliquerChangements', 'listeNoeuds', 'listeLiens'];
  if (noms.some((n) => editeur.includes(n))) return "editor's lists (controller, canvas adaptation)";
  if (fichiers.includes('xyflow.js') && !fichiers.slice(0, fichiers.indexOf('xyflow.js')).includes('index.js')) {
    return noms.includes('commitRoot') || noms.some((n) => /^commit/.test(n))
      ? 'canvas library (in React commit)'
      : 'canvas library';
  }
  if (noms.some((n) => /^commit|flushPassiveEffects|flushLayoutEffects|flushMutationEffects/.test(n))) {
    return 'React commit (and our effects)';
  }
  if (noms.some((n) => /performWorkOnRoot|renderRoot|workLoop/.test(n))) return 'React render (components)';
  if (feuille === undefined) return noms[0] || '(program)';
  return `other script (${feuille})`;
}

/** Where the renderer's main thread spent the windows of measure `nom`; prints it per window. */
export function analyser(events, nom) {
  const principal = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const { pid, tid } = principal;
  const fenetres = [];
  const ouvertes = new Map();
  for (const e of events) {
    if (e.cat !== 'blink.user_timing' || e.name !== nom || e.pid !== pid) continue;
    if (e.ph === 'b') ouvertes.set(e.id2?.local ?? e.id ?? 0, e.ts);
    if (e.ph === 'e') fenetres.push([ouvertes.get(e.id2?.local ?? e.id ?? 0), e.ts]);
  }
  const dans = (ts) => fenetres.some(([a, b]) => ts >= a && ts < b);
  const total = fenetres.reduce((s, [a, b]) => s + (b - a), 0);

  // Script samples: self time by function, inclusive time by file and by a few functions.
  const noeuds = new Map();
  const parSoi = new Map();
  const parFichier = new Map();
  const inclusif = new Map();
  const parPartie = new Map();
  let temps = 0;
  let echantillonne = 0;
  const ajouter = (m, k, v) => m.set(k, (m.get(k) ?? 0) + v);
  for (const e of events) {
    // The samples come from the profiler's own thread of the page's process.
    if (e.pid !== pid) continue;
    if (e.name === 'Profile') temps = e.args.data.startTime;
    if (e.name !== 'ProfileChunk') continue;
    const { cpuProfile, timeDeltas } = e.args.data;
    for (const n of cpuProfile?.nodes ?? []) noeuds.set(n.id, n);
    (cpuProfile?.samples ?? []).forEach((id, i) => {
      const delta = timeDeltas[i] ?? 0;
      temps += delta;
      if (!dans(temps)) return;
      const suivant = timeDeltas[i + 1] ?? delta;
      let n = noeuds.get(id);
      if (n?.callFrame.functionName === '(idle)') return;
      echantillonne += suivant;
      const cf = n?.callFrame ?? {};
      ajouter(parSoi, `${cf.functionName || '(anonymous)'} ${fichier(cf.url)}`, suivant);
      const vus = new Set();
      const pile = [];
      while (n) {
        const f = n.callFrame;
        pile.push(f);
        const cle = fichier(f.url) || f.functionName;
        if (!vus.has(`f:${cle}`)) {
          vus.add(`f:${cle}`);
          ajouter(parFichier, cle, suivant);
        }
        if (!vus.has(f.functionName)) {
          vus.add(f.functionName);
          ajouter(inclusif, f.functionName, suivant);
        }
        n = noeuds.get(n.parent);
      }
      ajouter(parPartie, partie(pile), suivant);
    });
  }
  // The browser's own work on the main thread, by trace event (top-level slices only).
  const rendu = new Map();
  for (const e of events) {
    if (e.pid !== pid || e.tid !== tid || e.ph !== 'X' || !dans(e.ts)) continue;
    if (
      [
        'UpdateLayoutTree',
        'Layout',
        'PrePaint',
        'Paint',
        'Layerize',
        'Commit',
        'ParseHTML',
        'MajorGC',
        'MinorGC',
        'V8.GC_SCAVENGER',
        'ResizeObserverController::DeliverObservations',
        'UpdateLayer',
        'HitTest',
      ].includes(e.name)
    ) {
      ajouter(rendu, e.name, e.dur ?? 0);
    }
  }
  // The main thread's own processor time inside each window (top-level
  // slices, in proportion to their overlap): on a busy machine it says what
  // the work cost where the window's length says mostly how long it waited.
  const parFenetre = fenetres.map(() => 0);
  const pile = [];
  for (const e of events) {
    if (e.pid !== pid || e.tid !== tid || e.ph !== 'X' || !(e.dur > 0)) continue;
    while (pile.length > 0 && pile.at(-1).ts + pile.at(-1).dur <= e.ts) pile.pop();
    const niveau = pile.length;
    pile.push(e);
    if (niveau > 0) continue;
    fenetres.forEach(([a, b], i) => {
      const recouvre = Math.min(b, e.ts + e.dur) - Math.max(a, e.ts);
      if (recouvre > 0) parFenetre[i] += ((e.tdur ?? e.dur) * recouvre) / e.dur;
    });
  }
  const mediane = (valeurs) => {
    const triees = [...valeurs].sort((x, y) => x - y);
    const m = Math.floor(triees.length / 2);
    return triees.length % 2 ? triees[m] : (triees[m - 1] + triees[m]) / 2;
  };
  const n = Math.max(1, fenetres.length);
  const haut = (m, k) =>
    [...m]
      .sort((a, b) => b[1] - a[1])
      .slice(0, k)
      .map(([cle, v]) => `    ${(v / 1000 / n).toFixed(2).padStart(7)} ms  ${cle}`)
      .join('\n');
  console.log(
    `  profile of "${nom}": ${fenetres.length} windows, ${(total / 1000 / n).toFixed(1)} ms each, ` +
      `${(echantillonne / 1000 / n).toFixed(1)} ms of script sampled (per window)`,
  );
  console.log(
    `  main thread's processor time per window: median ${(mediane(parFenetre) / 1000).toFixed(1)} ms ` +
      `(windows ${parFenetre.map((t) => (t / 1000).toFixed(0)).join(' ')})`,
  );
  console.log(`  script by part:\n${haut(parPartie, 12)}`);
  console.log(`  self time by function:\n${haut(parSoi, 25)}`);
  console.log(`  inclusive time by file:\n${haut(parFichier, 12)}`);
  console.log(`  inclusive time by function:\n${haut(inclusif, 40)}`);
  console.log(`  browser work:\n${haut(rendu, 12)}`);
}

// BENCH_PROFIL_DOSSIER=folder also keeps each trace, for a closer look.
export async function analyserTrace(events, nom) {
  const dossier = process.env.BENCH_PROFIL_DOSSIER;
  if (dossier) await writeFile(join(dossier, `trace-${nom}.json`), JSON.stringify(events));
  analyser(events, nom);
}
