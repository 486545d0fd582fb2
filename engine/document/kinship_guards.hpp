#pragma once
// The questions asked before a kinship edit is offered: may a relative of
// this kind be added to this person (and, if so, which parent or union it
// hangs from), may these two persons be linked, made a couple, or one made
// the child of the other. The menus show a refused action disabled with its
// reason; the operations (kinship_ops.hpp) ask again and raise the reason.

#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"

namespace zir {

// Why an edit is refused: a catalogue key and its placeholders.
struct KinshipReason {
  std::string cle;
  Json parametres = Json::object();

  // The sentence in the current language.
  std::string texte() const;
  // {"cle", "parametres", "texte"}
  Json toJson() const;
};

// Raised by an operation before it builds anything, so a failed operation
// changes neither the lists nor the counter. what() is the sentence in the
// language current when it was raised.
class KinshipError : public std::runtime_error {
 public:
  explicit KinshipError(KinshipReason reason);
  const KinshipReason& reason() const { return reason_; }

 private:
  KinshipReason reason_;
};

// The choice value asking a child to hang from a new union whose other
// partner is outside the genogram.
inline constexpr std::string_view kNouvelleUnion = "nouvelle-union";

struct RelativeType {
  std::string_view type;    // labelled `lien.type.<type>`
  std::string_view gender;  // of the new person; ignored when callerGender
  bool callerGender = false;
};
// In menu order: parents, siblings, half-siblings, partner, child.
extern const std::array<RelativeType, 8> kRelativeTypes;
const RelativeType* findRelativeType(std::string_view type);

struct ChoiceOption {
  std::string id;
  std::string label;
};

// A question the caller asks before adding the relative; the chosen option's
// id is passed back under `key`.
struct RelativeChoices {
  std::string key;  // `sharedParentId` or `unionId`
  std::string prompt;
  std::vector<ChoiceOption> options;
};

struct GuardAnswer {
  bool blocked = false;
  std::optional<KinshipReason> reason;     // when blocked
  std::optional<RelativeChoices> choices;  // when allowed with a question

  // {"blocked", "reason": sentence or null, "motif": {cle, parametres, texte} or
  // null, "choices": {key, prompt, options: [{id, label}]} or null}
  Json toJson() const;
};

// Full name, or `notation.sansNom`.
std::string kinshipDisplayName(const Node& person);

// May a relative of `type` be added to the person? Unknown types and persons
// not found are blocked with the error the operation would raise.
GuardAnswer checkAddRelative(std::string_view type, const std::string& personId,
                             const std::vector<Node>& nodes, const std::vector<Edge>& edges);

// Direct bond between two persons: not with oneself, not between partners
// (their couple line carries the quality), not twice.
std::optional<KinshipReason> checkBond(const std::string& a, const std::string& b,
                                       const std::vector<Edge>& edges);

// Blood relationship never blocks a couple.
std::optional<KinshipReason> checkCouple(const std::string& a, const std::string& b,
                                         const std::vector<Edge>& edges);

// Making `childId` a child of `parentId`. The union it hangs from is chosen as
// for adding a child (checkAddRelative with `enfant` on the parent).
std::optional<KinshipReason> checkAttachChild(const std::string& parentId,
                                              const std::string& childId,
                                              const std::vector<Node>& nodes,
                                              const std::vector<Edge>& edges);

// The warning shown before attaching a child who already has parents:
// `menuTransversal.detache` with their names; none without parents.
std::optional<std::string> detachWarning(const std::string& childId, const std::vector<Node>& nodes,
                                         const std::vector<Edge>& edges);

// Everyone below the person through every children line, one-parent lines
// included (descendantsOf leaves those out, but a loop through one of them is
// still a person descending from themselves).
std::set<std::string> lineOfDescent(const std::string& personId, const std::vector<Edge>& edges);

}  // namespace zir
