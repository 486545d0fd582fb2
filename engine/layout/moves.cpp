/*
 * Builds the candidate moves of the row-order search: each move takes a GenerationOrder and
 * returns a changed copy, or nothing when no row would change. IndexOrdre first condenses the
 * nodes and the FamilyOrder into one record per id (kind, pin, mirror side, family source,
 * partners, union count, pinned walk root), and every move reads nodes only through it.
 * blocsGeneration cuts a row into blocks, and the gathering, aligning and block-swap moves reorder
 * those blocks and flatten them back into ids. Pinned nodes stop any move that would touch them,
 * and couple moves only touch triples lying wholly on or wholly off the mirror side.
 */
#include "layout/moves.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zir {
namespace {

// ---- Constants ---------------------------------------------------------------
constexpr int kRassemblementsParRangee = 3;  // sibships gathered in one row by the gather-all move

// Returned by reference for an id the index does not know, so callers always get a live empty
// vector.
const std::vector<std::string> kAucun;

bool contient(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The first row with this generation, or null when no row has it; the const overload below does
// the same for read-only orders.
GenerationRow* rangee(GenerationOrder& order, int generation) {
  for (GenerationRow& row : order) {
    if (row.generation == generation) return &row;
  }
  return nullptr;
}

const GenerationRow* rangee(const GenerationOrder& order, int generation) {
  for (const GenerationRow& row : order) {
    if (row.generation == generation) return &row;
  }
  return nullptr;
}

// Concatenates the blocks' ids in block order, turning a reordered block list back into a row.
std::vector<std::string> aplatir(const std::vector<BlocGeneration>& blocs) {
  std::vector<std::string> out;
  for (const BlocGeneration& bloc : blocs) out.insert(out.end(), bloc.ids.begin(), bloc.ids.end());
  return out;
}

bool tienEpingle(const BlocGeneration& bloc, const IndexOrdre& index) {
  return std::any_of(bloc.ids.begin(), bloc.ids.end(),
                     [&](const std::string& id) { return index.epingle(id); });
}

// The blocks of a key, in row order.
std::vector<std::size_t> blocsDe(const std::vector<BlocGeneration>& blocs, const std::string& cle) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < blocs.size(); ++i) {
    if (blocs[i].cle && *blocs[i].cle == cle) out.push_back(i);
  }
  return out;
}

// Expects a non-empty, ascending list, as blocsDe returns it. Indices {2,3,4} span 3 places for 3
// blocks and are consecutive; {2,4} span 3 places for 2 blocks and are not.
bool consecutifs(const std::vector<std::size_t>& indices) {
  return indices.back() - indices.front() + 1 == indices.size();
}

// Both ends are included, so a pinned block of the key itself also counts, not only the blocks
// between its pieces.
bool epingleEntre(const std::vector<BlocGeneration>& blocs, std::size_t first, std::size_t last,
                  const IndexOrdre& index) {
  for (std::size_t i = first; i <= last; ++i) {
    if (tienEpingle(blocs[i], index)) return true;
  }
  return false;
}

// Gathers the key's blocks of one row in place; true when the row changed.
bool rassemblerDans(std::vector<std::string>& ids, const std::string& cle,
                    const IndexOrdre& index) {
  const std::vector<BlocGeneration> blocs = blocsGeneration(ids, index);
  const std::vector<std::size_t> siens = blocsDe(blocs, cle);
  // Fewer than two pieces, or pieces already side by side, leave nothing to gather; a pin anywhere
  // in the span keeps the whole row as it is.
  if (siens.size() < 2 || consecutifs(siens)) return false;
  if (epingleEntre(blocs, siens.front(), siens.back(), index)) return false;

  // The run of consecutive blocks with the most nodes stays where it is.
  std::size_t debut = 0;
  std::size_t fin = 0;
  std::size_t meilleur = 0;
  // Each pass of this loop takes one maximal run of adjacent key blocks. The strict comparison
  // keeps the earliest of runs of equal size, and `k == 0` makes the first run the starting
  // choice.
  for (std::size_t k = 0; k < siens.size();) {
    std::size_t l = k;
    std::size_t taille = blocs[siens[k]].ids.size();
    while (l + 1 < siens.size() && siens[l + 1] == siens[l] + 1) {
      ++l;
      taille += blocs[siens[l]].ids.size();
    }
    if (taille > meilleur || k == 0) {
      meilleur = taille;
      debut = siens[k];
      fin = siens[l];
    }
    k = l + 1;
  }

  // Key blocks outside the chosen run are dropped from their places and re-emitted around it,
  // earlier ones just before it and later ones just after, each in row order; the other blocks
  // keep their relative order. With key blocks {1,2,5} of 1, 1 and 3 nodes, block 5 stays and the
  // row becomes 0,3,4,1,2,5.
  std::vector<BlocGeneration> out;
  for (std::size_t i = 0; i < blocs.size(); ++i) {
    const bool sien = blocs[i].cle && *blocs[i].cle == cle;
    if (sien && (i < debut || i > fin)) continue;
    if (i == debut) {
      for (std::size_t k : siens) {
        if (k < debut) out.push_back(blocs[k]);
      }
    }
    out.push_back(blocs[i]);
    if (i == fin) {
      for (std::size_t k : siens) {
        if (k > fin) out.push_back(blocs[k]);
      }
    }
  }
  std::vector<std::string> nouveaux = aplatir(out);
  // The blocks can come out in the same order they went in, so the flattened row is compared
  // before the row is reported as changed.
  if (nouveaux == ids) return false;
  ids = std::move(nouveaux);
  return true;
}

}  // namespace

// ---- Index -------------------------------------------------------------------

IndexOrdre::IndexOrdre(const std::vector<Node>& nodes, const FamilyOrder& familles) {
  fiches_.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    // Only the first node of an id gets a record; later duplicates are skipped.
    const auto [it, nouveau] = fiches_.try_emplace(node.id);
    if (!nouveau) continue;
    Fiche& f = it->second;
    // The node's position in `nodes`, used later to read that node's entry in a vector of x
    // positions built in the same order.
    f.noeud = static_cast<int>(i);
    f.personne = node.isPerson();
    f.union_ = node.isUnion();
    f.epingle = node.data.metadata.pinned.value_or(false);
    f.miroir = familles.mirrorSet.contains(node.id);
    if (const std::string* source = familles.parentUnionOfPerson.find(node.id)) f.source = *source;
    if (const auto* partners = familles.parentsByUnion.find(node.id)) {
      for (const std::string& partner : *partners) {
        // Partners keep their first couple-line order with repeats removed, so a union listed
        // twice still reports two partners.
        if (!contient(f.partenaires, partner)) f.partenaires.push_back(partner);
      }
    }
    if (const auto* unions = familles.unionsByPerson.find(node.id)) {
      std::unordered_set<std::string> distinctes(unions->begin(), unions->end());
      // Counts distinct unions, so a union listed twice for one person counts once.
      f.unions = distinctes.size();
    }
    if (f.personne) ++personnes_;
  }
  // Collects the walk roots that hold at least one pinned node; every node sharing such a root is
  // then marked, which lets a single pin freeze a whole in-law branch for block swaps.
  std::unordered_set<std::string> racines;
  for (const auto& [id, f] : fiches_) {
    if (!f.epingle) continue;
    if (const std::string* root = familles.rootOf.find(id)) racines.insert(*root);
  }
  for (auto& [id, f] : fiches_) {
    const std::string* root = familles.rootOf.find(id);
    f.racineEpinglee = root && racines.count(*root) > 0;
  }
}

// Every accessor below goes through this lookup and answers false, null, empty, 0 or -1 for an id
// the index does not know.
const IndexOrdre::Fiche* IndexOrdre::fiche(const std::string& id) const {
  const auto found = fiches_.find(id);
  return found == fiches_.end() ? nullptr : &found->second;
}

bool IndexOrdre::estPersonne(const std::string& id) const {
  const Fiche* f = fiche(id);
  return f && f->personne;
}
bool IndexOrdre::estUnion(const std::string& id) const {
  const Fiche* f = fiche(id);
  return f && f->union_;
}
bool IndexOrdre::epingle(const std::string& id) const {
  const Fiche* f = fiche(id);
  return f && f->epingle;
}
bool IndexOrdre::miroir(const std::string& id) const {
  const Fiche* f = fiche(id);
  return f && f->miroir;
}
// The pointer aims into the index's own record and stays valid only while the index does.
const std::string* IndexOrdre::source(const std::string& id) const {
  const Fiche* f = fiche(id);
  return f && f->source ? &*f->source : nullptr;
}
const std::vector<std::string>& IndexOrdre::partenaires(const std::string& unionId) const {
  const Fiche* f = fiche(unionId);
  return f ? f->partenaires : kAucun;
}
std::size_t IndexOrdre::nombreUnions(const std::string& id) const {
  const Fiche* f = fiche(id);
  return f ? f->unions : 0;
}
bool IndexOrdre::racineEpinglee(const std::string& id) const {
  const Fiche* f = fiche(id);
  return f && f->racineEpinglee;
}
int IndexOrdre::noeud(const std::string& id) const {
  const Fiche* f = fiche(id);
  return f ? f->noeud : -1;
}

// ---- Blocks ------------------------------------------------------------------

std::vector<BlocGeneration> blocsGeneration(const std::vector<std::string>& row,
                                            const IndexOrdre& index) {
  // Where each block starts and its key, found first, so that each block's
  // ids are copied in one go.
  struct Debut {
    std::size_t position;
    const std::string* cle;
  };
  std::vector<Debut> debuts;
  const IndexOrdre::Fiche* avant = nullptr;
  // A row's first id always opens a block; `avant` tracks the previous id's record whether it
  // joined or opened a block.
  for (std::size_t i = 0; i < row.size(); ++i) {
    const std::string& id = row[i];
    const IndexOrdre::Fiche* f = index.fiche(id);
    const bool estUnion = f && f->union_;
    const std::string* source = f && f->source ? &*f->source : nullptr;
    if (!debuts.empty()) {
      const std::string* cle = debuts.back().cle;
      // An id joins the open block when it is a union node, when it is a partner of the union just
      // before it, or when its family source equals the block's key. In [s1, U, p, s2], with s1
      // and s2 children of S and U the union of s1 and p, all four form one block keyed S.
      const bool joint = estUnion || (avant && avant->union_ && contient(avant->partenaires, id)) ||
                         (source && cle && *source == *cle);
      if (joint) {
        avant = f;
        continue;
      }
    }
    // A block's key is the family source of the person that opens it; a union opening a block, or
    // a person without a source, leaves it keyless, and later members never change the key.
    debuts.push_back({i, source && !estUnion ? source : nullptr});
    avant = f;
  }
  std::vector<BlocGeneration> blocs(debuts.size());
  for (std::size_t b = 0; b < debuts.size(); ++b) {
    // Each block runs up to the next block's start, or to the row's end for the last one.
    const std::size_t fin = b + 1 < debuts.size() ? debuts[b + 1].position : row.size();
    if (debuts[b].cle) blocs[b].cle = *debuts[b].cle;
    blocs[b].ids.assign(row.begin() + static_cast<std::ptrdiff_t>(debuts[b].position),
                        row.begin() + static_cast<std::ptrdiff_t>(fin));
  }
  return blocs;
}

ClasseBloc classeBloc(const BlocGeneration& bloc, const IndexOrdre& index) {
  const auto dansMiroir = [&](const std::string& id) { return index.miroir(id); };
  const bool cleMiroir = bloc.cle && index.miroir(*bloc.cle);
  // A block counts as mirror only when every member and its key are on the mirror side, as free
  // when none are, and as mixed otherwise; a keyless block is judged by its members alone.
  if (std::none_of(bloc.ids.begin(), bloc.ids.end(), dansMiroir) && !cleMiroir) {
    return ClasseBloc::libre;
  }
  if (std::all_of(bloc.ids.begin(), bloc.ids.end(), dansMiroir) && (!bloc.cle || cleMiroir)) {
    return ClasseBloc::miroir;
  }
  return ClasseBloc::aucune;
}

// ---- Couple flip -------------------------------------------------------------

std::optional<GenerationOrder> inverserCouple(const GenerationOrder& order,
                                              const IndexOrdre& index) {
  GenerationOrder out = order;
  bool change = false;
  for (GenerationRow& row : out) {
    std::vector<std::string>& ids = row.ids;
    // Each union node moves at most once; the bound only guards against a
    // row that is not a permutation.
    std::size_t reste = ids.size() + 1;
    bool rescan = true;
    while (rescan && reste > 0) {
      rescan = false;
      // Looks for a union t with a partner u just right of it and the other partner d further
      // left, with at least one id between d and t; when d is not left of t at all, `q` equals `p`
      // and the test below skips it too.
      for (std::size_t p = 0; p + 1 < ids.size(); ++p) {
        const std::string& t = ids[p];
        if (!index.estUnion(t)) continue;
        const std::vector<std::string>& partners = index.partenaires(t);
        if (partners.size() != 2) continue;
        const std::string& u = ids[p + 1];
        if (u != partners[0] && u != partners[1]) continue;
        const std::string& d = u == partners[0] ? partners[1] : partners[0];
        const auto at = std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(p), d);
        const std::size_t q = static_cast<std::size_t>(at - ids.begin());
        if (q + 1 >= p) continue;  // d is not more than one place left of t
        // Only d with exactly two unions and u with exactly one qualify, all three unpinned; the
        // mirror test adds booleans, so 0 or 3 means all off or all on the mirror side.
        if (index.nombreUnions(d) != 2 || index.nombreUnions(u) != 1) continue;
        if (index.epingle(d) || index.epingle(t) || index.epingle(u)) continue;
        const int miroirs = index.miroir(d) + index.miroir(t) + index.miroir(u);
        if (miroirs != 0 && miroirs != 3) continue;
        // Copies taken because `t` and `u` refer into `ids`, which the erase below changes.
        const std::string tId = t;
        const std::string uId = u;
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(p),
                  ids.begin() + static_cast<std::ptrdiff_t>(p) + 2);
        // The couple moves in front of d with its order flipped: [d, x, t, u] becomes [u, t, d,
        // x], putting the union between both partners. The row is then scanned again from its
        // start.
        ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(q), {uId, tId});
        change = true;
        rescan = true;
        --reste;
        break;
      }
    }
  }
  if (!change) return std::nullopt;
  return out;
}

// ---- Partner swap ------------------------------------------------------------

std::vector<CandidatPartenaires> candidatsPartenaires(const GenerationOrder& order,
                                                      const IndexOrdre& index) {
  // Candidates where at least one partner has a family source come first, then the others, each
  // group in row and position order.
  std::vector<CandidatPartenaires> avec;
  std::vector<CandidatPartenaires> sans;
  for (const GenerationRow& row : order) {
    const std::vector<std::string>& ids = row.ids;
    for (std::size_t p = 0; p + 2 < ids.size(); ++p) {
      const std::string& c = ids[p];
      const std::string& l = ids[p + 1];
      const std::string& u = ids[p + 2];
      // A candidate is a person, a union and a person in a row, both persons partners of that
      // union, all three unpinned and all on or all off the mirror side.
      if (!index.estUnion(l) || !index.estPersonne(c) || !index.estPersonne(u)) continue;
      const std::vector<std::string>& partners = index.partenaires(l);
      if (!contient(partners, c) || !contient(partners, u)) continue;
      if (index.epingle(c) || index.epingle(l) || index.epingle(u)) continue;
      const int miroirs = index.miroir(c) + index.miroir(l) + index.miroir(u);
      if (miroirs != 0 && miroirs != 3) continue;
      const bool avecSource = index.source(c) || index.source(u);
      (avecSource ? avec : sans).push_back({row.generation, p, avecSource});
    }
  }
  avec.insert(avec.end(), sans.begin(), sans.end());
  return avec;
}

std::optional<GenerationOrder> echangerPartenaires(const GenerationOrder& order,
                                                   const CandidatPartenaires& candidat) {
  const GenerationRow* row = rangee(order, candidat.generation);
  // The candidate is read against this order as given; only the row's existence, the range and the
  // two ids being distinct are checked here.
  if (!row || candidat.position + 2 >= row->ids.size()) return std::nullopt;
  if (row->ids[candidat.position] == row->ids[candidat.position + 2]) return std::nullopt;
  GenerationOrder out = order;
  std::vector<std::string>& ids = rangee(out, candidat.generation)->ids;
  // Swapping the two persons around their union mirrors the couple in place.
  std::swap(ids[candidat.position], ids[candidat.position + 2]);
  return out;
}

// ---- Split sibships ----------------------------------------------------------

std::vector<FratrieScindee> fratriesScindees(const GenerationOrder& order,
                                             const IndexOrdre& index) {
  std::vector<FratrieScindee> out;
  for (const GenerationRow& row : order) {
    const std::vector<BlocGeneration> blocs = blocsGeneration(row.ids, index);
    std::vector<std::string> cles;
    for (const BlocGeneration& bloc : blocs) {
      // Keys are taken in the order their first block appears in the row.
      if (bloc.cle && !contient(cles, *bloc.cle)) cles.push_back(*bloc.cle);
    }
    for (const std::string& cle : cles) {
      const std::vector<std::size_t> siens = blocsDe(blocs, cle);
      if (siens.size() < 2 || consecutifs(siens)) continue;
      if (epingleEntre(blocs, siens.front(), siens.back(), index)) continue;
      // `etrangers` counts the blocks of other keys inside the span: key blocks {1,2,5} span 5
      // places and leave 2 foreign blocks.
      out.push_back({row.generation, cle, siens.back() - siens.front() + 1 - siens.size()});
    }
  }
  // Most scattered sibships come first, then lower generations, then keys in string order.
  std::stable_sort(out.begin(), out.end(), [](const FratrieScindee& a, const FratrieScindee& b) {
    if (a.etrangers != b.etrangers) return a.etrangers > b.etrangers;
    if (a.generation != b.generation) return a.generation < b.generation;
    return a.cle < b.cle;
  });
  return out;
}

// Gathers one sibship of one row, as found by fratriesScindees; nothing when the row is missing or
// the gather changes nothing.
std::optional<GenerationOrder> rassemblerFratrie(const GenerationOrder& order, int generation,
                                                 const std::string& cle, const IndexOrdre& index) {
  const GenerationRow* row = rangee(order, generation);
  if (!row) return std::nullopt;
  std::vector<std::string> ids = row->ids;
  if (!rassemblerDans(ids, cle, index)) return std::nullopt;
  GenerationOrder out = order;
  rangee(out, generation)->ids = std::move(ids);
  return out;
}

std::optional<GenerationOrder> rassemblerFratries(const GenerationOrder& order,
                                                  const IndexOrdre& index) {
  GenerationOrder out = order;
  bool change = false;
  for (GenerationRow& row : out) {
    // Up to kRassemblementsParRangee gathers per row, each time on the first split, unpinned key
    // in block order; blocks are rebuilt every time because the previous gather moved them.
    for (int fois = 0; fois < kRassemblementsParRangee; ++fois) {
      const std::vector<BlocGeneration> blocs = blocsGeneration(row.ids, index);
      std::optional<std::string> choisie;
      std::vector<std::string> vues;
      for (const BlocGeneration& bloc : blocs) {
        if (!bloc.cle || contient(vues, *bloc.cle)) continue;
        vues.push_back(*bloc.cle);
        const std::vector<std::size_t> siens = blocsDe(blocs, *bloc.cle);
        if (siens.size() < 2 || consecutifs(siens)) continue;
        if (epingleEntre(blocs, siens.front(), siens.back(), index)) continue;
        choisie = *bloc.cle;
        break;
      }
      // The row stops early when no key qualifies or the chosen gather leaves the row unchanged.
      if (!choisie || !rassemblerDans(row.ids, *choisie, index)) break;
      change = true;
    }
  }
  if (!change) return std::nullopt;
  return out;
}

// ---- Following the current positions -----------------------------------------

std::optional<GenerationOrder> alignerSurPositions(const GenerationOrder& order,
                                                   const std::vector<double>& x,
                                                   const IndexOrdre& index) {
  // An id's x is read at its node index; an unknown id, an index beyond the vector or a NaN gives
  // no value.
  const auto xDe = [&](const std::string& id) -> std::optional<double> {
    const int n = index.noeud(id);
    if (n < 0 || static_cast<std::size_t>(n) >= x.size() || std::isnan(x[n])) return std::nullopt;
    return x[n];
  };

  GenerationOrder out = order;
  bool change = false;
  for (GenerationRow& row : out) {
    const std::vector<BlocGeneration> blocs = blocsGeneration(row.ids, index);
    struct Groupe {
      std::optional<std::string> cle;
      double x;
      std::vector<std::string> ids;
    };
    std::vector<BlocGeneration> resultat;
    std::vector<std::size_t> suite;
    ClasseBloc classeSuite = ClasseBloc::aucune;
    std::vector<std::optional<double>> xs(blocs.size());

    // Closes the current run of same-class blocks. Runs of fewer than two blocks are emitted as
    // they are; longer ones merge blocks of one key into a group at the first block's x, placed
    // where that key first appears, and sort the groups by x.
    const auto vider = [&] {
      if (suite.size() < 2) {
        for (std::size_t i : suite) resultat.push_back(blocs[i]);
        suite.clear();
        return;
      }
      std::vector<Groupe> groupes;
      for (std::size_t i : suite) {
        const BlocGeneration& bloc = blocs[i];
        auto meme = bloc.cle ? std::find_if(groupes.begin(), groupes.end(),
                                            [&](const Groupe& g) { return g.cle == bloc.cle; })
                             : groupes.end();
        if (meme == groupes.end()) {
          groupes.push_back({bloc.cle, *xs[i], bloc.ids});
        } else {
          meme->ids.insert(meme->ids.end(), bloc.ids.begin(), bloc.ids.end());
        }
      }
      // Mirror runs sort by decreasing x and free runs by increasing x; the stable sort keeps row
      // order on equal x. Blocks A(50), B(10), A'(key of A) give B, A+A' when free and A+A', B
      // when mirror.
      const bool descendant = classeSuite == ClasseBloc::miroir;
      std::stable_sort(groupes.begin(), groupes.end(), [&](const Groupe& a, const Groupe& b) {
        return descendant ? a.x > b.x : a.x < b.x;
      });
      for (Groupe& g : groupes) resultat.push_back({g.cle, std::move(g.ids)});
      suite.clear();
    };

    for (std::size_t i = 0; i < blocs.size(); ++i) {
      const BlocGeneration& bloc = blocs[i];
      const ClasseBloc classe = classeBloc(bloc, index);

      // A block's x is its key's x, and otherwise the smallest x among its members.
      if (bloc.cle) xs[i] = xDe(*bloc.cle);
      if (!xs[i]) {
        for (const std::string& id : bloc.ids) {
          const std::optional<double> v = xDe(id);
          if (v && (!xs[i] || *v < *xs[i])) xs[i] = v;
        }
      }
      // A block without an x, a mixed block or a block holding a pinned node stays in place and
      // cuts the runs on either side of it.
      if (!xs[i] || classe == ClasseBloc::aucune || tienEpingle(bloc, index)) {
        vider();
        resultat.push_back(bloc);
        continue;
      }
      // A change between free and mirror class closes the run, so a run never mixes the two.
      if (!suite.empty() && classe != classeSuite) vider();
      suite.push_back(i);
      classeSuite = classe;
    }
    vider();
    std::vector<std::string> ids = aplatir(resultat);
    if (ids != row.ids) {
      row.ids = std::move(ids);
      change = true;
    }
  }
  if (!change) return std::nullopt;
  return out;
}

std::optional<GenerationOrder> alignerSurPositions(const GenerationOrder& order,
                                                   const std::vector<Node>& places,
                                                   const IndexOrdre& index) {
  std::vector<double> x;
  x.reserve(places.size());
  // The x vector is indexed by the node index the IndexOrdre recorded, so `places` must list nodes
  // in the order the index was built from.
  for (const Node& node : places) x.push_back(node.position.x);
  return alignerSurPositions(order, x, index);
}

// ---- Block swap --------------------------------------------------------------

namespace {

// A block is fixed when any member is pinned or shares its walk root with a pinned node.
bool blocFixe(const BlocGeneration& bloc, const IndexOrdre& index) {
  return std::any_of(bloc.ids.begin(), bloc.ids.end(), [&](const std::string& id) {
    return index.epingle(id) || index.racineEpinglee(id);
  });
}

}  // namespace

// Every pair of adjacent blocks in a row where neither block is fixed, by the index of the left
// block.
std::vector<CandidatBlocs> candidatsBlocs(const GenerationOrder& order, const IndexOrdre& index) {
  std::vector<CandidatBlocs> out;
  for (const GenerationRow& row : order) {
    const std::vector<BlocGeneration> blocs = blocsGeneration(row.ids, index);
    for (std::size_t i = 0; i + 1 < blocs.size(); ++i) {
      if (!blocFixe(blocs[i], index) && !blocFixe(blocs[i + 1], index))
        out.push_back({row.generation, i});
    }
  }
  return out;
}

std::optional<GenerationOrder> echangerBlocs(const GenerationOrder& order, int generation,
                                             std::size_t indice, const IndexOrdre& index) {
  const GenerationRow* row = rangee(order, generation);
  if (!row) return std::nullopt;
  // Blocks are rebuilt from this order, so the index names the pair in this row as it stands; a
  // missing row, an index past the last pair or a fixed block gives nothing.
  std::vector<BlocGeneration> blocs = blocsGeneration(row->ids, index);
  if (indice + 1 >= blocs.size()) return std::nullopt;
  if (blocFixe(blocs[indice], index) || blocFixe(blocs[indice + 1], index)) return std::nullopt;
  std::swap(blocs[indice], blocs[indice + 1]);
  GenerationOrder out = order;
  rangee(out, generation)->ids = aplatir(blocs);
  return out;
}

}  // namespace zir
