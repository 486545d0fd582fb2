#pragma once
// Generation numbers: the index patient's row is 0, parents above (negative),
// children below. Partners share their union's row unless their own
// generations disagree, in which case the union follows the later one.
// Also read outside the layout (twins across generations are refused, handles
// of new links are chosen by generation, the pattern analysis compares them).

#include <string>
#include <vector>

#include "document/document.hpp"
#include "document/id_map.hpp"

namespace zir {

// The first person whose `isPatient` is set, or empty when there is none.
std::string indexPatientId(const std::vector<Node>& nodes);

// Node id -> generation, for every node, in node order. `patientId` may be
// empty (or name no node): each connected part then has its first-met group
// at 0. Relations with an end that is not a node are ignored.
IdMap<int> computeGenerations(const std::vector<Node>& nodes, const std::vector<Edge>& relations,
                              const std::string& patientId);

}  // namespace zir
