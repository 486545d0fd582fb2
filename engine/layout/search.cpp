#include "layout/search.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "drawing/composer.hpp"
#include "drawing/diagnostics.hpp"
#include "layout/generations.hpp"
#include "layout/moves.hpp"
#include "layout/placement.hpp"
#include "layout/sweep.hpp"

namespace zir {
namespace {

// A pin is honoured only where the node can be drawn (positionDessinable):
// a pinned position that is not a number, or out of any drawing's reach,
// would spread through the sums of the placement.
bool epingleUtilisable(const Node& node) { return positionDessinable(node); }

bool epingle(const Node& node) { return node.data.metadata.pinned.value_or(false); }

// The nodes as the layout reads them when some pin cannot be honoured: that
// pin dropped. Nothing when every pin holds.
std::optional<std::vector<Node>> lisibles(const std::vector<Node>& nodes) {
  const auto intenable = [](const Node& node) { return epingle(node) && !epingleUtilisable(node); };
  if (std::none_of(nodes.begin(), nodes.end(), intenable)) return std::nullopt;
  std::vector<Node> out = nodes;
  for (Node& node : out) {
    if (intenable(node)) node.data.metadata.pinned = false;
  }
  return out;
}

// What the placement writes and the measures read of each node, without the
// rest of its record: copying whole records for a work list is not free.
std::vector<Node> allegees(const std::vector<Node>& nodes) {
  std::vector<Node> out(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    Node& lean = out[i];
    lean.id = node.id;
    lean.type = node.type;
    lean.position.x = node.position.x;
    lean.position.y = node.position.y;
    lean.data.metadata.pinned = node.data.metadata.pinned;
    lean.data.metadata.identity.gender = node.data.metadata.identity.gender;
    lean.data.metadata.identity.lifeSymbol = node.data.metadata.identity.lifeSymbol;
  }
  return out;
}

// The search counts a person under a couple line as much as a crossing, three
// times what the score gives it: the refinement packs the rows, so orders
// that part two partners by a whole sibship would otherwise win on width,
// and a couple drawn apart no longer reads as one.
constexpr double kSurpoidsEnjambement = 2;

struct Etat {
  GenerationOrder ordre;
  std::vector<double> x;  // the x of every node, in node order
  ScoreMiseEnPage score;
  double note = 0;  // the score, persons under couple lines weighing more
};

int croisementsEtEnjambements(const Etat& e) {
  return e.score.dessin.fil + e.score.dessin.conj + e.score.dessin.enj;
}

// One search over one genogram: the generations, the family order, the
// placement tables, the diagnostic context and the remembered positions are
// read once; each evaluation then only places an order and measures it.
class Recherche {
 public:
  Recherche(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
            SuiviRecherche& suivi)
      : patient_(indexPatientId(nodes)),
        generations_(computeGenerations(nodes, relations, patient_)),
        familles_(ordonnerFamilles(nodes, relations, generations_, patient_)),
        parId_(nodesByIdOf(nodes)),
        placement_(nodes, parId_, patient_, generations_, familles_),
        contexte_(nodes, relations),
        inversions_(nodes),
        index_(nodes, familles_),
        places_(allegees(nodes)),
        suivi_(suivi) {
    placement_.affiner(true);
  }

  Etat chercher() {
    const Etat depart = evaluer(familles_.order);
    Etat a = balayer(ameliorer(depart), depart);
    std::optional<Etat> b;
    if (auto inverse = inverserCouple(familles_.order, index_)) b = ameliorer(evaluer(*inverse));
    // A flipped start that its improvement leaves no better than the family
    // order's is not deepened: the deepening of the family order's start
    // tries the couple flip again, from a better order.
    if (b && !(b->note < a.note)) b.reset();
    Etat resultat = approfondir(std::move(a));
    if (b) {
      Etat autre = approfondir(std::move(*b));
      if (autre.note < resultat.note) resultat = std::move(autre);
    }
    return resultat;
  }

  // The placed nodes of an order.
  std::vector<Node> placer(const GenerationOrder& ordre) { return placement_.placer(ordre); }
  // The same written into `out`, a list of the same nodes: only positions
  // of nodes laid out (not pinned) are set.
  void placer(const GenerationOrder& ordre, std::vector<Node>& out) {
    placement_.placer(ordre, out);
  }

 private:
  // An order already evaluated in this search (different moves, or the two
  // starting orders, can lead to the same one) is taken from memory.
  Etat evaluer(GenerationOrder ordre) {
    ++suivi_.evaluations;
    const std::uint64_t cle = empreinte(ordre);
    const auto [debut, fin] = memoire_.equal_range(cle);
    for (auto it = debut; it != fin; ++it) {
      if (memeOrdre(evalues_[it->second].ordre, ordre)) {
        ++suivi_.reprises;
        return evalues_[it->second];
      }
    }
    placement_.placer(ordre, places_);
    Etat e;
    e.ordre = std::move(ordre);
    e.score.dessin = contexte_.mesurer(places_);
    e.score.inv = inversions_.compter(places_);
    e.note = noteMiseEnPage(e.score) + kSurpoidsEnjambement * e.score.dessin.enj;
    e.x.reserve(places_.size());
    for (const Node& node : places_) e.x.push_back(node.position.x);
    memoire_.emplace(cle, evalues_.size());
    evalues_.push_back(e);
    return e;
  }

  // FNV-1a over 64-bit words: each id eight bytes at a time, its last bytes
  // and its length in one more word (a byte at a time costs more than
  // placing a small order).
  static std::uint64_t empreinte(const GenerationOrder& ordre) {
    std::uint64_t h = 14695981039346656037ull;
    const auto mot = [&](std::uint64_t m) {
      h ^= m;
      h *= 1099511628211ull;
    };
    for (const GenerationRow& row : ordre) {
      mot(static_cast<std::uint32_t>(row.generation));
      for (const std::string& id : row.ids) {
        std::size_t k = 0;
        for (; k + 8 <= id.size(); k += 8) {
          std::uint64_t m;
          std::memcpy(&m, id.data() + k, 8);
          mot(m);
        }
        std::uint64_t reste = id.size();
        for (; k < id.size(); ++k) reste = (reste << 8) | static_cast<unsigned char>(id[k]);
        mot(reste);
      }
      mot(~std::uint64_t{0});  // end of the row
    }
    return h;
  }

  static bool memeOrdre(const GenerationOrder& a, const GenerationOrder& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t r = 0; r < a.size(); ++r) {
      if (a[r].generation != b[r].generation || a[r].ids != b[r].ids) return false;
    }
    return true;
  }

  // Keeps `candidat` when it scores strictly lower.
  bool adopter(Etat& courant, Etat&& candidat) {
    if (!(candidat.note < courant.note)) return false;
    courant = std::move(candidat);
    if (suivi_.adoption) suivi_.adoption(courant.ordre, placer(courant.ordre), courant.score);
    return true;
  }

  // Evaluates the order a move gives, when it gives one; true when adopted.
  bool essayer(Etat& courant, std::optional<GenerationOrder>&& ordre) {
    if (!ordre) return false;
    return adopter(courant, evaluer(std::move(*ordre)));
  }

  // The rows of the family order reordered by the crossing-reduction sweep
  // over the sibship blocks, improved, and kept instead of `e` when it
  // scores better. The sweep starts from the family order as placed, which
  // remembered places do not change: laying out a laid-out genogram again
  // sweeps to the same order.
  Etat balayer(Etat e, const Etat& depart) {
    if (auto balaye = balayerRangees(depart.ordre, depart.x, index_)) {
      adopter(e, ameliorer(evaluer(std::move(*balaye))));
    }
    return e;
  }

  // Passes of following the positions and gathering split sibships, while a
  // pass keeps something.
  Etat ameliorer(Etat e) {
    for (int pass = 0; pass < kPassesAmelioration; ++pass) {
      std::vector<FratrieScindee> fratries = fratriesScindees(e.ordre, index_);
      if (fratries.size() > kFratriesParPasse) fratries.resize(kFratriesParPasse);
      bool adopte = essayer(e, alignerSurPositions(e.ordre, e.x, index_));
      for (const FratrieScindee& f : fratries) {
        adopte = essayer(e, rassemblerFratrie(e.ordre, f.generation, f.cle, index_)) || adopte;
      }
      adopte = essayer(e, rassemblerFratries(e.ordre, index_)) || adopte;
      if (!adopte) break;
    }
    return e;
  }

  // Up to `passes` passes and `budget` evaluations in all: each pass tries the
  // current order's candidates in turn (a move that changes nothing does not
  // count), keeps the first better one and starts the next pass from it; a
  // pass without adoption ends the step.
  template <typename Candidats, typename Mouvement>
  void premiereAmelioration(Etat& e, int passes, int budget, Candidats candidats,
                            Mouvement mouvement) {
    int evaluations = 0;
    for (int pass = 0; pass < passes && evaluations < budget; ++pass) {
      bool adopte = false;
      for (const auto& c : candidats(e.ordre)) {
        if (evaluations >= budget) break;
        std::optional<GenerationOrder> ordre = mouvement(e.ordre, c);
        if (!ordre) continue;
        ++evaluations;
        if (adopter(e, evaluer(std::move(*ordre)))) {
          adopte = true;
          break;
        }
      }
      if (!adopte) break;
    }
  }

  Etat approfondir(Etat e) {
    // Partners swapped around their union node, while lines still cross or
    // pass over persons.
    if (croisementsEtEnjambements(e) > 0) {
      int evaluations = 0;
      for (const CandidatPartenaires& c : candidatsPartenaires(e.ordre, index_)) {
        if (evaluations >= kEchangesPartenaires) break;
        std::optional<GenerationOrder> ordre = echangerPartenaires(e.ordre, c);
        if (!ordre) continue;
        ++evaluations;
        if (adopter(e, evaluer(std::move(*ordre))) && croisementsEtEnjambements(e) == 0) break;
      }
    }
    // The couple flip, placed and improved as a whole.
    if (croisementsEtEnjambements(e) > 0) {
      if (auto inverse = inverserCouple(e.ordre, index_)) {
        adopter(e, ameliorer(evaluer(std::move(*inverse))));
      }
    }
    // Split sibships gathered one at a time, the first better one kept.
    premiereAmelioration(
        e, kPassesRassemblement, kRassemblements,
        [&](const GenerationOrder& ordre) { return fratriesScindees(ordre, index_); },
        [&](const GenerationOrder& ordre, const FratrieScindee& f) {
          return rassemblerFratrie(ordre, f.generation, f.cle, index_);
        });
    // Neighbouring blocks swapped, the first better swap kept.
    const int budget =
        index_.nombrePersonnes() > kPersonnesGrand ? kEchangesBlocsGrand : kEchangesBlocs;
    premiereAmelioration(
        e, kPassesBlocs, budget,
        [&](const GenerationOrder& ordre) { return candidatsBlocs(ordre, index_); },
        [&](const GenerationOrder& ordre, const CandidatBlocs& c) {
          return echangerBlocs(ordre, c.generation, c.indice, index_);
        });
    return e;
  }

  std::string patient_;
  IdMap<int> generations_;
  FamilyOrder familles_;
  IdMap<std::size_t> parId_;
  PlacementPrepare placement_;
  ContexteDiagnostic contexte_;
  Inversions inversions_;
  IndexOrdre index_;
  std::vector<Node> places_;  // the nodes as the last evaluation placed them
  std::unordered_multimap<std::uint64_t, std::size_t> memoire_;  // order print -> `evalues_`
  std::vector<Etat> evalues_;
  SuiviRecherche& suivi_;
};

}  // namespace

namespace {

// Writes the positions of the order found into `out`, the same nodes as
// `nodes` (or their lean copies); a pin that could not be honoured keeps its
// flag and takes its new place.
void organiserDans(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
                   SuiviRecherche& suivi, std::vector<Node>& out) {
  const std::optional<std::vector<Node>> lus = lisibles(nodes);
  Recherche recherche(lus ? *lus : nodes, relations, suivi);
  const GenerationOrder ordre = recherche.chercher().ordre;
  recherche.placer(ordre, out);
}

}  // namespace

std::vector<Node> organiserGenogramme(const std::vector<Node>& nodes,
                                      const std::vector<Edge>& relations, SuiviRecherche& suivi) {
  if (nodes.empty()) return nodes;
  std::vector<Node> out = nodes;
  organiserDans(nodes, relations, suivi, out);
  return out;
}

std::vector<Position> positionsOrganisees(const std::vector<Node>& nodes,
                                          const std::vector<Edge>& relations) {
  std::vector<Position> out;
  if (nodes.empty()) return out;
  std::vector<Node> places = allegees(nodes);
  SuiviRecherche suivi;
  organiserDans(nodes, relations, suivi, places);
  out.reserve(places.size());
  for (const Node& node : places) out.push_back(node.position);
  return out;
}

std::vector<Node> organiserGenogramme(const std::vector<Node>& nodes,
                                      const std::vector<Edge>& relations) {
  SuiviRecherche suivi;
  return organiserGenogramme(nodes, relations, suivi);
}

}  // namespace zir
