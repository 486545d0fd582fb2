/*
 * Tests how computeGenerations numbers each node relative to the patient: parents one lower,
 * children one higher, and partners on one generation with their union node. The result holds one
 * entry per node, in node order. Without a patient, each connected part starts at zero. Lines that
 * name unknown ids or form loops neither add entries nor leave a node out.
 */
#include "layout/generations.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "document/generator.hpp"
#include "document/tests/family_builder.hpp"

namespace zir {
namespace {

using testing::FamilyBuilder;

// The generations are copied into a sorted map, so comparisons ignore entry order;
// CountFromThePatient checks that order separately.
std::map<std::string, int> asMap(const IdMap<int>& generations) {
  return {generations.begin(), generations.end()};
}

// gp1 + gp2 (u-gp) -> dad; dad + mum (u-dm) -> patient; patient + partner
// (u-pp) -> kid1, kid2; pp1 + pp2 (u-in) -> partner. The patient is stored
// after the others, so no rule may rely on node order.
FamilyBuilder coreFamily() {
  FamilyBuilder b;
  // kid2 comes first and the patient is added last, so any rule tied to node order would show in
  // the expected map.
  for (const char* id : {"kid2", "gp1", "gp2", "dad", "mum", "partner", "pp1", "pp2", "kid1"}) {
    b.person(id);
  }
  b.patient("patient");
  b.couple("u-gp", "gp1", "gp2").child("u-gp", "dad");
  b.couple("u-dm", "dad", "mum").child("u-dm", "patient");
  b.couple("u-pp", "patient", "partner").child("u-pp", "kid1").child("u-pp", "kid2");
  b.couple("u-in", "pp1", "pp2").child("u-in", "partner");
  return b;
}

TEST(Generations, CountFromThePatient) {
  const FamilyBuilder b = coreFamily();
  EXPECT_EQ(indexPatientId(b.doc.nodes), "patient");
  const IdMap<int> generations = computeGenerations(b.doc.nodes, b.doc.edges, "patient");
  // Traced: u-dm is above the patient, so dad and mum are -1, and u-gp above dad gives -2. partner
  // shares the patient's 0, and u-in above partner puts the in-laws pp1 and pp2 at -1.
  const std::map<std::string, int> expected = {
      {"gp1", -2},  {"gp2", -2},    {"u-gp", -2},   {"dad", -1},  {"mum", -1},
      {"u-dm", -1}, {"patient", 0}, {"partner", 0}, {"u-pp", 0},  {"kid1", 1},
      {"kid2", 1},  {"pp1", -1},    {"pp2", -1},    {"u-in", -1},
  };
  EXPECT_EQ(asMap(generations), expected);
  // One entry per node, in node order.
  ASSERT_EQ(generations.size(), b.doc.nodes.size());
  for (std::size_t i = 0; i < b.doc.nodes.size(); ++i) {
    EXPECT_EQ(generations.entries()[i].first, b.doc.nodes[i].id);
  }
}

TEST(Generations, PartnersOfDifferentGenerationsLeaveTheUnionToTheLaterOne) {
  // The patient's union with an aunt, a generation above.
  FamilyBuilder b = coreFamily();
  b.person("aunt").child("u-gp", "aunt");
  // aunt is a child of u-gp like dad, so she is at -1 and the patient at 0. u-late takes 0, the
  // later of its partners' generations, and neither partner moves.
  b.couple("u-late", "aunt", "patient");
  const auto generations = asMap(computeGenerations(b.doc.nodes, b.doc.edges, "patient"));
  EXPECT_EQ(generations.at("aunt"), -1);
  EXPECT_EQ(generations.at("u-late"), 0);
  EXPECT_EQ(generations.at("patient"), 0);
  EXPECT_EQ(generations.at("gp1"), -2);
}

TEST(Generations, WithoutAPatientEachPartStartsAtItsFirstMetGroup) {
  FamilyBuilder b;
  b.person("child").person("a").person("b").couple("u1", "a", "b").child("u1", "child");
  b.person("c").person("d").couple("u2", "c", "d");
  b.doc.nodes.push_back(makeUnion("u-alone"));
  b.person("alone");
  // An empty id and an id naming no node give the same numbers. child is met first and takes 0;
  // its parents and u1 are -1. The c-d part, the lone union node and the lone person each start
  // again at 0.
  for (const std::string patient : {"", "nobody"}) {
    const std::map<std::string, int> expected = {
        {"child", 0}, {"a", -1}, {"b", -1},      {"u1", -1},   {"c", 0},
        {"d", 0},     {"u2", 0}, {"u-alone", 0}, {"alone", 0},
    };
    EXPECT_EQ(asMap(computeGenerations(b.doc.nodes, b.doc.edges, patient)), expected) << patient;
  }
}

TEST(Generations, LoopsAndDanglingLinesStillGiveEveryNodeAGeneration) {
  FamilyBuilder b;
  b.patient("patient").person("a").person("b").person("self");
  b.child("a", "b").child("b", "a");  // each the parent of the other
  b.child("b", "patient").child("self", "self");
  b.child("ghost", "patient").child("patient", "ghost");
  b.couple("u1", "patient", "phantom").child("u1", "a");
  const IdMap<int> generations = computeGenerations(b.doc.nodes, b.doc.edges, "patient");
  EXPECT_EQ(generations.size(), b.doc.nodes.size());
  // ghost and phantom appear only in lines, so they get no entry, while every real node still gets
  // one.
  EXPECT_FALSE(generations.contains("ghost"));
  EXPECT_FALSE(generations.contains("phantom"));
  EXPECT_EQ(*generations.find("patient"), 0);
}

TEST(Generations, GeneratedGenogramsKeepThePatientsParentsAbove) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    const GenogramDocument doc = genererGenogramme(300, seed);
    const IdMap<int> generations =
        computeGenerations(doc.nodes, doc.edges, indexPatientId(doc.nodes));
    ASSERT_EQ(generations.size(), doc.nodes.size());
    EXPECT_EQ(*generations.find("patient"), 0);
    for (const Edge& edge : doc.edges) {
      // Each filiation line into the patient must come from a source at -1.
      if (edge.target == "patient" && edge.data.structuralType == "filiation") {
        EXPECT_EQ(*generations.find(edge.source), -1) << seed;
      }
    }
  }
}

}  // namespace
}  // namespace zir
