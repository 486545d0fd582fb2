/*
 * Decides, before an edit, whether adding a relative, a bond, a couple or a filiation may go
 * ahead, and offers options when a choice is needed. A refusal carries a catalogue key and its
 * parameters in a KinshipReason, whose text is translated each time it is asked for. GuardAnswer
 * bundles a refusal or a choice list and serialises either form. The checks read node and edge
 * vectors through the query helpers. lineOfDescent builds its own index and walks filiations down
 * from a person and from every union that person belongs to.
 */
#include "document/kinship_guards.hpp"

#include <algorithm>

#include "base/js_text.hpp"
#include "document/queries.hpp"
#include "i18n/catalogue.hpp"

namespace zir {
namespace {

// Parameters default to an empty object, so the translation always receives an object.
GuardAnswer blocked(std::string cle, Json parametres = Json::object()) {
  GuardAnswer out;
  out.blocked = true;
  out.reason = KinshipReason{std::move(cle), std::move(parametres)};
  return out;
}

bool isParentType(std::string_view type) { return type == "pere" || type == "mere"; }
bool isSiblingType(std::string_view type) { return type == "frere" || type == "soeur"; }
bool isHalfSiblingType(std::string_view type) {
  return type == "demi-frere" || type == "demi-soeur";
}

// The person's unions that exist as union nodes, once each, in edge order.
std::vector<const Node*> unionsOf(const std::string& personId, const std::vector<Node>& nodes,
                                  const std::vector<Edge>& edges) {
  std::vector<const Node*> out;
  for (const std::string& unionId : partnerUnions(personId, edges)) {
    const Node* node = findNode(unionId, nodes);
    // Duplicates are dropped by comparing node pointers, so a union listed several times yields
    // one entry.
    if (node && node->isUnion() && std::find(out.begin(), out.end(), node) == out.end()) {
      out.push_back(node);
    }
  }
  return out;
}

RelativeChoices childChoices(const std::string& personId, const std::vector<const Node*>& unions,
                             const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  // `unionId` names the field the choice fills. Each union is labelled with its first other
  // partner who is a person, or with a generic label if there is none. A final option asks for a
  // new union.
  RelativeChoices out{"unionId", traduire("lien.choix.avecQui"), {}};
  for (const Node* unionNode : unions) {
    std::string label = traduire("lien.choix.union");
    for (const std::string& partner : unionPartners(unionNode->id, edges)) {
      if (partner == personId) continue;
      if (const Node* other = findPerson(partner, nodes)) {
        label = traduire("lien.choix.avec", {{"nom", kinshipDisplayName(*other)}});
        break;
      }
    }
    out.options.push_back({unionNode->id, std::move(label)});
  }
  out.options.push_back({std::string(kNouvelleUnion), traduire("lien.choix.autrePartenaire")});
  return out;
}

}  // namespace

const std::array<RelativeType, 8> kRelativeTypes{{
    {"pere", "homme", false},
    {"mere", "femme", false},
    {"frere", "homme", false},
    {"soeur", "femme", false},
    {"demi-frere", "homme", false},
    {"demi-soeur", "femme", false},
    {"conjoint", "", true},
    {"enfant", "", true},
}};

// Null for an unknown type, which checkAddRelative refuses.
const RelativeType* findRelativeType(std::string_view type) {
  for (const RelativeType& relative : kRelativeTypes) {
    if (relative.type == type) return &relative;
  }
  return nullptr;
}

std::string KinshipReason::texte() const { return traduire(cle, parametres); }

Json KinshipReason::toJson() const {
  Json out = Json::object();
  out["cle"] = cle;
  out["parametres"] = parametres;
  out["texte"] = texte();
  return out;
}

// `what()` holds the text translated at construction.
KinshipError::KinshipError(KinshipReason reason)
    : std::runtime_error(reason.texte()), reason_(std::move(reason)) {}

Json GuardAnswer::toJson() const {
  Json out = Json::object();
  out["blocked"] = blocked;
  // Both the plain text and the full reason with key and parameters are written; each is null when
  // nothing is refused.
  out["reason"] = reason ? Json(reason->texte()) : Json();
  out["motif"] = reason ? reason->toJson() : Json();
  if (choices) {
    Json options = Json::array();
    for (const ChoiceOption& option : choices->options) {
      options.push_back({{"id", option.id}, {"label", option.label}});
    }
    out["choices"] = {{"key", choices->key}, {"prompt", choices->prompt}, {"options", options}};
  } else {
    // Written as null rather than left out, so the key is always present.
    out["choices"] = nullptr;
  }
  return out;
}

std::string kinshipDisplayName(const Node& person) {
  const Identity& identity = person.data.metadata.identity;
  const std::string full = identity.firstName + " " + identity.lastName;
  // Unlike displayName, this falls back to `notation.sansNom` for every nameless person, perinatal
  // losses included.
  const std::string_view name = trimJs(full);
  return name.empty() ? traduire("notation.sansNom") : std::string(name);
}

GuardAnswer checkAddRelative(std::string_view type, const std::string& personId,
                             const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
  if (!findRelativeType(type))
    return blocked("relation.err.typeInconnu", {{"type", std::string(type)}});
  if (!findPerson(personId, nodes)) {
    return blocked("relation.err.personneIntrouvableId", {{"id", personId}});
  }
  const Edge* origin = incomingFiliation(personId, edges);
  const Node* source = origin ? findNode(origin->source, nodes) : nullptr;
  // A line from a node that is gone gives the new relative nothing to hang
  // from: the operation would refuse it, so the menu does not offer it.
  if (origin && !source && (isParentType(type) || isSiblingType(type) || isHalfSiblingType(type))) {
    return blocked("relation.err.sourceFiliation");
  }

  if (isParentType(type)) {
    // A union source with two partners already has both parents. A single-parent source, a union
    // with one partner, or no filiation at all leaves room for another parent.
    if (source && source->isUnion() && unionPartners(source->id, edges).size() >= 2) {
      return blocked("lien.garde.deuxParents");
    }
    return {};
  }
  if (isHalfSiblingType(type)) {
    // A half-sibling needs a parent to share, so the person must already have a filiation.
    if (!origin) return blocked("lien.garde.parentDabord");
    // A single-person source is the only possible shared parent, so no choice is needed.
    if (!source->isUnion()) return {};
    const std::vector<std::string> partners = unionPartners(source->id, edges);
    if (partners.empty()) return blocked("lien.garde.parentDabord");
    if (partners.size() == 1) return {};
    // Only partners that are persons become options, so the list may be shorter than the partner
    // list.
    RelativeChoices choices{"sharedParentId", traduire("lien.choix.duCote"), {}};
    for (const std::string& partner : partners) {
      if (const Node* parent = findPerson(partner, nodes)) {
        choices.options.push_back({parent->id, kinshipDisplayName(*parent)});
      }
    }
    GuardAnswer out;
    out.choices = std::move(choices);
    return out;
  }
  if (type == "enfant") {
    const std::vector<const Node*> unions = unionsOf(personId, nodes, edges);
    // A person with no union gets a child without a prompt.
    if (unions.empty()) return {};
    GuardAnswer out;
    out.choices = childChoices(personId, unions, nodes, edges);
    return out;
  }
  return {};  // siblings and partners: always
}

std::optional<KinshipReason> checkBond(const std::string& a, const std::string& b,
                                       const std::vector<Edge>& edges) {
  // The checks run in order, so the same person is reported before any existing couple or bond.
  if (a == b) return KinshipReason{"lien.garde.memePersonne"};
  if (shareUnion(a, b, edges)) return KinshipReason{"lien.garde.dejaCouple"};
  if (findDirectBond(a, b, edges)) return KinshipReason{"lien.garde.dejaLien"};
  return std::nullopt;
}

std::optional<KinshipReason> checkCouple(const std::string& a, const std::string& b,
                                         const std::vector<Edge>& edges) {
  if (a == b) return KinshipReason{"lien.garde.coupleAvecSoi"};
  if (shareUnion(a, b, edges)) return KinshipReason{"lien.garde.dejaEnCouple"};
  return std::nullopt;
}

std::optional<KinshipReason> checkAttachChild(const std::string& parentId,
                                              const std::string& childId,
                                              const std::vector<Node>& nodes,
                                              const std::vector<Edge>& edges) {
  // The parent is checked before the child; the first missing id is the one reported.
  for (const std::string* id : {&parentId, &childId}) {
    if (!findPerson(*id, nodes)) {
      return KinshipReason{"relation.err.personneIntrouvableId", {{"id", *id}}};
    }
  }
  if (parentId == childId) return KinshipReason{"lien.garde.sonPropreEnfant"};
  for (const Node* parent : parentsOf(childId, nodes, edges)) {
    if (parent->id == parentId) return KinshipReason{"lien.garde.dejaSonEnfant"};
  }
  // Partners in a union cannot also be linked as parent and child.
  if (shareUnion(parentId, childId, edges)) return KinshipReason{"lien.garde.coupleFiliation"};
  // If the intended parent already descends from the child, the new line would close a loop in the
  // filiations.
  if (lineOfDescent(childId, edges).count(parentId) > 0) return KinshipReason{"lien.garde.cycle"};
  return std::nullopt;
}

std::optional<std::string> detachWarning(const std::string& childId, const std::vector<Node>& nodes,
                                         const std::vector<Edge>& edges) {
  const std::vector<const Node*> parents = parentsOf(childId, nodes, edges);
  if (parents.empty()) return std::nullopt;
  std::string names;
  for (std::size_t i = 0; i < parents.size(); ++i) {
    // Names are joined with the catalogue's `commun.et` text: "A" and "B" become "A<et>B".
    if (i > 0) names += traduire("commun.et");
    names += kinshipDisplayName(*parents[i]);
  }
  return traduire("menuTransversal.detache", {{"noms", names}});
}

// Collects descendants in a std::set, so they come back sorted by id, not in order of discovery.
std::set<std::string> lineOfDescent(const std::string& personId, const std::vector<Edge>& edges) {
  const DocumentIndex index(edges);
  std::set<std::string> found;
  std::vector<std::string> pending{personId};
  auto follow = [&](const std::string& from) {
    for (std::size_t i : index.edgesFrom(from)) {
      const Edge& edge = edges[i];
      // Inserting before queuing means each target is expanded at most once, which also ends the
      // walk on cycles.
      if (isFiliation(edge) && found.insert(edge.target).second) pending.push_back(edge.target);
    }
  };
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    follow(current);
    // A couple's children hang from the union node, so filiations are also followed from each
    // union the current person belongs to.
    for (const std::string& unionId : partnerUnions(current, index)) follow(unionId);
  }
  return found;
}

}  // namespace zir
