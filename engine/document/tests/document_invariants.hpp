/*
 * Collects the rules a GenogramDocument breaks as readable strings, one per breach, and does not
 * stop at the first one. numberedId takes the counter value out of generated ids so that
 * invariantProblems can compare it with nextId. hasDescentLoop turns child lines into a
 * parent-to-child graph and walks it depth first. invariantProblems runs the node checks, then the
 * edge checks, then the whole-document checks, and ends by building and validating a record file.
 * Messages come out in that order, so a test can compare the whole list against an empty one.
 */
#pragma once
// The structure every reader of a genogram counts on, checked as a whole:
// unique ids below the counter, one index patient at most, no dangling line,
// one origin per person, one partner per union side, no pair bonded or
// coupled twice, no orphan union, no one descending from themselves, and a
// record file the import checks accept. Empty when all hold.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/cleanup.hpp"
#include "document/document.hpp"
#include "document/queries.hpp"
#include "document/record_file.hpp"

namespace zir::testing {

// Returns true and writes the number when the id is a known prefix followed only by digits;
// otherwise returns false and leaves number untouched. Hand-named ids such as "patient" are
// therefore never compared with the counter. "edge-12" gives 12, while "node-", "node-1a" and a
// 16-digit tail give false. Capping the tail at 15 digits keeps std::stoll from throwing on
// overflow.
inline bool numberedId(const std::string& id, long long& number) {
  for (const std::string prefix : {"node-", "union-", "edge-"}) {
    if (id.rfind(prefix, 0) != 0 || id.size() == prefix.size()) continue;
    const std::string digits = id.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 15)
      return false;
    number = std::stoll(digits);
    return true;
  }
  return false;
}

// Parent -> child over every children line, one-parent lines included.
inline bool hasDescentLoop(const GenogramDocument& doc) {
  // A child line from a union gives every partner of that union an arrow to the child. A line
  // whose source has no partners is treated as coming straight from that source. With Ann and Bob
  // on union U and a child line U→Cy, the map gets Ann→[Cy] and Bob→[Cy].
  std::map<std::string, std::vector<std::string>> children;
  for (const Edge& edge : doc.edges) {
    if (!isFiliation(edge)) continue;
    std::vector<std::string> parents = unionPartners(edge.source, doc.edges);
    if (parents.empty()) parents.push_back(edge.source);
    for (const std::string& parent : parents) children[parent].push_back(edge.target);
  }
  // Meeting a child that is still marked 1 means the current path has come back to its own
  // ancestor. Children marked 2 are skipped, so each person is expanded once even when several
  // starts reach them.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  for (const auto& start : children) {
    if (state[start.first] != 0) continue;
    // Each entry holds a person and the index of its next child to try, which replaces recursion
    // with an explicit stack.
    std::vector<std::pair<std::string, std::size_t>> stack{{start.first, 0}};
    state[start.first] = 1;
    while (!stack.empty()) {
      // The binding is taken again on every pass because emplace_back below may reallocate the
      // stack and leave older references dangling.
      auto& [node, next] = stack.back();
      // operator[] inserts an empty list for a person with no children; inserting into a std::map
      // keeps the outer loop's iterator valid.
      const std::vector<std::string>& below = children[node];
      if (next == below.size()) {
        state[node] = 2;
        stack.pop_back();
        continue;
      }
      const std::string child = below[next++];
      if (state[child] == 1) return true;
      if (state[child] == 0) {
        state[child] = 1;
        stack.emplace_back(child, 0);
      }
    }
  }
  return false;
}

// Each check appends one message per breach, so three nodes sharing one id give two duplicate
// messages. An empty result means every rule checked here holds.
inline std::vector<std::string> invariantProblems(const GenogramDocument& doc) {
  std::vector<std::string> problems;
  std::set<std::string> all;
  std::set<std::string> nodeIds;
  int patients = 0;
  // One set serves both nodes and edges, so a node and an edge with the same id also clash. With
  // nextId 9, "edge-9" and "node-12" are reported, while "edge-8" and "patient" pass.
  auto checkId = [&](const std::string& id) {
    if (!all.insert(id).second) problems.push_back("duplicate id " + id);
    long long number = 0;
    if (numberedId(id, number) && number >= doc.nextId) {
      problems.push_back(id + " not below nextId " + std::to_string(doc.nextId));
    }
  };
  for (const Node& node : doc.nodes) {
    checkId(node.id);
    nodeIds.insert(node.id);
    if (!node.isPerson() && !node.isUnion()) problems.push_back("node type " + node.type);
    if (node.isPerson() && node.data.metadata.isPatient) ++patients;
  }
  if (patients > 1) problems.push_back(std::to_string(patients) + " patients");

  std::map<std::string, int> origins;
  // The key joins target and handle, so a union may take one partner on union-left and one on
  // union-right, but not two on the same handle.
  std::map<std::string, int> sides;  // "union/handle"
  std::map<std::pair<std::string, std::string>, int> bonds;
  for (const Edge& edge : doc.edges) {
    checkId(edge.id);
    if (edge.type != kRelationType) problems.push_back(edge.id + " type " + edge.type);
    if (!nodeIds.count(edge.source) || !nodeIds.count(edge.target))
      problems.push_back(edge.id + " dangles");
    if (isFiliation(edge) && ++origins[edge.target] > 1)
      problems.push_back(edge.target + " has two origins");
    if (isCoupleHalf(edge) && ++sides[edge.target + "/" + edge.targetHandle] > 1) {
      problems.push_back(edge.target + " has two partners on " + edge.targetHandle);
    }
    // std::minmax orders the two ids, so A→B and B→A count as the same pair.
    if (isDirectBond(edge) && edge.data.structuralType != "filiation") {
      const auto pair = std::minmax(edge.source, edge.target);
      if (++bonds[{pair.first, pair.second}] > 1)
        problems.push_back(pair.first + " and " + pair.second + " bonded twice");
    }
  }
  // Only unions with exactly two partners are compared, and each pair is ordered the same way as
  // the bonds above.
  std::map<std::pair<std::string, std::string>, int> couples;
  for (const Node& node : doc.nodes) {
    if (!node.isUnion()) continue;
    std::vector<std::string> partners = unionPartners(node.id, doc.edges);
    if (partners.size() == 2) {
      const auto pair = std::minmax(partners[0], partners[1]);
      if (++couples[{pair.first, pair.second}] > 1)
        problems.push_back(pair.first + " and " + pair.second + " share two unions");
    }
  }
  // This reports when the cleanup pass would change anything; doc is const here, so the call
  // cannot alter it.
  if (removeOrphanUnions(doc.nodes, doc.edges).changed) problems.emplace_back("orphan union");
  if (hasDescentLoop(doc)) problems.emplace_back("someone descends from themselves");
  // A fixed record id and timestamp and an empty second argument are enough to run the export; the
  // check is whether validateRecordFile accepts what buildRecordFile writes for this document.
  const Json file = Json::parse(
      buildRecordFile("patient-1700000000000-abc", {}, doc, "2024-03-05T14:07:00.000Z"));
  if (const auto refusal = validateRecordFile(file))
    problems.push_back("record file refused: " + refusal->cle);
  return problems;
}

}  // namespace zir::testing
