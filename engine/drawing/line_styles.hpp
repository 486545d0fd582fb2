#pragma once
// How each line of the genogram looks: colour, width and dash by relation
// kind and emotional type, the patterns laid along a straight segment
// (parallel strokes, zigzag, cut with or without a repair arc, abuse arrows),
// separation and divorce slashes, labels and the incest mark.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ecma_json.hpp"
#include "document/document.hpp"
#include "drawing/svg_writer.hpp"

namespace zir {

// ---- Colours ---------------------------------------------------------------------
inline constexpr std::string_view kCouleurEncre = "#1f2937";
inline constexpr std::string_view kCouleurProche = "#059669";
inline constexpr std::string_view kCouleurDistante = "#6b7280";
inline constexpr std::string_view kCouleurConflit = "#dc2626";
inline constexpr std::string_view kCouleurAbus = "#b91c1c";
inline constexpr std::string_view kCouleurFoyer = "#0f766e";

// One row per emotional type, in the order of the notation.
struct StyleEmotionnel {
  std::string_view type;
  std::string_view couleur;
  double largeur;
  std::string_view tirets;  // empty: a solid line
  bool zigzag;
  int traits;  // parallel strokes
  bool coupure;
  bool pont;     // repair arc over the cut
  bool fleches;  // abuse: arrows when a direction is set
};
extern const std::array<StyleEmotionnel, 14> kStylesEmotionnels;

// The ten relation kinds; any other value is drawn as `normal`.
extern const std::array<std::string_view, 10> kTypesStructurels;
std::string_view typeStructurel(const RelationData& data);
// The emotional type as drawn: one of the table, `normale` for anything else.
std::string_view typeEmotionnel(const RelationData& data);

// The five union kinds, `filiation`, `jumeaux` and `jumeaux-mono`.
bool lienStructurel(std::string_view kind);

// The resolved style shared by the canvas and the picture.
struct StyleLien {
  std::string c;     // colour
  double w = 2;      // width
  std::string d;     // dash pattern, empty for none
  bool zig = false;  // zigzag
  int n = 1;         // parallel strokes
  bool coupure = false;
  bool pont = false;

  Json toJson() const;  // {"c", "w", "d", "zig", "n", "coupure", "pont"}
};
StyleLien styleLien(const RelationData& data);

// Arrow ends of a relation drawn from its source to its target, with the id
// of the marker definition they refer to.
struct Fleches {
  bool debut = false;
  bool fin = false;
  std::string marqueur;

  bool aucune() const { return !debut && !fin; }
};
Fleches flechesLien(const RelationData& data, std::string marqueur);

// The arrowhead marker: the triangle of a 10 × 10 view box.
ElementSvg marqueurFleche(std::string id, std::string_view couleur, double taille,
                          std::string_view orient);

// Path data of a zigzag of `segments` segments and amplitude 7 from (x1, y1)
// to (x2, y2).
std::string cheminZigzag(double x1, double y1, double x2, double y2, int segments);

struct Segment {
  Point a;
  Point b;

  bool operator==(const Segment&) const = default;
  Json toJson() const;  // [a, b]
};

// The geometry of a straight segment's pattern, before any styling: the
// strokes (n parallels 4 apart, or the two halves of a cut), the cut bars and
// the repair arc (start, control point, end). A segment of length 0 is one
// plain stroke.
struct MotifSegment {
  std::vector<Segment> traits;
  std::vector<Segment> barres;
  std::optional<std::array<Point, 3>> arc;
  bool longueurNulle = false;
};
MotifSegment motifSegment(Point a, Point b, const StyleLien& style);

// Building blocks of every composition: a styled straight stroke, a styled
// path without fill, arrow markers set on a stroke, the repair arc's path data.
ElementSvg ligneStylee(const Segment& segment, std::string_view couleur, double largeur,
                       std::string_view tirets = "");
ElementSvg cheminStyle(std::string d, std::string_view couleur, double largeur,
                       std::string_view tirets = "");
void poserFleches(ElementSvg& trace, const Fleches& fleches);
std::string cheminArc(const std::array<Point, 3>& arc);

// The picture drawing of one straight segment with its pattern; the zigzag
// has `segments` segments (12 in the picture, 10 on the canvas).
std::vector<ElementSvg> dessinSegment(double x1, double y1, double x2, double y2,
                                      const StyleLien& style, const Fleches& fleches,
                                      int segments = 12);

// Separation (one) and divorce (two) slashes centred at a couple's mark.
std::vector<Segment> marquesSeparation(std::string_view kind, double x, double y);
// The same as ink strokes of width 2.
std::vector<ElementSvg> dessinMarquesSeparation(std::string_view kind, double x, double y);

// "m 1983 — s 1988 — d 1990" from the dates set, else the free label.
std::string libelleUnion(const RelationData& data);
// None for an empty label and for the `union-left` half of a couple.
std::optional<std::string> libelleAffiche(const std::string& label, std::string_view targetHandle);

// A label of the picture: one text, several lines as spans stacked upwards
// from the anchor's baseline, 12 apart.
ElementSvg texteLibelle(const std::vector<std::string>& lignes, Point ancre);
// "Inceste", centred 15 below the midpoint of the relation.
ElementSvg marqueInceste(Point milieu);

}  // namespace zir
