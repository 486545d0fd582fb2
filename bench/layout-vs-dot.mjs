// Compares the automatic layout with Graphviz's `dot` on the same genograms:
// the layout's score (noteMiseEnPage of the `diagnose` record) and its terms,
// and the wall time of the `ziridarivo-cli layout` process against the `dot`
// process. Graphviz is used here only, as a yardstick; the product never
// calls it.
//
//   node bench/layout-vs-dot.mjs [--cli build/bin/ziridarivo-cli] [--runs 3]
//        [--sizes 25,100,300,1000,1600] [--seeds 1,2,3] [--no-shapes]
//        [--keep DIR] [--json FILE]
//
// `dot` is fed the persons and the union nodes, each union on a rank of its
// own between its partners' rank and its children's, the couple lines from
// partner to union and the filiation lines from source to child. Its
// positions are read back in points (one point per layout unit, its node
// sizes and spacing set to the layout's), persons put on the rows the layout
// gives them, unions on their couple line midway between their partners, and
// measured by the same `diagnose`.
import { spawnSync } from "node:child_process";
import { mkdtempSync, writeFileSync, readFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const cli = resolve(option("--cli", "build/bin/ziridarivo-cli"));
const runs = Number(option("--runs", "3"));
const sizes = option("--sizes", "25,100,300,1000,1600")
  .split(",")
  .filter(Boolean)
  .map(Number);
const seeds = option("--seeds", "1,2,3").split(",").filter(Boolean).map(Number);
const shapes = !args.includes("--no-shapes");
const keep = option("--keep", null);
const jsonOut = option("--json", null);
const dir = keep
  ? (mkdirSync(keep, { recursive: true }), keep)
  : mkdtempSync(join(tmpdir(), "layout-vs-dot-"));

const ROW = 230;
const PERSON = 60;
const UNION = 24;
const COUPLE_LINE = 46;

function run(command, commandArgs, input) {
  const start = process.hrtime.bigint();
  const result = spawnSync(command, commandArgs, {
    input,
    maxBuffer: 1 << 30,
    encoding: "utf8",
  });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (result.status !== 0) {
    throw new Error(
      `${command} ${commandArgs.join(" ")} failed: ${result.stderr}`,
    );
  }
  return { stdout: result.stdout, ms };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// noteMiseEnPage: 3 (fil + conj) + enj + 2 fra + etr + 2 larg + 3 inv.
const note = (d) =>
  3 * ((d.fil ?? 0) + (d.conj ?? 0)) +
  (d.enj ?? 0) +
  2 * (d.fra ?? 0) +
  (d.etr ?? 0) +
  2 * (d.larg ?? 0) +
  3 * (d.inv ?? 0);

const isCouple = (e) =>
  e.targetHandle === "union-left" || e.targetHandle === "union-right";
const isFiliation = (e) => e.data?.structuralType === "filiation";

function diagnose(file) {
  return JSON.parse(run(cli, ["diagnose", file]).stdout);
}

// ---- Graphviz ----------------------------------------------------------------

// The generation of each node, read from the rows the layout gave: persons
// stand at 230 g, union nodes a little below their partners' row.
function generationsOf(laidOut) {
  const gen = new Map();
  for (const n of laidOut.nodes) gen.set(n.id, Math.round(n.position.y / ROW));
  return gen;
}

function toDot(doc, gen) {
  const q = (id) => JSON.stringify(id);
  const lines = [
    "digraph G {",
    // Node sizes and spacing in inches (72 points), the layout's units being
    // points: person to person 130 left edge to left edge.
    `graph [nodesep=${(130 - PERSON) / 72}, ranksep=${(ROW / 2 - PERSON / 2) / 72}, splines=false];`,
    'node [shape=box, fixedsize=true, label=""];',
  ];
  const ranks = new Map();
  const rankOf = (n) => 2 * gen.get(n.id) + (n.type === "union" ? 1 : 0);
  for (const n of doc.nodes) {
    const w = n.type === "union" ? UNION : PERSON;
    lines.push(`${q(n.id)} [width=${w / 72}, height=${w / 72}];`);
    const r = rankOf(n);
    if (!ranks.has(r)) ranks.set(r, []);
    ranks.get(r).push(n.id);
  }
  const ordered = [...ranks.keys()].sort((a, b) => a - b);
  for (const r of ordered) {
    lines.push(
      `{ rank=same; rank_${r + 1000} [style=invis, width=0.01, height=0.01]; ${ranks.get(r).map(q).join("; ")}; }`,
    );
  }
  // Keeps the ranks in their order even where no line joins two of them.
  for (let i = 1; i < ordered.length; ++i) {
    lines.push(
      `rank_${ordered[i - 1] + 1000} -> rank_${ordered[i] + 1000} [style=invis, minlen=${ordered[i] - ordered[i - 1]}];`,
    );
  }
  const ids = new Set(doc.nodes.map((n) => n.id));
  for (const e of doc.edges) {
    if (!ids.has(e.source) || !ids.has(e.target)) continue;
    if (!isCouple(e) && !isFiliation(e)) continue;
    const a = doc.nodes.find((n) => n.id === e.source);
    const b = doc.nodes.find((n) => n.id === e.target);
    const [from, to] =
      rankOf(a) <= rankOf(b) ? [e.source, e.target] : [e.target, e.source];
    lines.push(`${q(from)} -> ${q(to)};`);
  }
  lines.push("}");
  return lines.join("\n");
}

// Reads `dot -Tplain` back: node NAME X Y W H (inches, centre).
function dotPositions(plain) {
  const centres = new Map();
  for (const line of plain.split("\n")) {
    if (!line.startsWith("node ")) continue;
    const m = /^node ("(?:[^"\\]|\\.)*"|\S+) (\S+) (\S+)/.exec(line);
    if (!m) continue;
    const name = m[1].startsWith('"') ? JSON.parse(m[1]) : m[1];
    centres.set(name, Number(m[2]) * 72);
  }
  return centres;
}

function placeFromDot(doc, gen, centres) {
  const out = structuredClone(doc);
  const byId = new Map(out.nodes.map((n) => [n.id, n]));
  for (const n of out.nodes) {
    if (n.type === "union") continue;
    n.position = { x: centres.get(n.id) - PERSON / 2, y: ROW * gen.get(n.id) };
  }
  const partners = new Map();
  for (const e of out.edges) {
    if (!isCouple(e) || !byId.has(e.source)) continue;
    if (!partners.has(e.target)) partners.set(e.target, []);
    partners.get(e.target).push(byId.get(e.source));
  }
  for (const n of out.nodes) {
    if (n.type !== "union") continue;
    const ps = partners.get(n.id) ?? [];
    if (ps.length === 0) {
      n.position = {
        x: centres.get(n.id) - UNION / 2,
        y: ROW * gen.get(n.id) + COUPLE_LINE - UNION / 2,
      };
    } else {
      const mid =
        ps.reduce((s, p) => s + p.position.x + PERSON / 2, 0) / ps.length;
      n.position = {
        x: mid - UNION / 2,
        y: ps[0].position.y + COUPLE_LINE - UNION / 2,
      };
    }
  }
  delete out.checksum;
  return out;
}

// ---- Shapes other than the generator's ---------------------------------------

function shapeBuilder() {
  let next = 1;
  const nodes = [];
  const edges = [];
  let year = 1900;
  const person = (gender, birth, patient = false) => {
    const id = patient ? "patient" : `p${next++}`;
    nodes.push({
      id,
      type: "genogram",
      position: { x: 0, y: 0 },
      data: {
        metadata: {
          identity: {
            firstName: id,
            lastName: "Forme",
            birthDate: birth ? String(birth) : "",
            deathDate: "",
            manualAge: "",
            gender,
            isDeceased: false,
            lifeSymbol: "",
            clinical: [],
          },
          isPatient: patient,
          household: "",
          clinicalNotes: "",
          timeline: [],
        },
      },
    });
    return id;
  };
  const rel = (
    source,
    target,
    sourceHandle,
    targetHandle,
    structuralType,
    extra = {},
  ) => {
    edges.push({
      id: `e${next++}`,
      source,
      target,
      sourceHandle,
      targetHandle,
      type: "relation",
      data: {
        structuralType,
        emotionalType: "normale",
        direction: "",
        eventLabel: "",
        clinicalNotes: "",
        timeline: [],
        ...extra,
      },
    });
  };
  const union = (a, b, married) => {
    const id = `u${next++}`;
    nodes.push({
      id,
      type: "union",
      position: { x: 0, y: 0 },
      data: {},
      draggable: true,
    });
    rel(a, id, "right", "union-left", "mariage", {
      dateUnion: String(married ?? year),
    });
    if (b)
      rel(b, id, "left", "union-right", "mariage", {
        dateUnion: String(married ?? year),
      });
    return id;
  };
  const child = (u, c) => rel(u, c, "union-children", "top", "filiation");
  const doc = () => ({
    version: 1,
    patientId: "patient",
    nodes,
    edges,
    nextId: next,
  });
  return { person, union, child, doc };
}

// A pedigree: the patient's ancestors, every couple with one more child
// beside the line, `depth` generations up.
function deepPedigree(depth) {
  const b = shapeBuilder();
  const patient = b.person("femme", 1990, true);
  let line = [[patient, 1990]];
  for (let g = 0; g < depth; ++g) {
    const up = [];
    for (const [c, born] of line) {
      const f = b.person("homme", born - 28);
      const m = b.person("femme", born - 26);
      const u = b.union(f, m, born - 2);
      b.child(u, c);
      if (g % 2 === 0)
        b.child(u, b.person(g % 4 === 0 ? "femme" : "homme", born + 3));
      up.push([f, born - 28], [m, born - 26]);
    }
    line = up;
  }
  return b.doc();
}

// Wide sibships over three generations: every sibling married, with children.
function wideSibships(width) {
  const b = shapeBuilder();
  const gf = b.person("homme", 1920);
  const gm = b.person("femme", 1922);
  const u0 = b.union(gf, gm, 1945);
  for (let i = 0; i < width; ++i) {
    const born = 1946 + i;
    const s =
      i === Math.floor(width / 2)
        ? b.person("femme", born, true)
        : b.person(i % 2 ? "homme" : "femme", born);
    b.child(u0, s);
    const sp = b.person(i % 2 ? "femme" : "homme", born + 1);
    const u = b.union(s, sp, born + 25);
    for (let k = 0; k < (i % 4) + 2; ++k)
      b.child(u, b.person(k % 2 ? "homme" : "femme", born + 27 + k));
  }
  return b.doc();
}

// Remarriages: in each generation several persons with three or four
// successive partners, each union with children, some of whom remarry too.
function remarriages(generations) {
  const b = shapeBuilder();
  const patient = b.person("homme", 1980, true);
  let wave = [[patient, 1980]];
  for (let g = 0; g < generations; ++g) {
    const nextWave = [];
    for (const [p, born] of wave) {
      const unions = 2 + ((born + g) % 3);
      for (let k = 0; k < unions; ++k) {
        const sp = b.person(k % 2 ? "homme" : "femme", born + k);
        const u = b.union(p, sp, born + 22 + 6 * k);
        for (let c = 0; c < 2; ++c) {
          const kid = b.person(
            c % 2 ? "homme" : "femme",
            born + 24 + 6 * k + c,
          );
          b.child(u, kid);
          if (c === 0 && nextWave.length < 12)
            nextWave.push([kid, born + 24 + 6 * k + c]);
        }
      }
    }
    wave = nextWave;
  }
  // The patient's parents, each remarried once.
  const f = b.person("homme", 1950);
  const m = b.person("femme", 1952);
  const u = b.union(f, m, 1975);
  b.child(u, patient);
  const f2 = b.person("femme", 1955);
  const u2 = b.union(f, f2, 1985);
  b.child(u2, b.person("femme", 1987));
  const m2 = b.person("homme", 1950);
  const u3 = b.union(m, m2, 1990);
  b.child(u3, b.person("homme", 1991));
  return b.doc();
}

// ---- The comparison ------------------------------------------------------------

function measure(name, file) {
  const doc = JSON.parse(readFileSync(file, "utf8"));
  const persons = doc.nodes.filter((n) => n.type !== "union").length;
  const layoutTimes = [];
  let laidOut;
  for (let r = 0; r < runs; ++r) {
    const { stdout, ms } = run(cli, ["layout", file]);
    layoutTimes.push(ms);
    laidOut = stdout;
  }
  const laidFile = join(dir, `${name}.layout.json`);
  writeFileSync(laidFile, laidOut);
  const ours = diagnose(laidFile);
  const laidDoc = JSON.parse(laidOut);
  const gen = generationsOf(laidDoc);
  const dotText = toDot(laidDoc, gen);
  const dotTimes = [];
  let plain;
  for (let r = 0; r < runs; ++r) {
    const { stdout, ms } = run("dot", ["-Tplain"], dotText);
    dotTimes.push(ms);
    plain = stdout;
  }
  const dotFile = join(dir, `${name}.dot.json`);
  writeFileSync(
    dotFile,
    JSON.stringify(placeFromDot(laidDoc, gen, dotPositions(plain))),
  );
  const theirs = diagnose(dotFile);
  return {
    name,
    persons,
    nodes: doc.nodes.length,
    ours: { ...ours, note: note(ours), ms: median(layoutTimes) },
    dot: { ...theirs, note: note(theirs), ms: median(dotTimes) },
  };
}

const cases = [];
for (const size of sizes) {
  for (const seed of seeds) {
    const file = join(dir, `gen-${size}-${seed}.json`);
    writeFileSync(
      file,
      run(cli, ["generate", String(size), String(seed)]).stdout,
    );
    cases.push([`gen-${size}-s${seed}`, file]);
  }
}
if (shapes) {
  for (const [name, doc] of [
    ["pedigree-6", deepPedigree(6)],
    ["pedigree-8", deepPedigree(8)],
    ["fratries-12", wideSibships(12)],
    ["fratries-30", wideSibships(30)],
    ["remariages-3", remarriages(3)],
  ]) {
    const file = join(dir, `${name}.json`);
    writeFileSync(file, JSON.stringify(doc));
    cases.push([name, file]);
  }
}

const fmt = (v, d = 1) => (Number.isInteger(v) ? String(v) : v.toFixed(d));
const rows = [];
const header =
  "| genogram | persons | layout: score · larg · cross · enj · fra · etr · ms | dot: score · larg · cross · enj · fra · etr · ms | better |";
console.log(header);
console.log("|---|---|---|---|---|");
for (const [name, file] of cases) {
  const r = measure(name, file);
  rows.push(r);
  const cell = (d) =>
    `${fmt(d.note)} · ${fmt(d.larg)} · ${d.fil + d.conj} · ${d.enj} · ${d.fra} · ${fmt(d.etr)} · ${fmt(d.ms, 0)}`;
  const better =
    r.ours.note < r.dot.note && r.ours.larg <= r.dot.larg ? "yes" : "no";
  console.log(
    `| ${name} | ${r.persons} | ${cell(r.ours)} | ${cell(r.dot)} | ${better} |`,
  );
}
if (jsonOut) writeFileSync(jsonOut, JSON.stringify(rows, null, 2));
