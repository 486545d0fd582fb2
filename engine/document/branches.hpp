#pragma once
// Branches for the layers panel: families that hold to the core of the
// genogram through one person only (a partner's parents and siblings,
// in-laws, a stepfamily). Folding a branch hides its members from the canvas
// and from print; the document and the layout are left as they are.
//
// The structure graph joins the two ends of every edge that touches a union
// node (couple halves and children lines from unions), both ways; direct
// bonds and one-parent children lines join nothing. A person's branch is
// every node, other than the person, that the index patient no longer reaches
// in that graph once the person is taken out.

#include <optional>
#include <string>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "document/id_map.hpp"

namespace zir {

// Fewer persons than this and a family is not worth a fold of its own.
inline constexpr int kBrancheTailleMinimale = 2;

struct Branche {
  // The person through whom the branch holds to the rest; stays visible when folded.
  std::string attacheId;
  // First and last names joined by a space, or `notation.sansNom`.
  std::string nom;
  // Persons and union nodes cut off from the index patient without `attacheId`, in node order.
  std::vector<std::string> membres;
  // Persons among `membres`.
  int nbPersonnes = 0;
  // Branches nested inside this one, largest first, then by `attacheId`.
  std::vector<Branche> enfants;

  // {"attacheId", "nom", "membres", "nbPersonnes", "enfants"}
  Json toJson() const;
};

// One person of the core and what taking that person away cuts off from the
// index patient, whatever its size.
struct CandidatBranche {
  std::string attacheId;
  std::vector<std::string> membres;  // in node order
  int nbPersonnes = 0;
};

// For every person of the core other than the index patient, in node order.
// One depth-first search from the patient: a person cuts off exactly the
// subtrees of its search children whose low point does not climb above it.
// None without a patient, or when its id names no node.
std::vector<CandidatBranche> candidatsBranches(const std::vector<Node>& nodes,
                                               const std::vector<Edge>& edges,
                                               const std::optional<std::string>& patientId);

// The branch tree: the candidates of at least `tailleMinimale` persons, each
// nested inside the smallest other branch that holds its `attacheId`; every
// level ordered by `nbPersonnes`, largest first, then by `attacheId`.
std::vector<Branche> findBranches(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                                  const std::optional<std::string>& patientId,
                                  int tailleMinimale = kBrancheTailleMinimale);

// The members of every branch, at any depth, whose `attacheId` is folded, in
// tree order without repeats.
IdSet hiddenByBranches(const std::vector<Branche>& arbre, const IdSet& repliees);

struct SansMasques {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
};

// The nodes that are not hidden, and the edges touching none of the hidden nodes.
SansMasques withoutHidden(const std::vector<Node>& nodes, const std::vector<Edge>& edges,
                          const IdSet& hidden);

}  // namespace zir
