#pragma once
// One person of the genogram: the symbol in its 60 × 60 box (gender shape, or
// the symbol of a pregnancy or a loss that replaces it, and the marks laid
// over it), the annotations around it, and the outline geometry every line
// uses to meet the symbol. Coordinates are relative to the box's top-left
// corner unless a function takes the box's position.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/dates.hpp"
#include "document/document.hpp"
#include "document/identity.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

// ---- Constants (canvas units) ---------------------------------------------------
inline constexpr double kBoiteSymbole = 60;   // the person's box
inline constexpr double kRetraitSymbole = 5;  // the outline inside the box

// Event badges: squares of `taille` with corners of `rayon`, `ecart` apart,
// letter of `police`.
struct GeometrieBadge {
  double taille = 13;
  double ecart = 3;
  double rayon = 3.5;
  double police = 9;
};
inline constexpr GeometrieBadge kBadge{};

// `grossesse`, `fausse-couche`, `ivg` or `mort-ne`; empty for a person born
// and for any other word, which is drawn as a person born.
std::string_view symboleVie(std::string_view lifeSymbol);

// The shape of a gender at an inset from the box: `homme` a square, `femme`
// a circle, `non-binaire` an arch, anything else a diamond. Geometric
// attributes only.
ElementSvg formeSymbole(std::string_view gender, double inset);

// The inner shape for the sex assigned at birth (`assignee-femme` a circle,
// `assigne-homme` a square, at inset 17), geometric attributes only.
std::optional<ElementSvg> formeAssignee(std::string_view genderHistory);

// Half width of the inset-5 outline at a vertical offset from the centre
// (positive downwards), rounded to 2 decimals; none beyond the outline.
std::optional<double> demiLargeurContour(std::string_view gender, double dy);

// Where a horizontal line at offset dy leaves the symbol of a person whose
// box starts at x, on `side` `left` or `right` (anything else reads as
// `right`). A life symbol, or an offset past the outline, gives the box edge.
double pointContour(double x, std::string_view gender, std::string_view side, double dy,
                    std::string_view lifeSymbol);

// Where vertical lines meet the symbol of a box at (x, y): the outline, or
// the box edge for a life symbol.
Point ancrageHaut(double x, double y, std::string_view lifeSymbol);
Point ancrageBas(double x, double y, std::string_view lifeSymbol);

// Estimated width of a text: UTF-16 code units × 5.99 × size / 11.
double largeurTexte(std::string_view text, double size = 11);

// Width of a row of n badges.
double largeurBadges(int n);

// The symbol drawing inside the box, in drawing order. `clipId` names the
// clip path of the clinical fills.
std::vector<ElementSvg> SymbolePersonne(const PersonMetadata& metadata, std::string_view clipId);

// What the canvas writes around the symbol, ready to show.
struct AnnotationsPersonne {
  LifeDateLabels annees;
  std::optional<std::string> age;  // none for a perinatal loss
  DisplayName nom;
  std::vector<std::string> lignesNom;  // none, one line, or first name / last name
  struct Badge {
    std::string cle;
    std::string couleur;
    std::string lettre;
    std::string infobulle;
  };
  std::vector<Badge> badges;
  std::string evenementsAria;  // empty without badges

  Json toJson() const;
};
AnnotationsPersonne annotationsPersonne(const PersonMetadata& metadata, const CalendarDay& today);

// The annotations of the exported picture (year labels, age, name, and the
// event badges when asked), in the person's box coordinates.
std::vector<ElementSvg> annotationsImage(const PersonMetadata& metadata, const CalendarDay& today,
                                         bool evenements);

}  // namespace zir
