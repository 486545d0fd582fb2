/*
 * Checks the legend's fixed catalogue, the entries one genogram actually uses, and the SVG block
 * built from them. Used entries keep catalogue order whatever order the data lists them in. The
 * block lays them out in 250-wide columns under a 26-high title, with rows 30 high. The fixture
 * sets French before and after each test, so a language switch inside one test cannot change the
 * labels another test expects.
 */
#include "drawing/legend.hpp"

#include <gtest/gtest.h>

#include "drawing/tests/drawing_fixtures.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::genogramme;
using testing::jonction;
using testing::lien;
using testing::personne;

std::vector<std::string> keys(const std::vector<EntreeLegende>& entries) {
  std::vector<std::string> out;
  for (const EntreeLegende& entry : entries) out.push_back(entry.cle);
  return out;
}

// The woman's timeline holds a sante and a deuil event; rightData goes on her edge e2, where tests
// add relation marks.
GenogramDocument couple(Json rightData = Json::object()) {
  Json man = personne("m", 0, 0, {{"gender", "homme"}});
  Json woman = personne("w", 190, 0, {{"gender", "femme"}},
                        {{"timeline", {{{"type", "sante"}}, {{"type", "deuil"}}}}});
  return genogramme(
      Json::array({man, woman, jonction("u", 113, 34)}),
      Json::array({lien("e1", "m", "right", "u", "union-left"),
                   lien("e2", "w", "left", "u", "union-right", std::move(rightData))}));
}

class LegendTest : public ::testing::Test {
 protected:
  void SetUp() override { setLanguage(Langue::fr); }
  void TearDown() override { setLanguage(Langue::fr); }
};

TEST_F(LegendTest, EntriesFollowTheFixedList) {
  const std::vector<EntreeLegende> all = entreesLegende();
  ASSERT_EQ(all.size(), 49u);
  EXPECT_EQ(all.front().cle, "homme");
  EXPECT_EQ(all[15].cle, "evt:deuil");
  EXPECT_EQ(all[24].cle, "union-filiation");
  EXPECT_EQ(all.back().cle, "inceste");
  EXPECT_EQ(all.back().w, 46);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_FALSE(dessinEntree(all[i]).empty()) << all[i].cle;
    // A label that differs from the raw libelle shows the catalogue held a translation for its
    // key.
    EXPECT_NE(libelleLegende(all[i]), all[i].libelle) << all[i].cle;    // the key exists
    // Index 23 is the last 30-wide symbol, 24 the first 34-wide line, and 48 the lone 46-wide text
    // entry.
    EXPECT_EQ(all[i].w, i < 24 ? 30 : i < 48 ? 34 : 46) << all[i].cle;  // symbols, lines, text
  }
  EXPECT_EQ(libelleLegende(all[16]), "Événement — Santé, hospitalisation");
  setLanguage(Langue::en);
  EXPECT_EQ(
      ecrireSvg(dessinEntree(all[16])),
      R"s(<rect x="4" y="3" width="20" height="20" rx="5.5" fill="#dc2626"/>)s"
      R"s(<text x="14" y="18" font-size="13" font-weight="700" fill="#fff" text-anchor="middle">H</text>)s");
  EXPECT_EQ(
      ecrireSvg(dessinEntree(all[45])),
      R"s(<defs><marker id="lg-vps" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="4.5" markerHeight="4.5" orient="auto">)s"
      R"s(<path d="M 0 0 L 10 5 L 0 10 z" fill="#b91c1c"/></marker></defs>)s"
      R"s(<line x1="2" y1="13" x2="26" y2="13" stroke="#b91c1c" stroke-width="2.2" stroke-dasharray="10,4" marker-end="url(#lg-vps)"/>)s");
}

TEST_F(LegendTest, EntriesAGenogramUses) {
  const GenogramDocument plain = couple();
  EXPECT_EQ(keys(entreesPresentes(plain.nodes, plain.edges, {})),
            (std::vector<std::string>{"homme", "femme", "union-filiation"}));
  // With events, one entry per category present, after the clinical entries.
  EXPECT_EQ(
      keys(entreesPresentes(plain.nodes, plain.edges, {true})),
      (std::vector<std::string>{"homme", "femme", "evt:deuil", "evt:sante", "union-filiation"}));

  const GenogramDocument marked = couple(
      {{"structuralType", "divorce"}, {"emotionalType", "distante"}, {"consanguineous", true}});
  // Relation marks on e2 each add their own entry, after union-filiation.
  EXPECT_EQ(keys(entreesPresentes(marked.nodes, marked.edges, {})),
            (std::vector<std::string>{"homme", "femme", "union-filiation", "divorce", "distante",
                                      "consanguine"}));

  const GenogramDocument varied = genogramme(
      Json::array({personne("a", 0, 0,
                            {{"gender", "x"},
                             {"isDeceased", true},
                             {"genderHistory", "assigne-homme"},
                             {"clinical", {"recovery", "autre"}}},
                            {{"isPatient", true}, {"household", "Roux"}}),
                   personne("b", 0, 0,
                            {{"gender", "homme"},
                             {"lifeSymbol", "ivg"},
                             {"isDeceased", true},
                             {"clinical", {"addiction"}}}),
                   personne("c", 0, 0, {{"gender", "non-binaire"}, {"lifeSymbol", "inconnu"}})}),
      Json::array({lien("f", "a", "bottom", "b", "top",
                        {{"structuralType", "filiation"}, {"filiationKind", "placement"}}),
                   lien("t", "a", "top", "c", "top",
                        {{"structuralType", "jumeaux"}, {"emotionalType", "humeur"}}),
                   lien("v", "a", "right", "c", "left",
                        {{"emotionalType", "violence-sexuelle"}, {"incest", true}}),
                   lien("gone", "a", "right", "nobody", "left", {{"emotionalType", "proche"}})}));
  // Both a and b are deceased, yet "deces" appears once, and the edge to the absent "nobody" adds
  // no "proche" entry.
  EXPECT_EQ(keys(entreesPresentes(varied.nodes, varied.edges, {})),
            (std::vector<std::string>{"indetermine", "non-binaire", "historique-genre", "patient",
                                      "deces", "ivg", "recovery", "union-filiation", "placement",
                                      "jumeaux", "foyer", "violence-sexuelle", "inceste"}));
}

TEST_F(LegendTest, PictureBlockInColumnsOf250) {
  const GenogramDocument doc =
      couple({{"structuralType", "separation"}, {"emotionalType", "proche"}});
  // homme, femme, union-filiation, separation, proche: 5 entries.
  EXPECT_EQ(legendeSvg(doc.nodes, doc.edges, 499, {}).hauteur, 26 + 5 * 30);
  // Five entries over 2 columns need 3 rows: 26 + 90 = 116.
  EXPECT_EQ(legendeSvg(doc.nodes, doc.edges, 500, {}).hauteur, 26 + 3 * 30);
  // A zero width still yields one column rather than none.
  EXPECT_EQ(legendeSvg(doc.nodes, doc.edges, 0, {}).hauteur, 26 + 5 * 30);
  // A huge width puts all 5 entries in one row.
  EXPECT_EQ(legendeSvg(doc.nodes, doc.edges, 1e300, {}).hauteur, 26 + 30);

  // Homme sits at (0,26) and the second entry beside it at (250,26); row three starts at 86 = 26 +
  // 2 × 30.
  const std::string markup = legendeSvg(doc.nodes, doc.edges, 500, {}).markup;
  EXPECT_EQ(
      markup.rfind(
          R"s(<g><text x="0" y="10" font-size="11" font-weight="700" fill="#64748b" letter-spacing="1.2">LÉGENDE</text>)s"
          R"s(<g transform="translate(0,26)"><rect x="4" y="3" width="20" height="20" fill="none" stroke="#1f2937" stroke-width="2.2"/>)s"
          R"s(<text x="38" y="17" font-size="12" fill="#182737">Homme</text></g>)s"
          R"s(<g transform="translate(250,26)">)s",
          0),
      0u)
      << markup;
  EXPECT_NE(markup.find(R"s(<g transform="translate(0,86)">)s"), std::string::npos);
  // Text starts 8 past the entry's width: 38 for a 30-wide symbol, 42 for a 34-wide line.
  EXPECT_NE(
      markup.find(R"s(<text x="42" y="17" font-size="12" fill="#182737">Lien proche</text>)s"),
      std::string::npos);

  // With no entries there is neither title nor block: height 0 and empty markup.
  const GenogramDocument empty = genogramme(Json::array());
  EXPECT_EQ(legendeSvg(empty.nodes, empty.edges, 500, {}).hauteur, 0);
  EXPECT_EQ(legendeSvg(empty.nodes, empty.edges, 500, {}).markup, "");
}

}  // namespace
}  // namespace zir
