#include "layout/search.hpp"

#include <string>

#include "layout/family_order.hpp"
#include "layout/generations.hpp"
#include "layout/placement.hpp"

namespace zir {

std::vector<Node> organiserGenogramme(const std::vector<Node>& nodes,
                                      const std::vector<Edge>& relations) {
  if (nodes.empty()) return nodes;
  const std::string patient = indexPatientId(nodes);
  const IdMap<int> generations = computeGenerations(nodes, relations, patient);
  const FamilyOrder indexes = ordonnerFamilles(nodes, relations, generations, patient);
  return placerNoeuds(nodes, nodesByIdOf(nodes), patient, generations, indexes.order, indexes);
}

}  // namespace zir
