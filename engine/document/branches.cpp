#include "document/branches.hpp"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "base/js_text.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// The structure graph over node positions, as adjacency lists in one array.
// Only the first node of an id takes part: a repeated id is never reached.
struct StructureGraph {
  std::vector<int> debut;  // neighbours of v: voisins[debut[v] .. debut[v + 1])
  std::vector<int> voisins;
  std::unordered_map<std::string, int> position;
};

StructureGraph structureGraph(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  StructureGraph g;
  g.position.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i)
    g.position.emplace(nodes[i].id, static_cast<int>(i));

  std::vector<std::pair<int, int>> paires;
  paires.reserve(edges.size());
  for (const Edge& edge : edges) {
    const auto s = g.position.find(edge.source);
    const auto t = g.position.find(edge.target);
    if (s == g.position.end() || t == g.position.end() || s->second == t->second) continue;
    if (!nodes[static_cast<std::size_t>(s->second)].isUnion() &&
        !nodes[static_cast<std::size_t>(t->second)].isUnion())
      continue;
    paires.emplace_back(s->second, t->second);
  }

  g.debut.assign(nodes.size() + 1, 0);
  for (const auto& [a, b] : paires) {
    ++g.debut[static_cast<std::size_t>(a) + 1];
    ++g.debut[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t v = 0; v < nodes.size(); ++v) g.debut[v + 1] += g.debut[v];
  g.voisins.resize(paires.size() * 2);
  std::vector<int> suivant(g.debut.begin(), g.debut.end() - 1);
  for (const auto& [a, b] : paires) {
    g.voisins[static_cast<std::size_t>(suivant[static_cast<std::size_t>(a)]++)] = b;
    g.voisins[static_cast<std::size_t>(suivant[static_cast<std::size_t>(b)]++)] = a;
  }
  return g;
}

// One depth-first search of the core from the index patient, with what the
// cut vertices need: preorder numbers (a subtree is a run of them), subtree
// sizes, low points and search parents.
struct Recherche {
  int racine = -1;
  std::vector<int> ordre;           // core nodes in preorder
  std::vector<int> pre;             // preorder number, -1 outside the core
  std::vector<int> bas;             // lowest preorder reached from the subtree by one non-tree edge
  std::vector<int> taille;          // nodes in the subtree
  std::vector<int> parent;          // -1 for the patient
  std::vector<int> personnesAvant;  // persons among ordre[0 .. k)

  // Taking `parent[v]` out cuts `v`'s subtree off the patient.
  bool coupe(int v) const {
    const int u = parent[static_cast<std::size_t>(v)];
    return u >= 0 && bas[static_cast<std::size_t>(v)] >= pre[static_cast<std::size_t>(u)];
  }
  int personnesSousArbre(int v) const {
    const auto debut = static_cast<std::size_t>(pre[static_cast<std::size_t>(v)]);
    return personnesAvant[debut + static_cast<std::size_t>(taille[static_cast<std::size_t>(v)])] -
           personnesAvant[debut];
  }
};

Recherche rechercher(const std::vector<Node>& nodes, const StructureGraph& g, int racine) {
  const std::size_t n = nodes.size();
  Recherche r;
  r.racine = racine;
  r.pre.assign(n, -1);
  r.bas.assign(n, 0);
  r.taille.assign(n, 0);
  r.parent.assign(n, -1);

  // Iterative: a long line of descent must not exhaust the WebAssembly stack.
  std::vector<int> curseur(g.debut.begin(), g.debut.end() - 1);
  std::vector<int> pile{racine};
  r.pre[static_cast<std::size_t>(racine)] = 0;
  r.ordre.push_back(racine);
  while (!pile.empty()) {
    const int v = pile.back();
    const auto vi = static_cast<std::size_t>(v);
    if (curseur[vi] < g.debut[vi + 1]) {
      const int w = g.voisins[static_cast<std::size_t>(curseur[vi]++)];
      const auto wi = static_cast<std::size_t>(w);
      if (r.pre[wi] < 0) {
        r.pre[wi] = static_cast<int>(r.ordre.size());
        r.bas[wi] = r.pre[wi];
        r.parent[wi] = v;
        r.ordre.push_back(w);
        pile.push_back(w);
      } else {
        // The edge back to the parent counts too: harmless for cut vertices,
        // whose test is "not above the parent", not "strictly below it".
        r.bas[vi] = std::min(r.bas[vi], r.pre[wi]);
      }
      continue;
    }
    pile.pop_back();
    r.taille[vi] = static_cast<int>(r.ordre.size()) - r.pre[vi];
    const int u = r.parent[vi];
    if (u >= 0)
      r.bas[static_cast<std::size_t>(u)] = std::min(r.bas[static_cast<std::size_t>(u)], r.bas[vi]);
  }

  r.personnesAvant.assign(r.ordre.size() + 1, 0);
  for (std::size_t k = 0; k < r.ordre.size(); ++k)
    r.personnesAvant[k + 1] =
        r.personnesAvant[k] + (nodes[static_cast<std::size_t>(r.ordre[k])].isPerson() ? 1 : 0);
  return r;
}

// The patient's node position, or -1.
int positionPatient(const StructureGraph& g, const std::optional<std::string>& patientId) {
  if (!patientId) return -1;
  const auto found = g.position.find(*patientId);
  return found == g.position.end() ? -1 : found->second;
}

// What taking each core node out cuts off, as counts: nodes and persons.
struct Coupures {
  std::vector<int> noeuds;
  std::vector<int> personnes;
};

Coupures compterCoupures(const Recherche& r, std::size_t n) {
  Coupures c{std::vector<int>(n, 0), std::vector<int>(n, 0)};
  for (const int v : r.ordre) {
    if (!r.coupe(v)) continue;
    const auto u = static_cast<std::size_t>(r.parent[static_cast<std::size_t>(v)]);
    c.noeuds[u] += r.taille[static_cast<std::size_t>(v)];
    c.personnes[u] += r.personnesSousArbre(v);
  }
  return c;
}

// The nodes `u` cuts off, in node order: the subtrees of its children that it cuts.
std::vector<std::string> membresCoupes(const std::vector<Node>& nodes, const StructureGraph& g,
                                       const Recherche& r, int u, int total) {
  std::vector<int> positions;
  positions.reserve(static_cast<std::size_t>(total));
  const auto ui = static_cast<std::size_t>(u);
  for (int k = g.debut[ui]; k < g.debut[ui + 1]; ++k) {
    const int v = g.voisins[static_cast<std::size_t>(k)];
    if (r.parent[static_cast<std::size_t>(v)] != u || !r.coupe(v)) continue;
    const auto debut = static_cast<std::size_t>(r.pre[static_cast<std::size_t>(v)]);
    const auto fin = debut + static_cast<std::size_t>(r.taille[static_cast<std::size_t>(v)]);
    positions.insert(positions.end(), r.ordre.begin() + static_cast<std::ptrdiff_t>(debut),
                     r.ordre.begin() + static_cast<std::ptrdiff_t>(fin));
  }
  // A child reached by two lines to one union node was listed twice.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::vector<std::string> out;
  out.reserve(positions.size());
  for (const int p : positions) out.push_back(nodes[static_cast<std::size_t>(p)].id);
  return out;
}

std::string nomBranche(const Node& person) {
  const Identity& identity = person.data.metadata.identity;
  const std::string nom = std::string(trimJs(identity.firstName + " " + identity.lastName));
  return nom.empty() ? traduire("notation.sansNom") : nom;
}

void ordonner(std::vector<Branche>& niveau) {
  std::sort(niveau.begin(), niveau.end(), [](const Branche& a, const Branche& b) {
    if (a.nbPersonnes != b.nbPersonnes) return a.nbPersonnes > b.nbPersonnes;
    return a.attacheId < b.attacheId;
  });
}

void ajouterMasques(const std::vector<Branche>& niveau, const IdSet& repliees, IdSet& out) {
  for (const Branche& branche : niveau) {
    if (repliees.contains(branche.attacheId))
      for (const std::string& id : branche.membres) out.insert(id);
    ajouterMasques(branche.enfants, repliees, out);
  }
}

}  // namespace

Json Branche::toJson() const {
  Json enfantsJson = Json::array();
  for (const Branche& enfant : enfants) enfantsJson.push_back(enfant.toJson());
  return Json{{"attacheId", attacheId},
              {"nom", nom},
              {"membres", membres},
              {"nbPersonnes", nbPersonnes},
              {"enfants", std::move(enfantsJson)}};
}

std::vector<CandidatBranche> candidatsBranches(const std::vector<Node>& nodes,
                                               const std::vector<Edge>& edges,
                                               const std::optional<std::string>& patientId) {
  const StructureGraph g = structureGraph(nodes, edges);
  const int racine = positionPatient(g, patientId);
  if (racine < 0) return {};
  const Recherche r = rechercher(nodes, g, racine);
  const Coupures coupures = compterCoupures(r, nodes.size());

  std::vector<CandidatBranche> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int v = static_cast<int>(i);
    if (v == racine || r.pre[i] < 0 || !nodes[i].isPerson()) continue;
    out.push_back(
        {nodes[i].id, membresCoupes(nodes, g, r, v, coupures.noeuds[i]), coupures.personnes[i]});
  }
  return out;
}

std::vector<Branche> findBranches(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                  const std::optional<std::string>& patientId, int tailleMinimale) {
  const StructureGraph g = structureGraph(nodes, edges);
  const int racine = positionPatient(g, patientId);
  if (racine < 0) return {};
  const Recherche r = rechercher(nodes, g, racine);
  const Coupures coupures = compterCoupures(r, nodes.size());

  const auto gardee = [&](int v) {
    const auto vi = static_cast<std::size_t>(v);
    return v != racine && nodes[vi].isPerson() && coupures.personnes[vi] >= tailleMinimale;
  };

  // The smallest kept branch holding each node: the nearest search ancestor
  // that is kept and cuts off the subtree leading to the node. Cut-off sets
  // from one root are nested or disjoint, so nearer means smaller.
  std::vector<int> englobante(nodes.size(), -1);
  for (std::size_t k = 1; k < r.ordre.size(); ++k) {
    const int v = r.ordre[k];
    const int u = r.parent[static_cast<std::size_t>(v)];
    englobante[static_cast<std::size_t>(v)] =
        gardee(u) && r.coupe(v) ? u : englobante[static_cast<std::size_t>(u)];
  }

  // Built from the deepest in preorder up: a branch's nested ones all come
  // after it, so they are complete when it is handed to its own container.
  std::vector<Branche> construites(nodes.size());
  std::vector<Branche> racines;
  for (auto k = r.ordre.size(); k-- > 1;) {
    const int v = r.ordre[k];
    const auto vi = static_cast<std::size_t>(v);
    if (!gardee(v)) continue;
    Branche& branche = construites[vi];
    branche.attacheId = nodes[vi].id;
    branche.nom = nomBranche(nodes[vi]);
    branche.membres = membresCoupes(nodes, g, r, v, coupures.noeuds[vi]);
    branche.nbPersonnes = coupures.personnes[vi];
    ordonner(branche.enfants);
    const int parent = englobante[vi];
    if (parent < 0)
      racines.push_back(std::move(branche));
    else
      construites[static_cast<std::size_t>(parent)].enfants.push_back(std::move(branche));
  }
  ordonner(racines);
  return racines;
}

IdSet hiddenByBranches(const std::vector<Branche>& arbre, const IdSet& repliees) {
  IdSet out;
  if (!repliees.empty()) ajouterMasques(arbre, repliees, out);
  return out;
}

SansMasques withoutHidden(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                          const IdSet& hidden) {
  SansMasques out;
  out.nodes.reserve(nodes.size());
  out.edges.reserve(edges.size());
  for (const Node& node : nodes)
    if (!hidden.contains(node.id)) out.nodes.push_back(node);
  for (const Edge& edge : edges)
    if (!hidden.contains(edge.source) && !hidden.contains(edge.target)) out.edges.push_back(edge);
  return out;
}

}  // namespace zir
