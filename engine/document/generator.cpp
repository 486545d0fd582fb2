/*
 * Builds random genogram documents that come out the same for the same seed, and can add random
 * clinical annotations to a document. Generateur starts from an index patient and grows the family
 * one step at a time by adding parents, partners, siblings or children. Every person and couple it
 * creates goes into both the document and its own parallel lists, which hold the birth years and
 * the links that later steps need. All randomness comes from one xorshift32 stream, so the order
 * of draws fixes the family. annoterGenogramme uses a second stream to mark persons, couple halves
 * and new person-to-person links.
 */
#include "document/generator.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace zir {
namespace {

// xorshift32: the same sequence on every compiler and standard library.
class Tirage {
 public:
  // A zero state would make xorshift return zero forever, so a zero seed is replaced by a fixed
  // nonzero constant.
  explicit Tirage(std::uint32_t graine) : state_(graine == 0 ? 0x9E3779B9u : graine) {}
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // n must be positive: unCouple is reached only when couples_ is non-empty, and etape always has
  // at least the patient to choose from.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint32_t state_;
};

struct Personne {
  std::string id;
  std::string gender;
  int naissance = 0;
  // This is an index into couples_, and -1 means no parents are known yet.
  int famille = -1;  // the couple the person is a child of
  int unions = 0;
};

struct Couple {
  std::string id;
  // Children are born 20 to 37 years after this year, and the couple's union date starts 20 years
  // after it.
  int naissanceCadet = 0;  // birth year of the younger partner
};

class Generateur {
 public:
  Generateur(int personnes, std::uint32_t graine)
      : cible_(std::max(1, personnes)), tirage_(graine) {}

  GenogramDocument run() {
    Node patient = makePerson("patient", "Camille", "Patient", "femme", "12/05/1985");
    patient.data.metadata.isPatient = true;
    doc_.nodes.push_back(std::move(patient));
    // The patient keeps the fixed id "patient", so the drawn ids start from 2.
    doc_.nextId = 2;
    personnes_.push_back({"patient", "femme", 1985, -1, 0});

    int echecs = 0;
    // After more than 20 failed steps in a row, secours is used. It always adds at least one
    // person, so the loop ends.
    while (static_cast<int>(personnes_.size()) < cible_) {
      if (etape()) {
        echecs = 0;
      } else if (++echecs > 20) {
        secours();
        echecs = 0;
      }
    }
    return std::move(doc_);
  }

 private:
  int reste() const { return cible_ - static_cast<int>(personnes_.size()); }

  std::string dateTexte(int annee) {
    // The shares are 10 in 20 year only, 5 day/month/year with days up to 28 so every month is
    // valid, 2 "vers", 2 "year-month", and a draw of 19 leaves the text blank.
    const int forme = tirage_.below(20);
    std::string an = std::to_string(annee);
    if (forme < 10) return an;
    std::string texte;
    const auto deuxChiffres = [&](int n) {
      texte.push_back(static_cast<char>('0' + n / 10));
      texte.push_back(static_cast<char>('0' + n % 10));
    };
    if (forme < 15) {
      deuxChiffres(1 + tirage_.below(28));
      texte.push_back('/');
      deuxChiffres(1 + tirage_.below(12));
      texte.push_back('/');
      texte.append(an);
    } else if (forme < 17) {
      texte.append("vers ").append(an);
    } else if (forme < 19) {
      texte.append(an).append("-").append(std::to_string(1 + tirage_.below(12)));
    }
    return texte;
  }

  std::size_t ajouterPersonne(const std::string& gender, int naissance) {
    const std::string id = drawId("node", doc_.nextId);
    static const char* const prenoms[] = {"Alix",    "Basile", "Claire", "Denis", "Elsa", "Fanny",
                                          "Gaspard", "Hugo",   "Inès",   "Jules", "Lou",  "Marc"};
    // When the name is left out (5%), no draws are made for the surname or first name, which
    // shifts the rest of the sequence.
    const bool sansNom = tirage_.chance(5);
    // One draw per statement: the order in which a call's arguments are
    // evaluated differs between compilers (g++ builds the native engine,
    // clang the WebAssembly one), and both must draw the same family. This
    // order is the one the native builds always had.
    std::string naissanceTexte = dateTexte(naissance);
    std::string nom = sansNom ? "" : "Famille" + std::to_string(tirage_.below(40));
    std::string prenom = sansNom ? "" : prenoms[tirage_.below(12)];
    doc_.nodes.push_back(
        makePerson(id, std::move(prenom), std::move(nom), gender, std::move(naissanceTexte)));
    personnes_.push_back({id, gender, naissance, -1, 0});
    return personnes_.size() - 1;
  }

  // Partner a is joined to the union's left handle and b to its right. The union and divorce dates
  // are stored on the right half only.
  std::string ajouterUnion(std::size_t a, std::size_t b) {
    std::string id = drawId("union", doc_.nextId);
    doc_.nodes.push_back(makeUnion(id));
    doc_.edges.push_back(makeCoupleEdge(drawId("edge", doc_.nextId), personnes_[a].id, "right", id,
                                        std::string(kHandleUnionLeft)));
    Edge droite = makeCoupleEdge(drawId("edge", doc_.nextId), personnes_[b].id, "left", id,
                                 std::string(kHandleUnionRight));
    // The younger partner is the one with the later birth year. For partners born 1950 and 1955,
    // the union year falls between 1975 and 1986.
    const int cadet = std::max(personnes_[a].naissance, personnes_[b].naissance);
    const int annee = cadet + 20 + tirage_.below(12);
    // Years typed in full or in two digits, as clinicians do.
    droite.data.dateUnion =
        tirage_.chance(70) ? std::to_string(annee) : std::to_string(annee % 100 + 100).substr(1);
    if (tirage_.chance(15)) droite.data.dateDivorce = std::to_string(annee + 5 + tirage_.below(10));
    droite.data.structuralType = droite.data.dateDivorce.empty() ? "mariage" : "divorce";
    doc_.edges.push_back(std::move(droite));
    ++personnes_[a].unions;
    ++personnes_[b].unions;
    couples_.push_back({id, cadet});
    return id;
  }

  std::size_t ajouterEnfant(int couple, int naissance) {
    const std::size_t enfant = ajouterPersonne(tirage_.chance(50) ? "homme" : "femme", naissance);
    // The child records the couple's index, so frereOuSoeur can later add a sibling to the same
    // couple.
    personnes_[enfant].famille = couple;
    doc_.edges.push_back(makeFiliationEdge(drawId("edge", doc_.nextId), couples_[couple].id,
                                           std::string(kHandleUnionChildren),
                                           personnes_[enfant].id));
    return enfant;
  }

  void ajouterJumeaux(std::size_t a, std::size_t b) {
    // Twins are joined top to top, as the editor joins them.
    Edge lien = makeFiliationEdge(drawId("edge", doc_.nextId), personnes_[a].id,
                                  std::string(kHandleTop), personnes_[b].id);
    lien.data.structuralType = tirage_.chance(30) ? "jumeaux-mono" : "jumeaux";
    doc_.edges.push_back(std::move(lien));
  }

  // Parents for a person who has none: the way in-law families appear.
  bool parents(std::size_t p) {
    // A new pair needs two free places. A person who already has parents, or who was born before
    // 1760, gets none.
    if (reste() < 2 || personnes_[p].famille >= 0 || personnes_[p].naissance < 1760) return false;
    const int naissance = personnes_[p].naissance;
    // The father is born 24 to 35 years before the child and the mother 22 to 31 years before.
    const std::size_t pere = ajouterPersonne("homme", naissance - 24 - tirage_.below(12));
    const std::size_t mere = ajouterPersonne("femme", naissance - 22 - tirage_.below(10));
    const std::string union_ = ajouterUnion(pere, mere);
    // ajouterUnion has just added the new couple at the end of couples_.
    personnes_[p].famille = static_cast<int>(couples_.size()) - 1;
    doc_.edges.push_back(makeFiliationEdge(drawId("edge", doc_.nextId), union_,
                                           std::string(kHandleUnionChildren), personnes_[p].id));
    return true;
  }

  // A partner (a second one makes a remarriage and half-siblings), with children.
  bool partenaire(std::size_t p) {
    // A person can have at most two unions, and anyone born after 2000 gets no partner.
    if (personnes_[p].unions >= 2 || personnes_[p].naissance > 2000) return false;
    const std::string autre = personnes_[p].gender == "homme" ? "femme" : "homme";
    const std::size_t conjoint =
        ajouterPersonne(autre, personnes_[p].naissance - 3 + tirage_.below(7));
    // The man always takes the left handle of the union, whichever of the two is p.
    const std::size_t gauche = personnes_[p].gender == "homme" ? p : conjoint;
    ajouterUnion(gauche, gauche == p ? conjoint : p);
    const int couple = static_cast<int>(couples_.size()) - 1;
    // This adds 0 to 3 children, limited by the places left after the partner.
    const int enfants = std::min(reste(), tirage_.below(4));
    for (int i = 0; i < enfants; ++i) enfant(couple);
    return true;
  }

  void enfant(int couple) {
    // With a younger parent born in 1990, the child is born between 2010 and 2027, which the cap
    // brings down to 2024.
    const int naissance = std::min(2024, couples_[couple].naissanceCadet + 20 + tirage_.below(18));
    const std::size_t premier = ajouterEnfant(couple, naissance);
    // A twin is added only while a place is left, and shares the first child's birth year.
    if (reste() >= 1 && tirage_.chance(8))
      ajouterJumeaux(premier, ajouterEnfant(couple, naissance));
  }

  bool frereOuSoeur(std::size_t p) {
    if (personnes_[p].famille < 0) return false;
    enfant(personnes_[p].famille);
    return true;
  }

  int unCouple() { return tirage_.below(static_cast<int>(couples_.size())); }

  bool etape() {
    const std::size_t p =
        static_cast<std::size_t>(tirage_.below(static_cast<int>(personnes_.size())));
    // The split is 30% new parents, 30% a partner, 25% a sibling, and 15% a child for a random
    // couple.
    const int choix = tirage_.below(100);
    if (choix < 30) return parents(p);
    if (choix < 60) return partenaire(p);
    if (choix < 85) return frereOuSoeur(p);
    if (couples_.empty()) return false;
    enfant(unCouple());
    return true;
  }

  // Always possible: a child for some couple, or else a partner for the patient.
  void secours() {
    // With no couple yet, the patient has no union and was born in 1985, so partenaire(0) cannot
    // refuse.
    if (couples_.empty()) {
      partenaire(0);
      return;
    }
    enfant(unCouple());
  }

  int cible_;
  Tirage tirage_;
  GenogramDocument doc_;
  std::vector<Personne> personnes_;
  std::vector<Couple> couples_;
};

}  // namespace

GenogramDocument genererGenogramme(int personnes, std::uint32_t graine) {
  return Generateur(personnes, graine).run();
}

void annoterGenogramme(GenogramDocument& document, std::uint32_t graine) {
  static const char* const conditions[] = {"addiction", "illnessPhysical", "illnessMental",
                                           "recovery"};
  static const char* const maltraitances[] = {"violence-physique", "violence-psychologique",
                                              "violence-sexuelle", "negligence"};
  static const char* const directions[] = {"", "aToB", "bToA", "mutuelle"};
  Tirage tirage(graine);
  // This gives a year from 1930 to 2019.
  const auto annee = [&] { return std::to_string(1930 + tirage.below(90)); };

  std::vector<std::string> personnes;
  for (Node& node : document.nodes) {
    if (!node.isPerson()) continue;
    personnes.push_back(node.id);
    PersonMetadata& metadata = node.data.metadata;
    // The two draws are independent, so a person can get the same condition twice.
    if (tirage.chance(20)) metadata.identity.clinical.emplace_back(conditions[tirage.below(4)]);
    if (tirage.chance(5)) metadata.identity.clinical.emplace_back(conditions[tirage.below(4)]);
    if (tirage.chance(25)) {
      metadata.identity.isDeceased = true;
      // One deceased person in five is left without a death date.
      if (tirage.chance(80)) metadata.identity.deathDate = annee();
    }
    for (int i = tirage.chance(30) ? 1 + tirage.below(3) : 0; i > 0; --i) {
      PersonEvent event;
      event.date = tirage.chance(20) ? "vers " + annee() : annee();
      event.description = "Événement " + std::to_string(tirage.below(50));
      metadata.timeline.push_back(std::move(event));
    }
  }

  // The size is taken before the loop, so the links added further down are never annotated here.
  const std::size_t lignes = document.edges.size();
  for (std::size_t i = 0; i < lignes; ++i) {
    Edge& edge = document.edges[i];
    if (edge.targetHandle == kHandleUnionLeft) {
      // Only left halves get a cutoff or abuse mark, and an abuse draw replaces a cutoff drawn
      // just before it.
      if (tirage.chance(8)) edge.data.emotionalType = "rompue";
      if (tirage.chance(4)) edge.data.emotionalType = maltraitances[tirage.below(4)];
    } else if (edge.targetHandle == kHandleUnionRight && tirage.chance(10)) {
      // Both halves carry a couple's events, as the editor writes them.
      RelationEvent event;
      event.date = annee();
      event.description = "Déménagement";
      edge.data.timeline.push_back(event);
      // The generator pushes each couple's left half just before its right half, so the previous
      // edge is the other half of the same union.
      if (i > 0 && document.edges[i - 1].target == edge.target)
        document.edges[i - 1].data.timeline.push_back(event);
    }
  }

  // For each person except the last, there is a 4% chance of a link to a randomly drawn person,
  // and a draw of the person themselves is skipped.
  for (std::size_t i = 0; i + 1 < personnes.size(); ++i) {
    if (!tirage.chance(4)) continue;
    const std::string& autre = personnes[tirage.below(static_cast<int>(personnes.size()))];
    if (autre == personnes[i]) continue;
    Edge lien = makeFiliationEdge(drawId("edge", document.nextId), personnes[i], "right", autre);
    // The link goes from a person's right handle to another person's left handle. It is marked as
    // a cutoff 40% of the time and as abuse otherwise.
    lien.targetHandle = std::string(kHandleLeft);
    lien.data.structuralType = "normal";
    lien.data.emotionalType = tirage.chance(40) ? "rompue" : maltraitances[tirage.below(4)];
    lien.data.direction = directions[tirage.below(4)];
    document.edges.push_back(std::move(lien));
  }
}

}  // namespace zir
