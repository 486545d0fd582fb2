/*
 * Tests analyseFamily, which turns a genogram's nodes and edges into counters, cross-generation
 * patterns, marked bonds, a chronology, missing data and contradictions. It also tests
 * analysisBadges, analysisDate and generationLabel. Family builds small documents with
 * caller-chosen person and union ids and generated edge ids, and the summary helpers flatten each
 * result list into strings so a whole list compares at once. A table of worked examples feeds one
 * looped test, and separate tests cover node ids, contradiction keys, English texts, damaged input
 * and date parsing. The fixture sets French before and after each test because the texts follow
 * the interface language.
 */
#include "document/family_analysis.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// ---- Small genograms with named persons ---------------------------------------

struct Family {
  GenogramDocument doc;
  // Counts the edges made so far. id() advances it, so edges are named e1, e2 and so on in
  // creation order across halves, child lines and bonds.
  int edges = 0;

  // Each person is a woman surnamed Roux, born in 1960 unless a birth date is given; passing ""
  // leaves the birth unknown. The returned reference points into doc.nodes and is good only until
  // the next node is added.
  Node& person(const std::string& id, const std::string& firstName,
               const std::string& birthDate = "1960") {
    doc.nodes.push_back(makePerson(id, firstName, "Roux", "femme", birthDate));
    return doc.nodes.back();
  }
  Node& patient(const std::string& id, const std::string& firstName,
                const std::string& birthDate = "1960") {
    Node& node = person(id, firstName, birthDate);
    node.data.metadata.isPatient = true;
    return node;
  }
  // The union node and one half per partner, in edge order; `dateUnion` on
  // every half keeps the union dated unless told otherwise.
  std::vector<Edge*> couple(const std::string& unionId, const std::vector<std::string>& partners,
                            const std::string& dateUnion = "1980") {
    // Partners take union-left and union-right in turn by index, so a third partner gets
    // union-left again. Passing "" as dateUnion leaves the union undated. The returned pointers
    // into doc.edges last only until the next edge is added.
    doc.nodes.push_back(makeUnion(unionId));
    const std::size_t first = doc.edges.size();
    for (std::size_t i = 0; i < partners.size(); ++i) {
      doc.edges.push_back(
          makeCoupleEdge(id(), partners[i], "right", unionId,
                         std::string(i % 2 == 0 ? kHandleUnionLeft : kHandleUnionRight)));
      doc.edges.back().data.dateUnion = dateUnion;
    }
    std::vector<Edge*> out;
    for (std::size_t i = first; i < doc.edges.size(); ++i) out.push_back(&doc.edges[i]);
    return out;
  }
  void child(const std::string& unionId, const std::string& childId) {
    doc.edges.push_back(
        makeFiliationEdge(id(), unionId, std::string(kHandleUnionChildren), childId));
  }
  Edge& bond(const std::string& a, const std::string& b, const std::string& quality,
             const std::string& direction = "") {
    // The bond is built as a child line and then retyped: handle left and structural type "normal"
    // make it a direct line from a to b. It carries the given quality and direction, and the
    // returned reference lasts only until the next edge is added.
    Edge edge = makeFiliationEdge(id(), a, "right", b);
    edge.targetHandle = std::string(kHandleLeft);
    edge.data.structuralType = "normal";
    edge.data.emotionalType = quality;
    edge.data.direction = direction;
    doc.edges.push_back(std::move(edge));
    return doc.edges.back();
  }

 private:
  std::string id() {
    std::string out = "e";
    out += std::to_string(++edges);
    return out;
  }
};

PersonEvent personEvent(std::string date, std::string description) {
  PersonEvent event;
  event.date = std::move(date);
  event.description = std::move(description);
  return event;
}

RelationEvent relationEvent(std::string date, std::string description) {
  RelationEvent event;
  event.date = std::move(date);
  event.description = std::move(description);
  return event;
}

// ---- Readable summaries of a result ---------------------------------------------

std::string counters(const AnalyseFamille& result) {
  std::string out;
  for (const CompteurAnalyse& item : result.compteurs) {
    if (!out.empty()) out += " ";
    out += item.cle + "=" + std::to_string(item.n);
  }
  return out;
}

// Writes each pattern as "texte | detail"; the other helpers likewise keep one field, or two
// joined by " | ".
std::vector<std::string> patterns(const AnalyseFamille& result) {
  std::vector<std::string> out;
  for (const SchemaAnalyse& item : result.schemas) out.push_back(item.texte + " | " + item.detail);
  return out;
}

std::vector<std::string> bonds(const AnalyseFamille& result) {
  std::vector<std::string> out;
  for (const LienMarquant& item : result.liensMarquants) out.push_back(item.texte);
  return out;
}

std::vector<std::string> chronology(const AnalyseFamille& result) {
  std::vector<std::string> out;
  for (const EntreeChronologie& item : result.chronologie)
    out.push_back(item.affiche + " | " + item.texte);
  return out;
}

// Writes each missing item as "key count", the form the table uses.
std::vector<std::string> missing(const AnalyseFamille& result) {
  std::vector<std::string> out;
  for (const ElementAnalyse& item : result.manques)
    out.push_back(item.cle + " " + std::to_string(item.n));
  return out;
}

std::vector<std::string> contradictions(const AnalyseFamille& result) {
  std::vector<std::string> out;
  for (const ElementAnalyse& item : result.incoherences) out.push_back(item.libelle);
  return out;
}

// Throws for an absent key, so the test fails instead of reading past the list.
const CompteurAnalyse& counter(const AnalyseFamille& result, const std::string& cle) {
  for (const CompteurAnalyse& item : result.compteurs) {
    if (item.cle == cle) return item;
  }
  throw std::runtime_error("no counter " + cle);
}

using Ids = std::vector<std::string>;

class FamilyAnalysis : public ::testing::Test {
 protected:
  // Texts come from the interface language, so every test starts and ends in French.
  void SetUp() override { setLanguage(Langue::fr); }
  void TearDown() override { setLanguage(Langue::fr); }
};

// ---- Worked examples ----------------------------------------------------------------

struct Example {
  const char* name;
  std::function<GenogramDocument()> build;
  // Each expectation is a list flattened by the helpers above, and an empty one means the analysis
  // must report nothing of that kind.
  std::string counters;
  std::vector<std::string> patterns;
  std::vector<std::string> bonds;
  std::vector<std::string> chronology;
  std::vector<std::string> missing;
  std::vector<std::string> contradictions;
};

// The table is built once, on the first call, and kept static; each build lambda returns a fresh
// document.
const std::vector<Example>& examples() {
  static const std::vector<Example> table{
      {"one person with no data: nothing to count, one birth missing",
       [] {
         Family f;
         // With no name and no birth date, the only finding is the missing birth.
         f.patient("patient", "", "");
         return f.doc;
       },
       "",
       {},
       {},
       {},
       {"manque-naissance 1"},
       {}},

      {"a condition shared by a grandmother and her granddaughter, the patient",
       [] {
         Family f;
         // Rose and Léa share the condition two generations apart through Marie. The counter
         // therefore gives 2, and the pattern runs from G-2 to G0, with generations counted from
         // the patient.
         f.patient("lea", "Léa", "1985").data.metadata.identity.clinical = {"illnessMental"};
         f.person("paul", "Paul", "1955");
         f.person("marie", "Marie", "1957");
         f.person("rose", "Rose", "1930").data.metadata.identity.clinical = {"illnessMental"};
         f.person("jean", "Jean", "1928");
         f.couple("u1", {"paul", "marie"});
         f.child("u1", "lea");
         f.couple("u2", {"jean", "rose"});
         f.child("u2", "marie");
         return f.doc;
       },
       "illnessMental=2",
       {"Trouble psychique sur 2 générations | Rose (G-2) → Léa (G0)"},
       {},
       {},
       {},
       {}},

      {"a divorced couple whose bond is cut off",
       [] {
         Family f;
         f.patient("anne", "Anne");
         f.person("bruno", "Bruno");
         std::vector<Edge*> halves = f.couple("u1", {"anne", "bruno"});
         // The divorce is set on one half and the cutoff on the other, and each is counted once
         // for the union.
         halves[1]->data.structuralType = "divorce";
         halves[0]->data.emotionalType = "rompue";
         return f.doc;
       },
       "separation=1 rompu=1",
       {},
       {"Divorce : Anne et Bruno", "Lien rompu : Anne et Bruno"},
       {},
       {},
       {}},

      {"an event carried by both halves of a union counts once",
       [] {
         Family f;
         f.patient("anne", "Anne");
         f.person("bruno", "Bruno");
         // Both halves carry the same event, yet the result counts one event and lists one
         // chronology line.
         for (Edge* half : f.couple("u1", {"anne", "bruno"}))
           half->data.timeline = {relationEvent("1990", "Déménagement")};
         return f.doc;
       },
       "evenements=1",
       {},
       {},
       {"1990 | Anne et Bruno — Déménagement"},
       {},
       {}},

      {"a stillborn child marked deceased is no death and misses nothing",
       [] {
         Family f;
         f.patient("anne", "Anne");
         // A stillborn child marked deceased adds no death and, unlike the person in the first
         // example, no missing birth, even without a birth date.
         Identity& child = f.person("bebe", "", "").data.metadata.identity;
         child.lifeSymbol = "mort-ne";
         child.isDeceased = true;
         return f.doc;
       },
       "",
       {},
       {},
       {},
       {},
       {}},

      {"bonds between persons: abuse signs follow the direction, cutoffs point",
       [] {
         Family f;
         f.patient("anne", "Anne");
         f.person("bruno", "Bruno");
         f.person("claire", "");
         // The three abuse lines give violence=3. bToA points from Bruno to Anne, mutuelle points
         // both ways, and a line with no direction shows its source first. Only the plain cutoff
         // is counted and listed, while rompue-reparee and conflictuelle produce no item. An
         // unnamed person shows as "Sans nom".
         f.bond("anne", "bruno", "violence-physique", "bToA");
         f.bond("anne", "claire", "negligence");
         f.bond("bruno", "claire", "violence-psychologique", "mutuelle");
         f.bond("claire", "anne", "rompue");
         f.bond("bruno", "anne", "rompue-reparee");
         f.bond("anne", "bruno", "conflictuelle");
         return f.doc;
       },
       "rompu=1 violence=3",
       {},
       {"Violence physique : Anne ← Bruno", "Négligence : Anne → Sans nom",
        "Violence psychologique : Bruno ↔ Sans nom", "Lien rompu : Sans nom ⇸ Anne"},
       {},
       {},
       {}},

      {"two children of one union, one without a birth date",
       [] {
         Family f;
         f.patient("anne", "Anne");
         f.person("bruno", "Bruno");
         f.person("cleo", "Cléo", "1990");
         // Dan's missing date counts once as a missing birth, while the sibling-order entry counts
         // both children of the union.
         f.person("dan", "Dan", "");
         f.couple("u1", {"anne", "bruno"});
         f.child("u1", "cleo");
         f.child("u1", "dan");
         return f.doc;
       },
       "",
       {},
       {},
       {},
       {"manque-naissance 1", "manque-ordre-fratrie 2"},
       {}},

      {"a union with a single partner typed divorce",
       [] {
         Family f;
         f.patient("anne", "Anne");
         // A one-partner union typed divorce is counted and listed, and also reported as a divorce
         // that is not drawn.
         f.couple("u1", {"anne"})[0]->data.structuralType = "divorce";
         return f.doc;
       },
       "separation=1",
       {},
       {"Divorce : Anne"},
       {},
       {},
       {"Anne : divorce non dessiné"}},

      {"halves that disagree, an undated union, deaths with and without a year",
       [] {
         Family f;
         f.patient("anne", "Anne");
         f.person("bruno", "Bruno");
         Identity& carl = f.person("carl", "Carl").data.metadata.identity;
         carl.isDeceased = true;
         // Carl's approximate death enters the chronology as ~2001. Dora, deceased with no date,
         // adds a missing death, and both count as deaths.
         carl.deathDate = "vers 2001";
         f.person("dora", "Dora").data.metadata.identity.isDeceased = true;
         std::vector<Edge*> halves = f.couple("u1", {"anne", "bruno"});
         // Halves with different emotional types give one contradiction on the quality of the
         // relation.
         halves[0]->data.emotionalType = "conflictuelle";
         halves[1]->data.emotionalType = "fusionnelle";
         // The empty dateUnion makes u2 count as a union without a date.
         f.couple("u2", {"carl", "dora"}, "");
         return f.doc;
       },
       "deces=2",
       {},
       {},
       {"~2001 | Décès de Carl"},
       {"manque-deces 1", "manque-date-union 1"},
       {"Anne et Bruno : qualité de la relation"}},

      {"the chronology sorts on its key, a day-first date before full dates of its year",
       [] {
         Family f;
         // All five events are counted, but only the three with a readable date and a non-blank
         // description reach the chronology. Keys sort as text: "1975", then "1980" from the
         // day-first date, then "1980-01-01", so the year-only key comes before the full date of
         // its year.
         f.patient("anne", "Anne").data.metadata.timeline = {
             personEvent("1980-01-01", "Entrée à l'école"), personEvent("12/05/1980", "Accident"),
             personEvent("avant 1975", "Naissance du frère"), personEvent("plus tard", "Illisible"),
             personEvent("1990", "  ")};
         return f.doc;
       },
       "evenements=5",
       {},
       {},
       {"avant 1975 | Anne — Naissance du frère", "1980 | Anne — Accident",
        "01/01/1980 | Anne — Entrée à l'école"},
       {},
       {}},
  };
  return table;
}

// SCOPED_TRACE tags every failure with the example's name, and all six lists are compared even
// when one of them fails.
TEST_F(FamilyAnalysis, WorkedExamples) {
  for (const Example& example : examples()) {
    SCOPED_TRACE(example.name);
    const GenogramDocument doc = example.build();
    const AnalyseFamille result = analyseFamily(doc.nodes, doc.edges);
    EXPECT_EQ(counters(result), example.counters);
    EXPECT_EQ(patterns(result), example.patterns);
    EXPECT_EQ(bonds(result), example.bonds);
    EXPECT_EQ(chronology(result), example.chronology);
    EXPECT_EQ(missing(result), example.missing);
    EXPECT_EQ(contradictions(result), example.contradictions);
  }
}

// The ids each item isolates on the canvas.
TEST_F(FamilyAnalysis, ItemsNameTheNodesTheyConcern) {
  Family f;
  f.patient("lea", "Léa", "1985").data.metadata.identity.clinical = {"illnessMental"};
  f.person("paul", "Paul", "");
  f.person("marie", "Marie", "1957");
  f.person("rose", "Rose", "1930").data.metadata.identity.clinical = {"illnessMental", "addiction"};
  f.person("jean", "Jean", "1928");
  std::vector<Edge*> parents = f.couple("u1", {"paul", "marie"});
  parents[0]->data.structuralType = "separation";
  f.child("u1", "lea");
  f.couple("u2", {"jean", "rose"});
  f.child("u2", "marie");
  // Léa's second event is entirely empty but still counted, which gives evenements=2.
  f.doc.nodes[0].data.metadata.timeline = {personEvent("2001", "Bac"), personEvent("", "")};

  const AnalyseFamille result = analyseFamily(f.doc.nodes, f.doc.edges);
  // The counters come out as addiction, illnessMental, separation, evenements, not in the order
  // the persons were added.
  EXPECT_EQ(counters(result), "addiction=1 illnessMental=2 separation=1 evenements=2");
  EXPECT_EQ(counter(result, "illnessMental").noeuds, (Ids{"lea", "rose"}));
  // A separation names its union first and then the partners in half order.
  EXPECT_EQ(counter(result, "separation").noeuds, (Ids{"u1", "paul", "marie"}));
  EXPECT_EQ(counter(result, "separation").couleur, "#64748b");
  EXPECT_EQ(counter(result, "separation").libelle, "Séparations / divorces");
  ASSERT_EQ(result.schemas.size(), 1U);
  // The pattern lists the older generation first, Rose before Léa.
  EXPECT_EQ(result.schemas[0].noeuds, (Ids{"rose", "lea"}));
  EXPECT_EQ(result.liensMarquants.at(0).texte, "Séparation : Paul et Marie");
  EXPECT_EQ(result.liensMarquants.at(0).noeuds, (Ids{"u1", "paul", "marie"}));
  ASSERT_EQ(result.manques.size(), 1U);
  // Paul is the only person without a birth date.
  EXPECT_EQ(result.manques[0].noeuds, (Ids{"paul"}));
  EXPECT_EQ(result.manques[0].libelle, "Naissance non renseignée");

  // The dots follow the counters' order; union nodes get none.
  const IdMap<std::vector<PastilleAnalyse>> badges = analysisBadges(result.compteurs, f.doc.nodes);
  ASSERT_NE(badges.find("rose"), nullptr);
  ASSERT_EQ(badges.find("rose")->size(), 2U);
  EXPECT_EQ((*badges.find("rose"))[0].libelle, "Abus de substances");
  EXPECT_EQ((*badges.find("rose"))[1].couleur, "#6d28d9");
  ASSERT_NE(badges.find("lea"), nullptr);
  EXPECT_EQ(badges.find("lea")->size(), 2U);  // illnessMental, then her dated events
  EXPECT_EQ(badges.find("u1"), nullptr);
  EXPECT_EQ(badges.find("jean"), nullptr);
}

TEST_F(FamilyAnalysis, ContradictionsCarryTheirKeysAndHelp) {
  Family f;
  f.patient("anne", "Anne");
  f.person("bruno", "Bruno");
  std::vector<Edge*> halves = f.couple("u1", {"anne", "bruno"});
  // Halves with different divorce dates give a disagreement keyed by union and field. Its help
  // text quotes both values and the one the diagram shows.
  halves[0]->data.dateDivorce = "1995";
  halves[1]->data.dateDivorce = "1996";
  // A one-partner separation is keyed rupture-invisible plus the union id, and it names the
  // partner before the union.
  f.couple("u2", {"bruno"})[0]->data.structuralType = "separation";
  // A half whose partner is gone still shows its breakup as missing.
  f.couple("u3", {"ghost"})[0]->data.structuralType = "divorce";

  const AnalyseFamille result = analyseFamily(f.doc.nodes, f.doc.edges);
  // Contradictions come in the order of their unions here: u1, u2, u3.
  ASSERT_EQ(result.incoherences.size(), 3U);
  const ElementAnalyse& desaccord = result.incoherences[0];
  EXPECT_EQ(desaccord.cle, "desaccord-u1-dateDivorce");
  EXPECT_EQ(desaccord.libelle, "Anne et Bruno : date de divorce");
  EXPECT_EQ(desaccord.aide,
            "Les deux moitiés du trait ne disent pas la même chose (« 1995 » d'un côté, « 1996 » "
            "de l'autre). Le schéma affiche « 1996 » ; ouvrez le trait pour trancher.");
  EXPECT_EQ(desaccord.n, 1);
  EXPECT_EQ(desaccord.noeuds, (Ids{"u1", "anne", "bruno"}));
  EXPECT_EQ(result.incoherences[1].cle, "rupture-invisible-u2");
  EXPECT_EQ(result.incoherences[1].libelle, "Bruno : séparation non dessiné");
  EXPECT_EQ(result.incoherences[1].noeuds, (Ids{"bruno", "u2"}));
  EXPECT_EQ(result.incoherences[2].libelle, "Une union : divorce non dessiné");
  EXPECT_EQ(result.incoherences[2].noeuds, (Ids{"u3"}));
}

TEST_F(FamilyAnalysis, TextsFollowTheInterfaceLanguage) {
  // The language is switched before building, and TearDown puts French back.
  setLanguage(Langue::en);
  Family f;
  f.patient("anne", "Anne").data.metadata.identity.isDeceased = true;
  f.doc.nodes.back().data.metadata.identity.deathDate = "before 2001";
  f.person("bruno", "");
  std::vector<Edge*> halves = f.couple("u1", {"anne", "bruno"});
  halves[0]->data.structuralType = "divorce";
  // consanguinity force on one half and off on the other is a contradiction. The unnamed partner
  // reads as "Unnamed", and "before 2001" is kept as written.
  halves[0]->data.consanguinity = "force";
  halves[1]->data.consanguinity = "off";

  const AnalyseFamille result = analyseFamily(f.doc.nodes, f.doc.edges);
  EXPECT_EQ(bonds(result), (std::vector<std::string>{"Divorce: Anne and Unnamed"}));
  EXPECT_EQ(chronology(result), (std::vector<std::string>{"before 2001 | Death of Anne"}));
  EXPECT_EQ(contradictions(result), (std::vector<std::string>{"Anne and Unnamed: consanguinity"}));
  EXPECT_EQ(counter(result, "deces").libelle, "Deaths");
}

// A damaged file: unreadable dates, persons without names, unions with one
// and three partners, a child that is its own ancestor, lines to nowhere.
TEST_F(FamilyAnalysis, DamagedDocumentsStillGetAnAnswer) {
  Family f;
  // The unknown condition "inconnu" is not counted; only the two addictions are.
  f.patient("p", "", "le printemps").data.metadata.identity.clinical = {"addiction", "inconnu"};
  f.person("a", "Ada", "1950-13-45").data.metadata.identity.clinical = {"addiction"};
  f.person("b", "", "??");
  f.person("c", "Cyd", "");
  // A three-partner union is still analysed, and its divorce lists all three names.
  std::vector<Edge*> three = f.couple("u1", {"a", "b", "c"}, "");
  three[2]->data.structuralType = "divorce";
  f.child("u1", "p");
  f.child("u1", "b");  // b is a partner of the union it descends from
  f.couple("u2", {"p"}, "");
  f.child("u2", "a");  // a descends from p, p from a: the filiation loops
  f.child("u2", "c");
  f.child("u2", "nobody");
  f.child("missing-union", "c");
  f.bond("a", "nobody", "violence-physique");
  f.doc.nodes[0].data.metadata.timeline = {personEvent("jamais", "Illisible")};

  AnalyseFamille result;
  // result is declared first so the macro can assign it; the main check is that loops, dangling
  // lines and unreadable dates raise nothing.
  ASSERT_NO_THROW(result = analyseFamily(f.doc.nodes, f.doc.edges));
  EXPECT_EQ(counters(result), "addiction=2 separation=1 evenements=1");
  EXPECT_EQ(bonds(result), (std::vector<std::string>{"Divorce : Ada et Sans nom et Cyd"}));
  // What cannot be placed in time is listed as missing.
  EXPECT_EQ(missing(result),
            (std::vector<std::string>{"manque-naissance 4", "manque-ordre-fratrie 4",
                                      "manque-date-union 1"}));
  // The single event has no readable date, so nothing reaches the chronology.
  EXPECT_TRUE(result.chronologie.empty());
  // The pattern is still found on whatever generations the loop gives.
  ASSERT_EQ(result.schemas.size(), 1U);
  EXPECT_EQ(result.schemas[0].noeuds.size(), 2U);
  EXPECT_EQ(analysisBadges(result.compteurs, f.doc.nodes).size(), 4U);
}

// ---- Dates and generation labels -----------------------------------------------------

TEST_F(FamilyAnalysis, AnalysisDate) {
  // tri is the sort key and affiche the displayed form; a null tri means the text must not parse
  // at all.
  struct Case {
    const char* text;
    const char* tri;  // null: none
    const char* affiche;
  };
  // A full ISO date keeps its key and is shown day first, while a day-first or month/year text
  // keeps only its year. "vers" becomes "~", "avant" and "après" stay as words, and surrounding
  // blanks are trimmed. Impossible months, days or calendar dates, plain words and blanks all give
  // nothing.
  const Case cases[] = {
      {"1980-05-12", "1980-05-12", "12/05/1980"},
      {" 1980-05-12 ", "1980-05-12", "12/05/1980"},
      {"vers 1980", "1980", "~1980"},
      {"avant 1982", "1982", "avant 1982"},
      {"après 1990", "1990", "après 1990"},
      {"12/05/1980", "1980", "1980"},
      {"5/1980", "1980", "1980"},
      {"1980", "1980", "1980"},
      {"", nullptr, nullptr},
      {"   ", nullptr, nullptr},
      {"autrefois", nullptr, nullptr},
      {"1980-13-45", nullptr, nullptr},
      {"1980-02-30", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<DateAnalyse> date = analysisDate(c.text);
    if (c.tri == nullptr) {
      EXPECT_FALSE(date.has_value());
      continue;
    }
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->tri, c.tri);
    EXPECT_EQ(date->affiche, c.affiche);
  }
  // The qualifier words follow the interface language, while "~" is the same in both languages.
  setLanguage(Langue::en);
  EXPECT_EQ(analysisDate("vers 1980")->affiche, "~1980");
  EXPECT_EQ(analysisDate("après 1990")->affiche, "after 1990");
}

TEST_F(FamilyAnalysis, GenerationLabel) {
  // Positive generations carry an explicit plus sign, and zero has none.
  EXPECT_EQ(generationLabel(0), "G0");
  EXPECT_EQ(generationLabel(2), "G+2");
  EXPECT_EQ(generationLabel(-2), "G-2");
}

}  // namespace
}  // namespace zir
