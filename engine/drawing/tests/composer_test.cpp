/*
 * Tests for composerSvg, which turns genogram nodes and edges into an SVG document. Each test
 * builds a small genogram with the shared fixtures (personne, jonction, lien, genogramme) and
 * composes it against the fixed date kToday. It then reads the markup back with regexes or
 * substring counts. The tests cover: no drawable person gives no document; the viewBox arithmetic
 * for events, household frames, the legend and the wrapped notice; the drawing order of relations
 * under and over the persons; U+FFFD in place of characters XML refuses; the skeleton-only output;
 * and nodes with unusable coordinates being left out.
 */
#include "drawing/composer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "base/json_reader.hpp"
#include "drawing/symbols.hpp"
#include "drawing/tests/drawing_fixtures.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

using testing::genogramme;
using testing::jonction;
using testing::lien;
using testing::personne;

// Every composition gets this same day, so any output that depends on the current date stays the
// same from one run to the next.
const CalendarDay kToday{2026, 12, 15};

class ComposerTest : public ::testing::Test {
 protected:
  // Expected texts such as the union label "m 1980" come from the catalogue, so the language is
  // set to French before each test.
  void SetUp() override { setLanguage(Langue::fr); }
};

// Composition failure is only a non-fatal expectation here; an empty DocumentSvg comes back so the
// test goes on and fails on its own checks.
DocumentSvg composer(const GenogramDocument& doc, const OptionsSvg& options = {}) {
  auto out = composerSvg(doc.nodes, doc.edges, options, kToday);
  EXPECT_TRUE(out.has_value());
  return out.value_or(DocumentSvg{});
}

// Returns the first viewBox attribute's value, or an empty string when the markup has none.
std::string viewBox(const std::string& markup) {
  std::smatch m;
  return std::regex_search(markup, m, std::regex("viewBox=\"([^\"]*)\"")) ? m[1].str() : "";
}

std::size_t compte(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Each search restarts one past the previous match's start, so overlapping matches count: "aa"
  // occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A minimal timeline entry; only its type changes between calls.
Json evenement(const char* type) { return Json{{"date", "1990"}, {"type", type}}; }

TEST_F(ComposerTest, NoDrawablePersonGivesNoDocument) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Neither an empty document, a lone union node nor a household node holds a person, so none of
  // them can be drawn.
  const std::vector<GenogramDocument> cases = {
      genogramme(Json::array()),
      genogramme(Json::array({jonction("u", 0, 0)})),
      genogramme(Json::array(
          {Json{{"id", "foyer:Roux"}, {"type", "household"}, {"position", {{"x", 0}, {"y", 0}}}}})),
  };
  for (const GenogramDocument& doc : cases) {
    // Skeleton-only mode must refuse these cases as well.
    for (bool squelette : {false, true}) {
      OptionsSvg options;
      options.squeletteSeul = squelette;
      // The optional converts to false when composerSvg returns no document.
      EXPECT_FALSE(composerSvg(doc.nodes, doc.edges, options, kToday));
    }
  }
  GenogramDocument lost = genogramme(Json::array({personne("p", 0, 0)}));
  // A person whose position is not a number counts as not drawable, which leaves the document with
  // no person at all.
  lost.nodes[0].position.x = nan;
  EXPECT_FALSE(composerSvg(lost.nodes, lost.edges, {}, kToday));
}

// The box of a single person, with and without events, with a household
// frame, with the legend and the notice under the drawing.
TEST_F(ComposerTest, BoundsFollowPersonsFramesLegendAndNotice) {
  const Json timeline = Json::array({evenement("deuil")});
  const GenogramDocument seul = genogramme(
      Json::array({personne("p", 0, 0, {{"gender", "homme"}}, {{"timeline", timeline}})}));
  DocumentSvg doc = composer(seul);
  // One 60 × 80 person with a 24 margin on each side: 60 + 48 = 108 wide, 80 + 64 = 144 high,
  // starting at −24, −40.
  EXPECT_EQ(viewBox(doc.markup), "-24 -40 108 144");
  EXPECT_EQ(doc.width, 108);
  EXPECT_EQ(doc.height, 144);
  EXPECT_EQ(doc.markup.rfind(
                R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-24 -40 108 144" )"
                R"(width="108" height="144" font-family="ui-sans-serif, system-ui, sans-serif">)"
                R"(<defs><marker id="abuse-arrow" )",
                0),
            0u);
  // The document must close with the root element and nothing after it.
  EXPECT_EQ(doc.markup.substr(doc.markup.size() - 6), "</svg>");
  // The event badge is drawn only when the evenements option is on; y 81 is where it would sit.
  EXPECT_EQ(doc.markup.find("y=\"81\""), std::string::npos);  // no badge

  OptionsSvg evenements;
  evenements.evenements = true;
  doc = composer(seul, evenements);
  // Turning on events adds 18 to the height (144 → 162) to make room for the badge row.
  EXPECT_EQ(viewBox(doc.markup), "-24 -40 108 162");
  EXPECT_EQ(compte(doc.markup, R"(<rect x="23.5" y="81")"), 1u);

  // An unmeasured member: the frame is its 80 × 95 box grown by 30.
  const GenogramDocument foyer = genogramme(
      Json::array({personne("p", 0, 0, {{"gender", "homme"}}, {{"household", "Roux & <fils>"}})}));
  doc = composer(foyer);
  // The frame at −30, −30 measures 140 × 155; adding the 24 margin on each side gives −54, −54 and
  // 188 × 203.
  EXPECT_EQ(viewBox(doc.markup), "-54 -54 188 203");
  // The label's white backing is as wide as the measured name scaled by 1.15, plus 8; the name
  // itself is escaped as &amp;, &lt; and &gt;.
  EXPECT_NE(
      doc.markup.find(R"(<rect x="-30" y="-30" width="140" height="155" rx="18" fill="none" )"
                      R"(stroke="#0f766e" stroke-width="2" stroke-dasharray="6,5"/>)"
                      R"(<rect x="-20" y="-38" width=")" +
                      formatNumber(largeurTexte("Roux & <fils>", 12) * 1.15 + 8) +
                      R"(" height="17" fill="#fff"/>)"
                      R"(<text x="-16" y="-26" font-size="12" font-weight="700" fill="#0f766e">)"
                      R"(Roux &amp; &lt;fils&gt;</text>)"),
      std::string::npos);

  // W = 600: the legend's 7 entries fit two columns of 250 in 552, four rows:
  // 26 + 4 × 30 = 146, plus 20.
  const GenogramDocument legende = genogramme(
      Json::array({personne("a", 0, 0, {{"gender", "homme"}}, {{"isPatient", true}}),
                   personne("b", 164, 0, {{"gender", "femme"}, {"isDeceased", true}}),
                   personne("c", 328, 0), personne("d", 492, 0, {{"gender", "non-binaire"}})}),
      Json::array({lien("e", "a", "right", "b", "left")}));
  doc = composer(legende);
  // The last person starts at x 492: 492 + 60 + 48 = 600. The row's height stays 144.
  EXPECT_EQ(doc.width, 600);
  EXPECT_EQ(doc.height, 144);
  OptionsSvg avecLegende;
  avecLegende.legende = true;
  doc = composer(legende, avecLegende);
  // The legend adds 146 + 20 = 166 below the drawing.
  EXPECT_EQ(doc.height, 144 + 166);
  EXPECT_NE(doc.markup.find(R"s(<g transform="translate(0,112)"><g><text x="0" y="10")s"),
            std::string::npos);
  // Seven entries in two columns of four rows leave three in the second column, at x 250.
  EXPECT_EQ(compte(doc.markup, R"s(<g transform="translate(250,)s"), 3u);
  // The fourth row, at 26 + 3 × 30 = 116, exists only in the first column.
  EXPECT_EQ(compte(doc.markup, R"s(<g transform="translate(0,116)">)s"), 1u);

  OptionsSvg mention;
  mention.mention = "Court.";
  doc = composer(legende, mention);
  // A notice of one line adds 14 + 4 = 18, and its baseline is −40 + 162 − 6 = 116.
  EXPECT_EQ(doc.height, 144 + 18);
  EXPECT_NE(doc.markup.find(R"(<text x="0" font-size="11" font-style="italic" fill="#6b7280">)"
                            R"(<tspan x="0" y="116">Court.</tspan></text></svg>)"),
            std::string::npos);
}

TEST_F(ComposerTest, NoticeWrapsToTheDrawingWidth) {
  const GenogramDocument seul = genogramme(Json::array({personne("p", 0, 0)}));
  OptionsSvg options;
  // 60 wide: 60 / (5.99 × 1.25) ≈ 8 characters a line.
  options.mention = "Document anonymisé, noms remplacés. Anticonstitutionnellement";
  const DocumentSvg doc = composer(seul, options);
  // Five wrapped lines: 5 × 14 + 4 = 74 added, for a height of 218.
  EXPECT_EQ(doc.height, 144 + 14 * 5 + 4);
  // Captures each notice line's baseline and its text, in markup order.
  const std::regex span("<tspan x=\"0\" y=\"([^\"]+)\">([^<]*)</tspan>");
  std::vector<std::string> lignes;
  std::vector<std::string> ys;
  for (auto it = std::sregex_iterator(doc.markup.begin(), doc.markup.end(), span);
       it != std::sregex_iterator(); ++it) {
    ys.push_back((*it)[1]);
    lignes.push_back((*it)[2]);
  }
  // A word too wide for a line stays alone on it; the last baseline is 6
  // above the bottom edge (−40 + 218 − 6), the others 14 apart.
  EXPECT_EQ(lignes, (std::vector<std::string>{"Document", "anonymisé,", "noms", "remplacés.",
                                              "Anticonstitutionnellement"}));
  // The first baseline, 116, is the last one (172) less 4 × 14.
  EXPECT_EQ(ys, (std::vector<std::string>{"116", "130", "144", "158", "172"}));
}

// Two partners, their child, and one line of each family, listed against
// the relation order: bonds, couples, children, siblings, twins.
GenogramDocument famille() {
  // The edge id e"1 checks attribute escaping, the names check text escaping, and the edge "lost"
  // points at a node that does not exist.
  return genogramme(
      Json::array({personne("m", 0, 0, {{"gender", "homme"}, {"firstName", "Luc & <Léo>"}}),
                   personne("w", 190, 0, {{"gender", "femme"}, {"clinical", {"addiction"}}}),
                   jonction("u", 113, 34), personne("a", 40, 230, {{"gender", "femme"}}),
                   personne("b", 150, 230, {{"gender", "homme"}})}),
      Json::array(
          {lien("tw", "a", "top", "b", "top", {{"structuralType", "jumeaux-mono"}}),
           lien("fa", "u", "union-children", "a", "top", {{"structuralType", "filiation"}}),
           lien("sib", "a", "right", "b", "left", {{"structuralType", "germain"}}),
           lien("e\"1", "m", "right", "u", "union-left", {{"structuralType", "separation"}}),
           lien("e2", "w", "left", "u", "union-right",
                {{"structuralType", "mariage"}, {"dateUnion", "1980"}}),
           lien("fb", "u", "union-children", "b", "top", {{"structuralType", "filiation"}}),
           lien("bond", "m", "bottom", "b", "top",
                {{"emotionalType", "conflictuelle"}, {"incest", true}, {"eventLabel", "x<y"}}),
           lien("lost", "m", "bottom", "nobody", "top")}));
}

// Lists the relation groups in markup order, with decor groups marked by a leading "+". The ids
// come out escaped, as they appear in the markup.
std::vector<std::string> groupes(const std::string& markup) {
  std::vector<std::string> out;
  const std::regex group("<g (data-edge(?:-decor)?)=\"([^\"]*)\">");
  for (auto it = std::sregex_iterator(markup.begin(), markup.end(), group);
       it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1].str() == "data-edge" ? (*it)[2].str() : "+" + (*it)[2].str());
  }
  return out;
}

TEST_F(ComposerTest, RelationsAreDrawnByFamilyUnderAndOverThePersons) {
  const DocumentSvg doc = composer(famille());
  // The couple's halves are harmonised: the right half holds the default
  // `mariage`, so the left half's `separation` wins and the right line gets
  // its slash, under the persons. Labels and the incest mark come over them.
  EXPECT_EQ(groupes(doc.markup),
            (std::vector<std::string>{"bond", "e&quot;1", "e2", "+e2", "fa", "fb", "sib", "tw",
                                      "tw", "+bond", "+bond", "+e2"}));
  EXPECT_NE(doc.markup.find(R"(<g data-edge-decor="e2"><line )"), std::string::npos);
  // Only e2's slash decor starts with a line; its later decor is the "m 1980" label.
  EXPECT_EQ(compte(doc.markup, R"(<g data-edge-decor="e2"><line )"), 1u);
  const std::size_t personnes = doc.markup.find("<g transform=\"translate(");
  const std::size_t dessus = doc.markup.find("<g data-edge-decor=\"bond\">");
  ASSERT_NE(personnes, std::string::npos);
  // The whole back list, up to its last twins group, comes before the first person.
  EXPECT_LT(doc.markup.rfind("<g data-edge=\"tw\">"), personnes);
  // Every person comes before the first decor drawn over them.
  EXPECT_LT(doc.markup.rfind("<g transform=\"translate("), dessus);
  EXPECT_NE(doc.markup.find(">m 1980</text></g>"), std::string::npos);
  EXPECT_NE(doc.markup.find(">x&lt;y</text></g>"), std::string::npos);
  EXPECT_NE(doc.markup.find(">Luc &amp; &lt;Léo&gt;</text>"), std::string::npos);
  EXPECT_NE(doc.markup.find(R"(<clipPath id="clin-w">)"), std::string::npos);
  // An edge whose target is missing leaves no trace: neither its id nor its target's name appears.
  EXPECT_EQ(doc.markup.find("nobody"), std::string::npos);
  EXPECT_EQ(doc.markup.find("\"lost\""), std::string::npos);
}

// Where the text (UTF-8, lone surrogates in their three-byte form) holds a
// character that XML does not allow, as a description of the fault.
std::string caractereInterdit(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Reads 0 past the end, so a sequence cut off by the end of the text does not match.
    const auto next = [&](std::size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return "control at " + std::to_string(i);
    // The bytes ED A0..BF start the three-byte form of U+D800 to U+DFFF, the surrogates.
    if (c == 0xED && next(1) >= 0xA0) return "surrogate at " + std::to_string(i);
    // EF BF BE and EF BF BF are U+FFFE and U+FFFF.
    if (c == 0xEF && next(1) == 0xBF && (next(2) == 0xBE || next(2) == 0xBF))
      return "noncharacter at " + std::to_string(i);
  }
  return "";
}

// Names, labels, household names, ids and the notice may hold characters that
// XML refuses (a record file is JSON, which allows them all): each is written
// as U+FFFD, so that the document always parses.
TEST_F(ComposerTest, CharactersXmlRefusesNeverReachTheMarkup) {
  // The JSON escapes give the ids, names, household and date control characters, lone surrogates
  // and U+FFFF once parsed.
  const std::string file = R"({"nodes":[
    {"id":"p\u0001\ud800","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{
      "identity":{"firstName":"An\u0007na\udc00","lastName":"B\uffff\u001f","birthDate":"1950",
                  "clinical":["addiction"]},
      "household":"Foyer\u0000\udbff","timeline":[{"date":"1990","type":"deuil","description":"x"}]}}},
    {"id":"q","type":"genogram","position":{"x":200,"y":0},"data":{"metadata":{
      "identity":{"firstName":"Tab\tok"},"household":"Foyer\u0000\udbff"}}},
    {"id":"u\u0002","type":"union","position":{"x":118,"y":34},"data":{}}],
  "edges":[
    {"id":"e\u0003","source":"p\u0001\ud800","sourceHandle":"right","target":"u\u0002",
     "targetHandle":"union-left","type":"relation","data":{"structuralType":"mariage"}},
    {"id":"e\ud83d","source":"q","sourceHandle":"left","target":"u\u0002",
     "targetHandle":"union-right","type":"relation",
     "data":{"structuralType":"mariage","dateUnion":"1980\u0004\udfff"}}]})";
  const Json parsed = parseJson(file);
  ASSERT_FALSE(parsed.is_discarded());
  const GenogramDocument doc = documentFromJson(parsed);
  OptionsSvg options;
  options.legende = true;
  options.evenements = true;
  // Raw bytes in the notice: a control character, a surrogate in its three-byte form, and FF,
  // which is not valid UTF-8.
  options.mention = "Note\x05 \xED\xA0\x80 fin\xFF";
  const DocumentSvg svg = composer(doc, options);
  EXPECT_EQ(caractereInterdit(svg.markup), "");
  // Each refused character becomes one U+FFFD, and the characters around it are kept.
  EXPECT_NE(svg.markup.find("An\uFFFDna\uFFFD"), std::string::npos);
  EXPECT_NE(svg.markup.find("B\uFFFD\uFFFD"), std::string::npos);
  EXPECT_NE(svg.markup.find("Foyer\uFFFD\uFFFD"), std::string::npos);
  EXPECT_NE(svg.markup.find("m 1980\uFFFD\uFFFD"), std::string::npos);
  // The clip path id is built from the person's id, so it is replaced in the same way in both the
  // id and its url() reference.
  EXPECT_NE(svg.markup.find("url(#clin-p\uFFFD\uFFFD)"), std::string::npos);
  EXPECT_NE(svg.markup.find("<clipPath id=\"clin-p\uFFFD\uFFFD\">"), std::string::npos);
  EXPECT_NE(svg.markup.find("data-edge=\"e\uFFFD\""), std::string::npos);
  EXPECT_NE(svg.markup.find("Note\uFFFD \uFFFD fin\uFFFD"), std::string::npos);
  // Tab is legal in XML and stays as it is.
  EXPECT_NE(svg.markup.find("Tab\tok"), std::string::npos);  // tab is allowed
}

TEST_F(ComposerTest, SkeletonHoldsOnlyTheBackList) {
  OptionsSvg options;
  options.squeletteSeul = true;
  options.legende = true;
  options.mention = "Notice";
  options.evenements = true;
  const GenogramDocument doc = famille();
  const DocumentSvg squelette = composer(doc, options);
  // A skeleton has no size and no svg wrapper; it starts directly with the first relation group.
  EXPECT_EQ(squelette.width, 0);
  EXPECT_EQ(squelette.height, 0);
  EXPECT_EQ(squelette.markup.rfind("<g data-edge=\"bond\">", 0), 0u);
  // Only the back list is kept; the decors drawn over the persons are absent.
  EXPECT_EQ(groupes(squelette.markup), (std::vector<std::string>{"bond", "e&quot;1", "e2", "+e2",
                                                                 "fa", "fb", "sib", "tw", "tw"}));
  for (const char* absent : {"<svg", "<text", "<rect", "<circle", "translate", "Notice"})
    EXPECT_EQ(squelette.markup.find(absent), std::string::npos) << absent;
  // Exactly the back list of the full document.
  const DocumentSvg complet = composer(doc);
  // The skeleton appears verbatim inside the full document's markup.
  EXPECT_NE(complet.markup.find(squelette.markup), std::string::npos);
}

TEST_F(ComposerTest, NodesThatCannotBeDrawnAreLeftOut) {
  const double inf = std::numeric_limits<double>::infinity();
  // Each value makes b and u not drawable, whether not finite or simply too large.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -2e15}) {
    GenogramDocument doc = famille();
    for (Node& node : doc.nodes) {
      // Every relation in famille touches u or b, or the missing node, so none can be drawn.
      if (node.id == "b" || node.id == "u") node.position.y = bad;
    }
    const DocumentSvg out = composer(doc);
    // No number in the markup may come out as NaN, Infinity or in exponent form.
    for (const char* word : {"NaN", "Infinity", "e+"}) {
      EXPECT_EQ(out.markup.find(word), std::string::npos) << bad << " " << word;
    }
    // Only m, w and a are drawn, and every relation touches u or b.
    EXPECT_TRUE(groupes(out.markup).empty()) << bad;
    EXPECT_EQ(compte(out.markup, "<g transform=\"translate("), 3u);
    EXPECT_TRUE(std::isfinite(out.width) && std::isfinite(out.height));
  }
  // Far but drawable coordinates still give a finite document.
  GenogramDocument loin = famille();
  // nodes[1] is w. Its far but finite x is kept, and the width is w's start plus the person's 60
  // plus both margins of 24.
  loin.nodes[1].position.x = 1e15;
  const DocumentSvg out = composer(loin);
  EXPECT_EQ(out.width, 1e15 + 60 + 48);
}

}  // namespace
}  // namespace zir
