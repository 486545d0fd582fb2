// Engine benchmarks (Google Benchmark). Run: build/bin/zir_bench
#include <benchmark/benchmark.h>

#include "base/ecma_json.hpp"
#include "document/branches.hpp"
#include "document/generator.hpp"
#include "document/kinship.hpp"
#include "drawing/composer.hpp"
#include "drawing/diagnostics.hpp"
#include "drawing/routing.hpp"
#include "i18n/catalogue.hpp"
#include "layout/family_order.hpp"
#include "layout/generations.hpp"
#include "layout/placement.hpp"
#include "layout/search.hpp"
#include "seam/seam.hpp"

namespace {

void BM_traduirePlural(benchmark::State& state) {
  const zir::Json params = {{"n", 3}};
  for (auto _ : state) benchmark::DoNotOptimize(zir::traduire("reglages.journal.corps", params));
}
BENCHMARK(BM_traduirePlural);

void BM_formatNumber(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::formatNumber(x));
    x += 1.37;
  }
}
BENCHMARK(BM_formatNumber);

}  // namespace

// ---- Generations and family order ------------------------------------------
// Sized by person count (the generated genograms hold about 1.25 nodes per
// person: one union node for every four persons); each run reports its node count.

namespace {

void BM_computeGenerations(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::computeGenerations(doc.nodes, doc.edges, "patient"));
  }
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_computeGenerations)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ordonnerFamilles(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  const zir::IdMap<int> generations = zir::computeGenerations(doc.nodes, doc.edges, "patient");
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::ordonnerFamilles(doc.nodes, doc.edges, generations, "patient"));
  }
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_ordonnerFamilles)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_markKinship(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  for (auto _ : state) benchmark::DoNotOptimize(zir::markKinship(doc.edges, doc.nodes));
}
BENCHMARK(BM_markKinship)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- SVG composer and drawing diagnostics ------------------------------------
// The generated genograms carry no layout: each generation row of the family
// order is laid on a grid (persons 110 apart, rows 230 apart, union nodes at
// the couple-line height), which is enough to give the drawing realistic
// crossings, spans and stretched sibships.

namespace {

zir::GenogramDocument genogrammeSurGrille(int personnes) {
  zir::GenogramDocument doc = zir::genererGenogramme(personnes, 7);
  const zir::IdMap<int> generations = zir::computeGenerations(doc.nodes, doc.edges, "patient");
  const zir::FamilyOrder familles =
      zir::ordonnerFamilles(doc.nodes, doc.edges, generations, "patient");
  zir::IdMap<zir::Point> places;
  for (const zir::GenerationRow& row : familles.order) {
    for (std::size_t i = 0; i < row.ids.size(); ++i) {
      places.set(row.ids[i], {110.0 * static_cast<double>(i), 230.0 * row.generation});
    }
  }
  for (zir::Node& node : doc.nodes) {
    const zir::Point* p = places.find(node.id);
    if (!p) continue;
    node.position.x = p->x + (node.isUnion() ? 18 : 0);
    node.position.y = p->y + (node.isUnion() ? 34 : 0);
  }
  return doc;
}

void tailles(benchmark::internal::Benchmark* b) {
  for (int personnes : {25, 100, 300, 1000, 1600, 2000}) b->Arg(personnes);
}

void BM_composerSvg(benchmark::State& state) {
  const zir::GenogramDocument doc = genogrammeSurGrille(static_cast<int>(state.range(0)));
  zir::OptionsSvg options;
  options.legende = true;
  options.evenements = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::composerSvg(doc.nodes, doc.edges, options, {2026, 12, 15}));
  }
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_composerSvg)->Apply(tailles)->Unit(benchmark::kMillisecond);

void BM_composerSvgSquelette(benchmark::State& state) {
  const zir::GenogramDocument doc = genogrammeSurGrille(static_cast<int>(state.range(0)));
  zir::OptionsSvg options;
  options.squeletteSeul = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::composerSvg(doc.nodes, doc.edges, options, {2026, 12, 15}));
  }
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_composerSvgSquelette)->Apply(tailles)->Unit(benchmark::kMillisecond);

void BM_diagnosticDessin(benchmark::State& state) {
  const zir::GenogramDocument doc = genogrammeSurGrille(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(zir::diagnosticDessin(doc.nodes, doc.edges));
  const zir::DiagnosticDessin d = zir::diagnosticDessin(doc.nodes, doc.edges);
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
  state.counters["crossings"] = d.fil + d.conj;
}
BENCHMARK(BM_diagnosticDessin)->Apply(tailles)->Unit(benchmark::kMicrosecond);

// What the order search pays per candidate: the context is built once.
void BM_ContexteDiagnosticMesurer(benchmark::State& state) {
  const zir::GenogramDocument doc = genogrammeSurGrille(static_cast<int>(state.range(0)));
  const zir::ContexteDiagnostic contexte(doc.nodes, doc.edges);
  for (auto _ : state) benchmark::DoNotOptimize(contexte.mesurer(doc.nodes));
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_ContexteDiagnosticMesurer)->Apply(tailles)->Unit(benchmark::kMicrosecond);

// The same on the placement of the family order, the drawing the order search
// measures: children under their parents, fewer but still many crossings.
void BM_ContexteDiagnosticMesurerPlace(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  const zir::IdMap<int> generations = zir::computeGenerations(doc.nodes, doc.edges, "patient");
  const zir::FamilyOrder familles =
      zir::ordonnerFamilles(doc.nodes, doc.edges, generations, "patient");
  const std::vector<zir::Node> placed = zir::placerNoeuds(
      doc.nodes, zir::nodesByIdOf(doc.nodes), "patient", generations, familles.order, familles);
  const zir::ContexteDiagnostic contexte(placed, doc.edges);
  for (auto _ : state) benchmark::DoNotOptimize(contexte.mesurer(placed));
  const zir::DiagnosticDessin d = contexte.mesurer(placed);
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
  state.counters["crossings"] = d.fil + d.conj;
}
BENCHMARK(BM_ContexteDiagnosticMesurerPlace)->Apply(tailles)->Unit(benchmark::kMicrosecond);

// The children bars' staggers, part of every measure and every drawing.
void BM_decalagesFiliation(benchmark::State& state) {
  const zir::GenogramDocument doc = genogrammeSurGrille(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(zir::decalagesFiliation(zir::DocumentIndex(doc.nodes, doc.edges)));
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_decalagesFiliation)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- Placement ---------------------------------------------------------------
// One placement of the family order, as the order search runs it for every
// candidate order.

namespace {

struct PlacementInput {
  explicit PlacementInput(int persons)
      : doc(zir::genererGenogramme(persons, 7)),
        generations(zir::computeGenerations(doc.nodes, doc.edges, "patient")),
        indexes(zir::ordonnerFamilles(doc.nodes, doc.edges, generations, "patient")),
        nodesById(zir::nodesByIdOf(doc.nodes)) {}
  zir::GenogramDocument doc;
  zir::IdMap<int> generations;
  zir::FamilyOrder indexes;
  zir::IdMap<std::size_t> nodesById;
};

void BM_Placement(benchmark::State& state) {
  const PlacementInput in(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(zir::placerNoeuds(in.doc.nodes, in.nodesById, "patient",
                                               in.generations, in.indexes.order, in.indexes));
  }
  state.counters["nodes"] = static_cast<double>(in.doc.nodes.size());
}
BENCHMARK(BM_Placement)
    ->Arg(25)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- The open record -------------------------------------------------------
// What the editor pays per user action on a generated genogram: opening the
// record (normalisation and the first layout), adding a child (the kinship
// operation, the undo snapshot and the re-layout its new structure calls
// for), one keystroke in a first name (coalesced into the step of the
// keystrokes before it), the canvas view after a keystroke, alone and as the
// front end receives it (JSON text through the seam), a drag frame with its
// view, and the whole view written afresh.

#include <string>

#include "editor/editor_session.hpp"
#include "i18n/collation.hpp"
#include "native/icu_collator.hpp"
#include "seam/seam.hpp"

namespace {

zir::Json enregistrement(int personnes) {
  return zir::documentToJson(zir::genererGenogramme(personnes, 7));
}

void tailleSession(benchmark::internal::Benchmark* b) {
  for (int personnes : {100, 300, 1000}) b->Arg(personnes);
}

void BM_SessionOuvrir(benchmark::State& state) {
  const zir::Json record = enregistrement(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zir::EditorSession session(record);
    benchmark::DoNotOptimize(session.revision());
  }
}
BENCHMARK(BM_SessionOuvrir)->Apply(tailleSession)->Unit(benchmark::kMillisecond);

void BM_SessionAjoutEnfant(benchmark::State& state) {
  zir::EditorSession session(enregistrement(static_cast<int>(state.range(0))));
  double now = 0;
  for (auto _ : state) {
    now += 1000;
    benchmark::DoNotOptimize(session.addRelative("enfant", "patient", {}, now));
    state.PauseTiming();
    session.undo();  // back to the same document for the next round
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SessionAjoutEnfant)->Apply(tailleSession)->Unit(benchmark::kMillisecond);

void BM_SessionFrappePrenom(benchmark::State& state) {
  zir::EditorSession session(enregistrement(static_cast<int>(state.range(0))));
  std::string typed;
  double now = 0;
  for (auto _ : state) {
    now += 120;
    typed.push_back(static_cast<char>('a' + typed.size() % 26));
    session.updatePerson("patient", "identity", "firstName", typed, now);
  }
}
BENCHMARK(BM_SessionFrappePrenom)->Apply(tailleSession)->Unit(benchmark::kMicrosecond);

void BM_SessionVue(benchmark::State& state) {
  zir::EditorSession session(enregistrement(static_cast<int>(state.range(0))));
  const zir::OptionsVue options;
  double now = 0;
  for (auto _ : state) {
    state.PauseTiming();
    now += 120;
    session.updatePerson("patient", "identity", "firstName", std::to_string(now), now);
    state.ResumeTiming();
    benchmark::DoNotOptimize(session.viewText(options));
  }
}
BENCHMARK(BM_SessionVue)->Apply(tailleSession)->Unit(benchmark::kMicrosecond);

// The anonymisation mode switched on and off, each time answered as the
// changes the canvas receives (every person is written again); then a
// keystroke under a mode, which must stay one node.
void BM_SessionBasculeAnonymat(benchmark::State& state) {
  zir::setTextCollator(zir::makeIcuCollator());
  zir::EditorSession session(enregistrement(static_cast<int>(state.range(0))));
  zir::OptionsVue plain;
  zir::OptionsVue codes;
  codes.anonymat = zir::ModeAnonymat::codes;
  std::uint64_t version = 0;
  bool on = false;
  for (auto _ : state) {
    on = !on;
    const std::string answer = session.viewChanges(on ? codes : plain, version);
    // The answer opens with {"version":N,
    version = std::stoull(answer.substr(std::string_view(R"({"version":)").size()));
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_SessionBasculeAnonymat)->Apply(tailleSession)->Unit(benchmark::kMicrosecond);

void BM_SessionFrappeAnonymisee(benchmark::State& state) {
  zir::setTextCollator(zir::makeIcuCollator());
  zir::EditorSession session(enregistrement(static_cast<int>(state.range(0))));
  zir::OptionsVue initials;
  initials.anonymat = zir::ModeAnonymat::initiales;
  double now = 0;
  for (auto _ : state) {
    state.PauseTiming();
    now += 120;
    session.updatePerson("patient", "identity", "firstName", std::to_string(now), now);
    state.ResumeTiming();
    benchmark::DoNotOptimize(session.viewText(initials));
  }
}
BENCHMARK(BM_SessionFrappeAnonymisee)->Apply(tailleSession)->Unit(benchmark::kMicrosecond);

// One frame of a drag: the person moves, then the view follows.
void BM_SessionGlissement(benchmark::State& state) {
  zir::EditorSession session(enregistrement(static_cast<int>(state.range(0))));
  const zir::OptionsVue options;
  session.dragStart(0);
  zir::CanvasChange move;
  move.id = "patient";
  move.y = 0;
  move.dragging = true;
  double x = 0;
  for (auto _ : state) {
    x += 3;
    move.x = x;
    session.applyCanvasChanges({move}, x);
    benchmark::DoNotOptimize(session.viewText(options));
  }
}
BENCHMARK(BM_SessionGlissement)->Apply(tailleSession)->Unit(benchmark::kMicrosecond);

// The whole view written afresh, edges included, as after a change of structure.
void BM_VueCanevasComplete(benchmark::State& state) {
  const zir::EditorSession session(enregistrement(static_cast<int>(state.range(0))));
  const zir::OptionsVue options;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        zir::stringify(zir::vueCanevas(session.nodes(), session.edges(), options)));
  }
}
BENCHMARK(BM_VueCanevasComplete)->Apply(tailleSession)->Unit(benchmark::kMicrosecond);

void BM_SessionVueSeam(benchmark::State& state) {
  const std::string record = zir::stringify(enregistrement(static_cast<int>(state.range(0))));
  const zir::Json opened =
      zir::Json::parse(zir::seam::appeler("sessionOuvrir", "[" + record + "]"));
  const std::string handle = zir::stringify(opened["ok"]["session"]);
  double now = 0;
  for (auto _ : state) {
    state.PauseTiming();
    now += 120;
    zir::seam::appeler("sessionCommande",
                       "[" + handle +
                           ",{\"type\":\"updatePerson\",\"personId\":\"patient\","
                           "\"group\":\"identity\",\"field\":\"firstName\",\"value\":\"" +
                           std::to_string(static_cast<long long>(now)) + "\"}," +
                           zir::formatNumber(now) + "]");
    state.ResumeTiming();
    benchmark::DoNotOptimize(zir::seam::appeler("sessionVue", "[" + handle + ",{}]"));
  }
  zir::seam::appeler("sessionFermer", "[" + handle + "]");
}
BENCHMARK(BM_SessionVueSeam)->Apply(tailleSession)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- Automatic layout ----------------------------------------------------------
// The whole order search on a generated genogram, as the editor runs it when
// the structure changes; `evaluations` is the number of orders it placed and scored.

namespace {

void BM_organiserGenogramme(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  int evaluations = 0;
  for (auto _ : state) {
    zir::SuiviRecherche suivi;
    benchmark::DoNotOptimize(zir::organiserGenogramme(doc.nodes, doc.edges, suivi));
    evaluations = suivi.evaluations;
  }
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
  state.counters["evaluations"] = evaluations;
}
BENCHMARK(BM_organiserGenogramme)->Apply(tailles)->Unit(benchmark::kMillisecond);

// The same through the seam, as bench/wasm-bench.mjs times the WebAssembly
// build: the document read from its JSON text, the nodes written back.
void BM_organiserGenogrammeSeam(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  const std::string arguments = zir::stringify(zir::Json::array({zir::documentToJson(doc)}));
  for (auto _ : state)
    benchmark::DoNotOptimize(zir::seam::appeler("organiserGenogramme", arguments));
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_organiserGenogrammeSeam)->Apply(tailles)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- Branches of the layers panel -----------------------------------------------
// Asked again after every change in the editor: one depth-first search from
// the index patient, then the kept branches written out.

namespace {

void BM_findBranches(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  std::size_t branches = 0;
  for (auto _ : state) {
    const auto tree = zir::findBranches(doc.nodes, doc.edges, std::string("patient"));
    branches = tree.size();
    benchmark::DoNotOptimize(tree);
  }
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
  state.counters["top"] = static_cast<double>(branches);
}
BENCHMARK(BM_findBranches)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

// As the front end asks (app/engine.ts sends only ids, types, names, the
// patient flag and line ends): the JSON text read, the tree written back.
void BM_trouverBranchesSeam(benchmark::State& state) {
  const zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  zir::Json nodes = zir::Json::array();
  for (const zir::Node& node : doc.nodes) {
    const zir::Identity& identity = node.data.metadata.identity;
    zir::Json metadata = {
        {"identity", {{"firstName", identity.firstName}, {"lastName", identity.lastName}}},
        {"isPatient", node.data.metadata.isPatient}};
    nodes.push_back(
        {{"id", node.id}, {"type", node.type}, {"data", {{"metadata", std::move(metadata)}}}});
  }
  zir::Json edges = zir::Json::array();
  for (const zir::Edge& edge : doc.edges)
    edges.push_back({{"source", edge.source}, {"target", edge.target}});
  const std::string arguments = zir::stringify(
      zir::Json::array({{{"nodes", std::move(nodes)}, {"edges", std::move(edges)}}, nullptr}));
  // A refused call would be timed as a fast one: count the branches it gives.
  const zir::Json answer = zir::Json::parse(zir::seam::appeler("trouverBranches", arguments));
  if (!answer.contains("ok")) state.SkipWithError("trouverBranches refused the arguments");
  for (auto _ : state) benchmark::DoNotOptimize(zir::seam::appeler("trouverBranches", arguments));
  state.counters["bytes"] = static_cast<double>(arguments.size());
  state.counters["top"] = answer.contains("ok") ? static_cast<double>(answer["ok"].size()) : 0;
}
BENCHMARK(BM_trouverBranchesSeam)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- Family pattern analysis ----------------------------------------------------
// The analysis panel recomputes after every change while it is open: the
// generated genogram with its clinical reading (conditions, deaths, events,
// cutoffs, abuse), as the open record's session analyses it.

#include "document/family_analysis.hpp"

namespace {

void BM_analyseFamily(benchmark::State& state) {
  zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  zir::annoterGenogramme(doc, 7);
  for (auto _ : state) benchmark::DoNotOptimize(zir::analyseFamily(doc.nodes, doc.edges));
  state.counters["nodes"] = static_cast<double>(doc.nodes.size());
}
BENCHMARK(BM_analyseFamily)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same through the seam as the front end receives it: the session call
// and its JSON text.
void BM_sessionAnalyseFamille(benchmark::State& state) {
  zir::GenogramDocument doc = zir::genererGenogramme(static_cast<int>(state.range(0)), 7);
  zir::annoterGenogramme(doc, 7);
  const zir::Json opened = zir::Json::parse(zir::seam::appeler(
      "sessionOuvrir", zir::stringify(zir::Json::array({zir::documentToJson(doc)}))));
  const std::string args = "[" + zir::stringify(opened["ok"]["session"]) + "]";
  for (auto _ : state) benchmark::DoNotOptimize(zir::seam::appeler("sessionAnalyseFamille", args));
  zir::seam::appeler("sessionFermer", args);
}
BENCHMARK(BM_sessionAnalyseFamille)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
