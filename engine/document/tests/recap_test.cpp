/*
 * Tests the events recap built from a genogram document. collectRecordEvents turns person and
 * union records into events keyed by "cle", and recapSortKey gives each event its sort key.
 * filterRecapEvents and sortRecapEvents narrow and reorder those events, and buildEventsFile
 * exports the ones chosen. The fixture sets French and an ICU collator before each test, because
 * labels and name order depend on both. The helpers build facts and couple halves, list the keys
 * so a whole ordering is compared in one assertion, and pick an event out by its key.
 */
#include "document/recap.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/queries.hpp"
#include "i18n/catalogue.hpp"
#include "i18n/collation.hpp"
#include "native/icu_collator.hpp"

namespace zir {
namespace {

class Recap : public ::testing::Test {
 protected:
  void SetUp() override {
    setLanguage(Langue::fr);
    // Without this collator, names would compare by bytes, and the person ordering checked later
    // would put "Émile" after "Zoé".
    setTextCollator(makeIcuCollator());
  }
  // The language is global state shared by every test, and one test below switches to English, so
  // French is restored after each test.
  void TearDown() override { setLanguage(Langue::fr); }
};

PersonEvent personEvent(std::string date, std::string description, std::string type) {
  PersonEvent event;
  event.date = std::move(date);
  event.description = std::move(description);
  event.type = std::move(type);
  return event;
}

RelationEvent relationEvent(std::string date, std::string description) {
  RelationEvent event;
  event.date = std::move(date);
  event.description = std::move(description);
  return event;
}

// Builds one partner's couple edge into unionId, entering the union at the given handle; two such
// halves with the same unionId make one couple.
Edge half(std::string id, std::string partner, std::string unionId, std::string_view handle) {
  return makeCoupleEdge(std::move(id), std::move(partner), "right", std::move(unionId),
                        std::string(handle));
}

std::vector<std::string> keys(const std::vector<RecapEvent>& events) {
  std::vector<std::string> out;
  out.reserve(events.size());
  for (const RecapEvent& event : events) out.push_back(event.cle);
  return out;
}

// Throws rather than returning a placeholder, so a missing key fails the test with that key in the
// message.
const RecapEvent& find(const std::vector<RecapEvent>& events, const std::string& cle) {
  for (const RecapEvent& event : events) {
    if (event.cle == cle) return event;
  }
  throw std::runtime_error("no event " + cle);
}

// Anne (born "vers 1950", died 2001, one mourning), Bruno (birth date typed
// as a word), a miscarriage without a name; Anne and Bruno married in 1975,
// their two halves carrying the same move (and the right one a second fact).
GenogramDocument family() {
  GenogramDocument doc;
  doc.nodes.push_back(makePerson("p-anne", "Anne", "Morel", "femme", "vers 1950"));
  Identity& anne = doc.nodes.back().data.metadata.identity;
  anne.isDeceased = true;
  anne.deathDate = "2001";
  doc.nodes.back().data.metadata.timeline = {personEvent("1990", "Mort de sa mère", "deuil"),
                                             personEvent("", "Sans date connue", "inconnu")};
  doc.nodes.push_back(makePerson("p-bruno", "Bruno", "Morel", "homme", "autrefois"));
  // A death date without the deceased mark is not a death.
  doc.nodes.back().data.metadata.identity.deathDate = "2010";
  // The extra argument gives the node its kind; with every name field empty, this node has nothing
  // to display as a name.
  doc.nodes.push_back(makePerson("p-perte", "", "", "", "1980", "fausse-couche"));
  doc.nodes.push_back(makeUnion("u-1"));
  doc.edges.push_back(half("e-l", "p-anne", "u-1", kHandleUnionLeft));
  doc.edges.push_back(half("e-r", "p-bruno", "u-1", kHandleUnionRight));
  // Both halves get the same union date and the same move at index 0, so the expected keys show
  // which copy survives: one union event and only the left half's move.
  for (Edge& edge : doc.edges) {
    edge.data.dateUnion = "1975";
    edge.data.timeline = {relationEvent("1978", "Déménagement à Lyon")};
  }
  // Only the right half carries this second fact, so it is listed as index 1 of edge e-r.
  doc.edges.back().data.timeline.push_back(relationEvent("1979", "Achat de la maison"));
  return doc;
}

// From the cases: surrounding spaces are trimmed, and a zero-padded year-month-day is kept whole
// even when it is not a real day. Any other text with a four-digit year yields that year, and text
// with no year yields nullopt.
TEST_F(Recap, SortKeyIsTheFullDayOrTheYear) {
  const struct {
    const char* date;
    std::optional<std::string> key;
  } cases[] = {
      {"vers 1950", "1950"},        {"  1980-05-12 ", "1980-05-12"}, {"12/05/1980", "1980"},
      {"1980-5-12", "1980"},        {"avant 1982", "1982"},          {"après 1990", "1990"},
      {"", std::nullopt},           {"   ", std::nullopt},           {"autrefois", std::nullopt},
      {"1980-13-45", "1980-13-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(recapSortKey(c.date), c.key) << c.date;
}

TEST_F(Recap, CollectsEveryDatedFactOnceInDateOrder) {
  const GenogramDocument doc = family();
  // Traced: the dated keys run 1950, 1975, 1978, 1979, 1980, 1990 and 2001, followed by the empty
  // date and "autrefois". Bruno's 2010 death is absent because he is not marked deceased, and the
  // right half's copy of the move is absent too.
  const std::vector<RecapEvent> events = collectRecordEvents(doc.nodes, doc.edges);

  // Dated by key (then key text), undated after, by key text.
  EXPECT_EQ(keys(events), (std::vector<std::string>{
                              "p:p-anne:naissance",
                              "u:u-1:union",
                              "u:u-1:tl:e-l:0",
                              "u:u-1:tl:e-r:1",
                              "p:p-perte:naissance",
                              "p:p-anne:tl:0",
                              "p:p-anne:deces",
                              "p:p-anne:tl:1",
                              "p:p-bruno:naissance",
                          }));

  const RecapEvent& birth = find(events, "p:p-anne:naissance");
  // For a fixed record, the typed date is kept as it was written, "tri" holds the sort key and
  // "annee" the integer year, while "type" stays empty because only timeline facts carry one.
  EXPECT_EQ(birth.categorie, "naissance");
  EXPECT_EQ(birth.date, "vers 1950");
  EXPECT_EQ(birth.tri, "1950");
  EXPECT_EQ(birth.annee, 1950);
  EXPECT_EQ(birth.personnes, (std::vector<RecapPerson>{{"p-anne", "Anne Morel"}}));
  EXPECT_EQ(birth.type, "");

  // A date with no readable year leaves both the sort key and the year empty, yet the event is
  // still collected.
  const RecapEvent& undated = find(events, "p:p-bruno:naissance");
  EXPECT_EQ(undated.date, "autrefois");
  EXPECT_EQ(undated.tri, std::nullopt);
  EXPECT_EQ(undated.annee, std::nullopt);

  const RecapEvent& mourning = find(events, "p:p-anne:tl:0");
  EXPECT_EQ(mourning.categorie, "chronologie");
  EXPECT_EQ(mourning.type, "deuil");
  EXPECT_EQ(mourning.libelle, "Mort de sa mère");
  // The person fact typed "inconnu" reads as "autre", and so does the relation fact below, which
  // has no type at all.
  EXPECT_EQ(find(events, "p:p-anne:tl:1").type, "autre");

  // The miscarriage draws no name; the list says "Sans nom".
  EXPECT_EQ(find(events, "p:p-perte:naissance").personnes,
            (std::vector<RecapPerson>{{"p-perte", "Sans nom"}}));

  const RecapEvent& move = find(events, "u:u-1:tl:e-l:0");
  EXPECT_EQ(move.type, "autre");
  EXPECT_EQ(move.libelle, "Déménagement à Lyon");
  // A union fact names both partners, with the left half's partner listed first.
  EXPECT_EQ(move.personnes,
            (std::vector<RecapPerson>{{"p-anne", "Anne Morel"}, {"p-bruno", "Bruno Morel"}}));
}

// The first couple half holding any date supplies all of the couple's dates. Here e-1 holds only a
// separation date, so e-2's union and divorce dates are ignored.
TEST_F(Recap, UnionDatesComeFromTheFirstHalfCarryingAny) {
  GenogramDocument doc;
  doc.nodes.push_back(makePerson("a", "A", "", "femme"));
  doc.nodes.push_back(makePerson("b", "B", "", "homme"));
  doc.nodes.push_back(makeUnion("u"));
  doc.edges.push_back(half("e-1", "a", "u", kHandleUnionLeft));
  doc.edges.push_back(half("e-2", "b", "u", kHandleUnionRight));
  doc.edges.push_back(makeFiliationEdge("e-3", "u", std::string(kHandleUnionChildren), "b"));
  doc.edges[0].data.dateSeparation = "1990";
  doc.edges[1].data.dateUnion = "1980";
  doc.edges[1].data.dateDivorce = "1995";
  // A filiation line's dates are not the couple's.
  doc.edges[2].data.dateUnion = "1970";

  std::vector<RecapEvent> events = collectRecordEvents(doc.nodes, doc.edges);
  EXPECT_EQ(keys(events), (std::vector<std::string>{"u:u:separation"}));

  // A blank date counts as no date, so e-1 no longer carries any dates and e-2 supplies the union
  // and divorce; the filiation edge's 1970 never appears.
  doc.edges[0].data.dateSeparation = " ";
  events = collectRecordEvents(doc.nodes, doc.edges);
  EXPECT_EQ(keys(events), (std::vector<std::string>{"u:u:union", "u:u:divorce"}));
}

TEST_F(Recap, FiltersByCategoryPersonAndYears) {
  const GenogramDocument doc = family();
  const std::vector<RecapEvent> events = collectRecordEvents(doc.nodes, doc.edges);
  const auto kept = [&](const Json& filters) {
    return keys(filterRecapEvents(events, RecapFilters::fromJson(filters)));
  };

  // Both year bounds are inclusive: the 1980 miscarriage and the 1990 mourning are kept, while the
  // 1979 purchase and the 2001 death are dropped.
  EXPECT_EQ(kept(Json{{"deAnnee", 1980}, {"aAnnee", 1990}}),
            (std::vector<std::string>{"p:p-perte:naissance", "p:p-anne:tl:0"}));
  // One bound alone still drops the undated.
  EXPECT_EQ(kept(Json{{"deAnnee", 2000}}), (std::vector<std::string>{"p:p-anne:deces"}));
  EXPECT_EQ(kept(Json{{"categories", {"union", "deces"}}}),
            (std::vector<std::string>{"u:u-1:union", "p:p-anne:deces"}));
  // An empty category list filters nothing. The person filter keeps the events that name Bruno,
  // which means his birth and the three union events; his unmarked death date was never collected.
  EXPECT_EQ(kept(Json{{"personneId", "p-bruno"}, {"categories", Json::array()}}),
            (std::vector<std::string>{"u:u-1:union", "u:u-1:tl:e-l:0", "u:u-1:tl:e-r:1",
                                      "p:p-bruno:naissance"}));
  // With no filters at all, every event is kept in its collected order.
  EXPECT_EQ(kept(Json::object()), keys(events));
}

TEST_F(Recap, SortsByPersonOrCategoryThenByDate) {
  GenogramDocument doc;
  doc.nodes.push_back(makePerson("z", "Zoé", "", "femme", "1990"));
  doc.nodes.push_back(makePerson("e", "Émile", "", "homme", "1995"));
  doc.nodes.back().data.metadata.timeline = {personEvent("1960", "Départ", "migration")};
  doc.nodes.push_back(makePerson("a", "Albert", "", "homme", ""));
  doc.nodes.back().data.metadata.timeline = {personEvent("", "", "travail")};
  // Albert has an empty birth date, so he gets no birth event, yet his undated, unlabelled
  // timeline fact is still collected and placed last.
  const std::vector<RecapEvent> events = collectRecordEvents(doc.nodes, doc.edges);

  EXPECT_EQ(keys(events),
            (std::vector<std::string>{"p:e:tl:0", "p:z:naissance", "p:e:naissance", "p:a:tl:0"}));
  // "Émile" sorts with the E's, not after "Zoé" as its bytes would.
  EXPECT_EQ(keys(sortRecapEvents(events, RecapOrder::personne)),
            (std::vector<std::string>{"p:a:tl:0", "p:e:tl:0", "p:e:naissance", "p:z:naissance"}));
  // Birth events come before timeline facts here, and each group is in date order.
  EXPECT_EQ(keys(sortRecapEvents(events, RecapOrder::categorie)),
            (std::vector<std::string>{"p:z:naissance", "p:e:naissance", "p:e:tl:0", "p:a:tl:0"}));
  // Sorting by date after a person sort gives back the collected order, so the date sort does not
  // depend on its input order.
  EXPECT_EQ(keys(sortRecapEvents(sortRecapEvents(events, RecapOrder::personne), RecapOrder::date)),
            keys(events));
}

TEST_F(Recap, EventsSurviveTheRoundTripThroughJson) {
  const GenogramDocument doc = family();
  for (const RecapEvent& event : collectRecordEvents(doc.nodes, doc.edges))
    EXPECT_EQ(RecapEvent::fromJson(event.toJson()), event) << event.cle;
}

TEST_F(Recap, EventsFileHoldsTheCheckedDisplayedEventsInTheirOrder) {
  const GenogramDocument doc = family();
  const std::vector<RecapEvent> events = collectRecordEvents(doc.nodes, doc.edges);
  // As displayed: mourning first, then the birth; the marriage is checked but not displayed.
  const std::vector<RecapEvent> displayed{find(events, "p:p-anne:tl:0"),
                                          find(events, "p:p-anne:naissance"),
                                          find(events, "p:p-bruno:naissance")};
  // The file keeps only the events that are both displayed and checked, in display order. The
  // union is checked but not displayed, and Bruno's birth is displayed but not checked, so both
  // are left out.
  const std::set<std::string> checked{"p:p-anne:naissance", "p:p-anne:tl:0", "u:u-1:union"};

  // The expected text shows that an event with an empty type writes neither "type" nor
  // "typeLibelle", and that the internal key and sort key are not exported.
  EXPECT_EQ(stringify(buildEventsFile(displayed, checked, "2027-01-01", "Anne Morel", false), 2),
            R"({
  "format": "genogramme-evenements",
  "version": 2,
  "langue": "fr",
  "exporteLe": "2027-01-01",
  "dossier": {
    "titre": "Anne Morel",
    "anonymise": false
  },
  "evenements": [
    {
      "date": "1990",
      "annee": 1990,
      "categorie": "chronologie",
      "type": "deuil",
      "typeLibelle": "Deuil, perte d’un proche",
      "libelle": "Mort de sa mère",
      "personnes": [
        {
          "id": "p-anne",
          "nom": "Anne Morel"
        }
      ]
    },
    {
      "date": "vers 1950",
      "annee": 1950,
      "categorie": "naissance",
      "personnes": [
        {
          "id": "p-anne",
          "nom": "Anne Morel"
        }
      ]
    }
  ]
})");

  // The "langue" field and the type label follow the current global language; the title and the
  // anonymised flag are passed through as given.
  setLanguage(Langue::en);
  const Json english = buildEventsFile(displayed, checked, "2027-01-01", "P1", true);
  EXPECT_EQ(english["langue"], "en");
  EXPECT_EQ(english["dossier"]["anonymise"], true);
  EXPECT_EQ(english["evenements"][0]["typeLibelle"], "Bereavement, loss of a loved one");
  // Undated events carry a null year.
  const Json undated = buildEventsFile(displayed, {"p:p-bruno:naissance"}, "2027-01-01", "", false);
  EXPECT_TRUE(undated["evenements"][0]["annee"].is_null());
}

}  // namespace
}  // namespace zir
