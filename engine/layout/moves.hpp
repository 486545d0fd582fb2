#pragma once
// The local moves of the order search over the generation rows: gathering
// a sibship split by other families, swapping two partners around their
// union node, flipping a couple so that a person with two unions stands
// between its partners, swapping neighbouring sibship blocks, and following
// the current positions. Each move is a pure function of an order: it gives
// the new order, or nothing when the order would stay as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/document.hpp"
#include "layout/family_order.hpp"

namespace zir {

// What the moves read about the nodes of one genogram, by id (the first node
// with an id speaks for it). An id that names no node is neither a person
// nor a union node, is not pinned and has no family.
class IndexOrdre {
 public:
  IndexOrdre(const std::vector<Node>& nodes, const FamilyOrder& familles);

  bool estPersonne(const std::string& id) const;
  bool estUnion(const std::string& id) const;
  bool epingle(const std::string& id) const;
  bool miroir(const std::string& id) const;
  // The family source, or null when the node has none.
  const std::string* source(const std::string& id) const;
  // The distinct partners of a union node, couple lines in order.
  const std::vector<std::string>& partenaires(const std::string& unionId) const;
  // How many distinct unions a person has.
  std::size_t nombreUnions(const std::string& id) const;
  // The node was placed by the same walk as some pinned node (same `rootOf`).
  bool racineEpinglee(const std::string& id) const;
  // The position of the first node with this id in the node list, or -1.
  int noeud(const std::string& id) const;
  std::size_t nombrePersonnes() const { return personnes_; }

  // All of the above for one id in a single look-up; null for an id that
  // names no node.
  struct Fiche {
    int noeud = -1;
    bool personne = false;
    bool union_ = false;
    bool epingle = false;
    bool miroir = false;
    bool racineEpinglee = false;
    std::optional<std::string> source;
    std::vector<std::string> partenaires;
    std::size_t unions = 0;
  };
  const Fiche* fiche(const std::string& id) const;

 private:
  std::unordered_map<std::string, Fiche> fiches_;
  std::size_t personnes_ = 0;
};

// A run of a row: siblings with their union nodes and partners. `cle` is the
// family source of the person that opened it (none for a person without one
// or a union node).
struct BlocGeneration {
  std::optional<std::string> cle;
  std::vector<std::string> ids;
};

// The blocks of a row, in row order. Walking the row, a node joins the
// current block when it is a union node, when the node before it is a union
// node of which it is a partner, or when its family source is the block's
// key; otherwise it opens a new block.
std::vector<BlocGeneration> blocsGeneration(const std::vector<std::string>& row,
                                            const IndexOrdre& index);

// Which blocks a block may trade places with when a row is put in order of
// position: the free ones (none of its nodes, nor its key, on the patient's
// side), the mirrored ones (all of its nodes there, and its key when it has
// one), or none (a block astride both).
enum class ClasseBloc { aucune, libre, miroir };
ClasseBloc classeBloc(const BlocGeneration& bloc, const IndexOrdre& index);

// ---- Couple flip
// In each row, a union node t with exactly two partners, the right neighbour
// u one of them and the other, d, more than one place left of t: when d has
// exactly two unions, u exactly one, none of the three is pinned and they are
// all or none on the patient's side, u and t go just before d. Repeated until
// a scan of the row changes nothing.
std::optional<GenerationOrder> inverserCouple(const GenerationOrder& order,
                                              const IndexOrdre& index);

// ---- Partner swap
struct CandidatPartenaires {
  int generation = 0;
  std::size_t position = 0;  // of the left partner; the union node follows, then the other
  bool avecSource = false;   // one of the partners has a family source
};
// Every person, union node, person of a row where both persons are partners
// of that union node, none is pinned, all or none on the patient's side;
// those with a family source first, each group in row and position order.
std::vector<CandidatPartenaires> candidatsPartenaires(const GenerationOrder& order,
                                                      const IndexOrdre& index);
// The two partners of the candidate swapped.
std::optional<GenerationOrder> echangerPartenaires(const GenerationOrder& order,
                                                   const CandidatPartenaires& candidat);

// ---- Gathering split sibships
struct FratrieScindee {
  int generation = 0;
  std::string cle;
  std::size_t etrangers = 0;  // foreign blocks between the sibship's first and last block
};
// The sibships of each row whose blocks are not consecutive and whose span
// holds no pinned node; most foreign blocks first, then by generation, then
// by key.
std::vector<FratrieScindee> fratriesScindees(const GenerationOrder& order, const IndexOrdre& index);
// The key's blocks of the row brought next to its run of consecutive blocks
// with the most nodes (the first on ties): those before it just before it,
// those after it just after it, each in their order. Nothing when there is
// nothing to move, or when a pinned node stands in the sibship's span.
std::optional<GenerationOrder> rassemblerFratrie(const GenerationOrder& order, int generation,
                                                 const std::string& cle, const IndexOrdre& index);
// In each row, up to three times, the first split sibship (by its first
// block) without a pinned node in its span, gathered.
std::optional<GenerationOrder> rassemblerFratries(const GenerationOrder& order,
                                                  const IndexOrdre& index);

// ---- Following the current positions
// The blocks of each row put in the order of their x in a placement: `x`
// holds the x of each node of the index's node list (by position in it).
// Runs of blocks all free, or all on the patient's side (mirrored, so in
// descending x), are sorted, blocks of one sibship merged at the first one's
// x; a block without an x or a class, or with a pinned node, stays and ends
// the run.
std::optional<GenerationOrder> alignerSurPositions(const GenerationOrder& order,
                                                   const std::vector<double>& x,
                                                   const IndexOrdre& index);
// The same with the x of `places`, the index's nodes placed.
std::optional<GenerationOrder> alignerSurPositions(const GenerationOrder& order,
                                                   const std::vector<Node>& places,
                                                   const IndexOrdre& index);

// ---- Block swap
struct CandidatBlocs {
  int generation = 0;
  std::size_t indice = 0;  // the left block; the right one is the next
};
// Every pair of neighbouring blocks of a row where neither holds a pinned
// node or a node walked from the same root as a pinned node.
std::vector<CandidatBlocs> candidatsBlocs(const GenerationOrder& order, const IndexOrdre& index);
std::optional<GenerationOrder> echangerBlocs(const GenerationOrder& order, int generation,
                                             std::size_t indice, const IndexOrdre& index);

}  // namespace zir
