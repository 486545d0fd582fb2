#pragma once
// Small genograms written in a few lines for tests: persons, couples (a union
// node with its two halves) and children lines.

#include <string>
#include <utility>

#include "document/document.hpp"

namespace zir::testing {

class FamilyBuilder {
 public:
  FamilyBuilder& person(std::string id, std::string birthDate = {}, std::string gender = {}) {
    doc.nodes.push_back(makePerson(std::move(id), "", "", std::move(gender), std::move(birthDate)));
    return *this;
  }

  FamilyBuilder& patient(std::string id, std::string birthDate = {}) {
    person(std::move(id), std::move(birthDate));
    doc.nodes.back().data.metadata.isPatient = true;
    return *this;
  }

  // The union node `unionId` and the halves of `left` then `right`, in that
  // edge order; `dateUnion` goes on the right half, as the editor stores it.
  FamilyBuilder& couple(const std::string& unionId, const std::string& left,
                        const std::string& right, std::string dateUnion = {}) {
    doc.nodes.push_back(makeUnion(unionId));
    half(unionId, left, kHandleUnionLeft);
    half(unionId, right, kHandleUnionRight);
    doc.edges.back().data.dateUnion = std::move(dateUnion);
    return *this;
  }

  FamilyBuilder& half(const std::string& unionId, const std::string& partner,
                      std::string_view handle) {
    doc.edges.push_back(makeCoupleEdge(nextEdge(), partner, "right", unionId, std::string(handle)));
    return *this;
  }

  // A children line from a union node, or from a single parent's `bottom`.
  FamilyBuilder& child(const std::string& source, const std::string& childId) {
    bool fromUnion = false;
    for (const Node& node : doc.nodes)
      fromUnion = fromUnion || (node.id == source && node.isUnion());
    doc.edges.push_back(makeFiliationEdge(
        nextEdge(), source,
        fromUnion ? std::string(kHandleUnionChildren) : std::string(kHandleBottom), childId));
    return *this;
  }

  // A direct bond between two persons.
  FamilyBuilder& bond(const std::string& id, const std::string& a, const std::string& b,
                      std::string structuralType, std::string emotionalType = "normale") {
    Edge edge = makeFiliationEdge(id, a, "right", b);
    edge.targetHandle = std::string(kHandleLeft);
    edge.data.structuralType = std::move(structuralType);
    edge.data.emotionalType = std::move(emotionalType);
    doc.edges.push_back(std::move(edge));
    return *this;
  }

  GenogramDocument doc;

  // "g12": written so as not to trip g++ 12's false -Wrestrict on "g" + text.
  static std::string numbered(std::string_view prefix, int n) {
    std::string out(prefix);
    out += std::to_string(n);
    return out;
  }

 private:
  std::string nextEdge() { return numbered("e", ++edges_); }
  int edges_ = 0;
};

}  // namespace zir::testing
