/*
 * Tests the spoken descriptions. describePerson reads a person by name, gender word and dates,
 * describeEdge gathers who a line joins, and describeLink turns that into a sentence ending with
 * the line's label. Each case is checked in French and in English through the global language,
 * which is set back to French at the end of each test.
 */
#include "document/spoken_descriptions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/family_builder.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// Every person built here has the id "p", which is enough for describePerson.
Node person(std::string first, std::string last, std::string gender, std::string born,
            bool deceased = false, std::string died = {}) {
  Node node =
      makePerson("p", std::move(first), std::move(last), std::move(gender), std::move(born));
  node.data.metadata.identity.isDeceased = deceased;
  node.data.metadata.identity.deathDate = std::move(died);
  return node;
}

struct Spoken {
  Langue langue;
  const char* expected;
};

// From the cases: names are trimmed, a full date is read as its year, and an unknown gender has no
// word and takes the masculine form in French. A death date is ignored without the deceased flag,
// an unreadable birth date is dropped, and blank names give the unnamed form.
TEST(SpokenDescriptions, APersonIsReadByNameGenderAndDatesInBothLanguages) {
  struct Case {
    const char* name;
    Node node;
    std::vector<Spoken> spoken;
  };
  const std::vector<Case> cases = {
      {"man born before",
       person("Paul", "", "homme", "avant 1930"),
       {{Langue::fr, "Paul, homme, né avant 1930"}, {Langue::en, "Paul, man, born before 1930"}}},
      {"woman about, dead in",
       person("Marie", "Durand", "femme", "vers 1950", true, "2010"),
       {{Langue::fr, "Marie Durand, femme, née vers 1950, décédée en 2010"},
        {Langue::en, "Marie Durand, woman, born about 1950, died in 2010"}}},
      {"non-binary, full date reads the year",
       person(" Alex ", "", "non-binaire", "12/05/1980", true, "après 2001"),
       {{Langue::fr, "Alex, non-binaire, né·e en 1980, décédé·e après 2001"},
        {Langue::en, "Alex, non-binary, born in 1980, died after 2001"}}},
      {"unknown gender: no word, masculine default",
       person("", "Morel", "inconnu", "vers 1900", true, "1970"),
       {{Langue::fr, "Morel, né vers 1900, décédé en 1970"},
        {Langue::en, "Morel, born about 1900, died in 1970"}}},
      {"death date without the deceased flag, unreadable birth date",
       person("Luc", "", "homme", "un jour", false, "2000"),
       {{Langue::fr, "Luc, homme"}, {Langue::en, "Luc, man"}}},
      {"unnamed, whatever the dates",
       person(" ", "\t", "femme", "1950", true, "2000"),
       {{Langue::fr, "Personne sans nom"}, {Langue::en, "Unnamed person"}}},
  };
  for (const Case& c : cases) {
    for (const Spoken& s : c.spoken) {
      // The trace names both the case and the language, so a failure shows which of the two
      // readings broke.
      SCOPED_TRACE(std::string(c.name) + " / " + std::string(cleLangue(s.langue)));
      setLanguage(s.langue);
      EXPECT_EQ(describePerson(c.node), s.expected);
    }
  }
  setLanguage(Langue::fr);
}

TEST(SpokenDescriptions, ALineIsReadByWhoItJoinsAndItsLabelInBothLanguages) {
  testing::FamilyBuilder family;
  // The nameless person is never given a first name, and line e5 reads it as "une personne sans
  // nom".
  family.person("anne").person("luc").person("marc").person("solo").person("nameless");
  family.doc.nodes[0].data.metadata.identity.firstName = "Anne";
  family.doc.nodes[1].data.metadata.identity.firstName = "Luc";
  family.doc.nodes[2].data.metadata.identity.firstName = "Marc";
  family.doc.nodes[3].data.metadata.identity.firstName = "Zoé";
  family.couple("u", "anne", "luc").child("u", "marc");  // e1 e2, e3
  family.half("alone", "solo", kHandleUnionLeft);        // e4
  family.doc.nodes.push_back(makeUnion("alone"));
  family.child("alone", "nameless");  // e5: a union without partners
  family.bond("b", "marc", "solo", "normal");
  family.doc.edges.back().data.eventLabel = "brouille en 2004";
  // "ghost" is not a node, so the couple line reads its partner as an unknown person.
  family.half("empty", "ghost", kHandleUnionLeft);  // e6: its partner is not a person
  family.doc.nodes.push_back(makeUnion("empty"));
  const std::vector<Node>& nodes = family.doc.nodes;
  const std::vector<Edge>& edges = family.doc.edges;
  // Finds a line by id and speaks it with its label; "?" makes a missing id fail against the
  // expected text.
  const auto spoken = [&](const std::string& id) {
    for (const Edge& edge : edges) {
      if (edge.id == id)
        return describeLink(describeEdge(edge, nodes, edges), edge.data.eventLabel);
    }
    return std::string("?");
  };
  struct Case {
    const char* edge;
    const char* fr;
    const char* en;
  };
  const std::vector<Case> cases = {
      {"e1", "Lien de couple entre Anne et Luc", "Couple line between Anne and Luc"},
      {"e3", "Filiation : Marc, enfant de Anne et Luc", "Parentage: Marc, child of Anne and Luc"},
      {"e4", "Lien de couple de Zoé", "Couple line of Zoé"},
      {"e5", "Filiation : une personne sans nom, enfant de Zoé",
       "Parentage: an unnamed person, child of Zoé"},
      {"b", "Lien entre Marc et Zoé, brouille en 2004",
       "Line between Marc and Zoé, brouille en 2004"},
      {"e6", "Lien de couple de personne inconnue", "Couple line of unknown person"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    setLanguage(Langue::fr);
    EXPECT_EQ(spoken(c.edge), c.fr);
    setLanguage(Langue::en);
    EXPECT_EQ(spoken(c.edge), c.en);
  }
  setLanguage(Langue::fr);

  // Three parents and none: the list and the line without parents.
  EdgeDescription three{"filiation", {"A", "B", "C"}, std::string("D"), false};
  EXPECT_EQ(describeLink(three, ""), "Filiation : D, enfant de A, B et C");
  EdgeDescription orphan{"filiation", {}, std::string("D"), false};
  EXPECT_EQ(describeLink(orphan, "  "), "Filiation vers D");
}

}  // namespace
}  // namespace zir
