#include "drawing/diagnostics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "base/nearly_sorted.hpp"
#include "document/cleanup.hpp"
#include "document/queries.hpp"
#include "drawing/composer.hpp"
#include "drawing/geometry.hpp"
#include "drawing/routing.hpp"
#include "drawing/symbols.hpp"

namespace zir {
namespace {

// ---- Constants -------------------------------------------------------------------
constexpr int kSegmentsZigzag = 12;                 // the picture's zigzag
constexpr double kAmplitudeZigzag = 7;              // as line_styles draws it
constexpr std::size_t kCellulesParAxe = 4096;       // the crossing grid never grows beyond this
constexpr std::size_t kHorizontalesParcourues = 8;  // at one height, scanned rather than searched

enum class Famille { couple, filiation, germain, jumeaux };

bool estCouple(const Edge& edge) {
  return edge.targetHandle == kHandleUnionLeft || edge.targetHandle == kHandleUnionRight;
}

bool drapeau(const RelationData& data, const char* key) {
  if (!data.raw.is_object()) return false;
  const auto found = data.raw.find(key);
  return found != data.raw.end() && found->is_boolean() && found->get<bool>();
}

bool tousDessinables(const std::vector<Node>& nodes) {
  return std::all_of(nodes.begin(), nodes.end(), positionDessinable);
}

}  // namespace

// ---- The position-independent tables ---------------------------------------------
// Nodes are dense indexes: their positions in the node list. A relation's end
// is the first person or union node with its id, as the relation geometry
// resolves it; relations with an end that resolves to nothing are not drawn.

struct ContexteDiagnostic::Tables {
  struct Relation {
    std::size_t indice = 0;  // position in `relations`
    Famille famille = Famille::couple;
    int source = -1;
    int cible = -1;
    bool consanguine = false;
    bool mono = false;  // identical twins: the bar too
    StyleLien style;
    // What the drawing reads of the ends and handles, which no placement changes.
    bool sourceUnion = false;
    bool sourcePersonne = false;
    bool cibleUnion = false;
    bool ciblePersonne = false;
    Poignee poigneeSource = Poignee::autre;
    Poignee poigneeCible = Poignee::autre;
  };
  struct Fratrie {
    int source = -1;
    std::vector<int> enfants;  // filiation lines in order
    std::vector<int> exclus;   // the children and their spouses: never intruders
  };

  std::size_t count = 0;
  std::vector<Edge> relations;  // couple data harmonised as the picture draws it
  std::vector<int> premier;     // node -> the first person or union node with its id, or -1
  std::unordered_map<std::string, std::vector<int>> noeudsParId;  // persons and union nodes
  std::vector<Relation> mesurees;                                 // in relation order
  std::unordered_map<std::string, std::vector<std::size_t>> germainsParId;  // into `mesurees`
  // What the staggers read, ends resolved as decalagesFiliation and
  // decalagesFratrie resolve them (the first node with the id, of any type).
  struct Barre {
    std::string_view id;
    int noeud = -1;
    std::vector<int> enfants;  // one per children line, in relation order
    std::vector<int> decales;  // the persons and union nodes with its id
  };
  struct LienLateral {
    std::string_view id;
    int a = -1;
    int b = -1;
  };
  std::vector<Barre> barres;                              // by first children line
  std::vector<LienLateral> lateraux;                      // in relation order
  std::vector<std::pair<int, std::vector<int>>> couples;  // union -> partners, 2 or more
  std::vector<Fratrie> fratries;                          // by first filiation line
  // Couple line and children line of the same union node, as measured
  // relations (a placement draws one entry per measured relation, in order).
  std::vector<std::pair<std::size_t, std::size_t>> exclues;
  // The children-bar staggers of earlier placements measured with this
  // context, and what the staggering reads, kept from one measure to the next
  // (a context serves one thread).
  mutable MemoireDecalages memoireDecalages;
  mutable std::vector<BarreEnfants> barresLues;
  mutable std::vector<double> decalageFiliation;  // by node
  mutable std::vector<int> ordrePersonnes;        // the persons by row as last measured

  int resoudre(const std::string& id) const {
    const auto found = noeudsParId.find(id);
    return found == noeudsParId.end() ? -1 : found->second.front();
  }
};

ContexteDiagnostic::ContexteDiagnostic(const std::vector<Node>& nodes,
                                       const std::vector<Edge>& relations)
    : tables_(std::make_unique<Tables>()) {
  Tables& t = *tables_;
  t.count = nodes.size();
  t.relations = applyCoupleFields(relations);
  t.premier.assign(nodes.size(), -1);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].isPerson() && !nodes[i].isUnion()) continue;
    std::vector<int>& same = t.noeudsParId[nodes[i].id];
    same.push_back(static_cast<int>(i));
    t.premier[i] = same.front();
  }

  std::unordered_map<std::string, std::vector<const Edge*>> couplesParPartenaire;
  std::unordered_map<std::string, std::vector<int>> partenairesParUnion;
  for (std::size_t r = 0; r < t.relations.size(); ++r) {
    const Edge& edge = t.relations[r];
    if (estCouple(edge)) couplesParPartenaire[edge.source].push_back(&edge);
    const int source = t.resoudre(edge.source);
    if (estCouple(edge) && source >= 0) partenairesParUnion[edge.target].push_back(source);

    const int cible = t.resoudre(edge.target);
    if (source < 0 || cible < 0) continue;
    const std::string_view kind = typeStructurel(edge.data);
    Tables::Relation m;
    if (estCouple(edge)) {
      m.famille = Famille::couple;
    } else if (kind == "filiation") {
      m.famille = Famille::filiation;
    } else if (kind == "germain") {
      m.famille = Famille::germain;
      t.germainsParId[edge.id].push_back(t.mesurees.size());
    } else if (kind == "jumeaux" || kind == "jumeaux-mono") {
      m.famille = Famille::jumeaux;
      m.mono = kind == "jumeaux-mono";
    } else {
      continue;  // emotional bonds, and union kinds drawn between two persons
    }
    m.indice = r;
    m.source = source;
    m.cible = cible;
    m.consanguine = drapeau(edge.data, "consanguineous");
    m.style = styleLien(edge.data);
    const Node& noeudSource = nodes[static_cast<std::size_t>(source)];
    m.sourceUnion = noeudSource.isUnion();
    m.sourcePersonne = noeudSource.isPerson();
    m.cibleUnion = nodes[static_cast<std::size_t>(cible)].isUnion();
    m.ciblePersonne = nodes[static_cast<std::size_t>(cible)].isPerson();
    m.poigneeSource = poigneeDe(edge.sourceHandle);
    m.poigneeCible = poigneeDe(edge.targetHandle);
    t.mesurees.push_back(std::move(m));
  }

  std::unordered_map<std::string_view, int> premierNoeud;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    premierNoeud.emplace(nodes[i].id, static_cast<int>(i));
  const auto premierDe = [&](const std::string& id) {
    const auto found = premierNoeud.find(id);
    return found == premierNoeud.end() ? -1 : found->second;
  };
  std::unordered_map<std::string_view, std::size_t> barreParUnion;
  for (const Edge& edge : t.relations) {
    if (isFiliation(edge)) {
      const int source = premierDe(edge.source);
      const int enfant = premierDe(edge.target);
      if (source < 0 || enfant < 0 || !nodes[static_cast<std::size_t>(source)].isUnion()) continue;
      // The relation's own text: the context keeps its relations, not the nodes.
      const std::string& id = edge.source;
      const auto [it, nouvelle] = barreParUnion.emplace(id, t.barres.size());
      if (nouvelle) {
        Tables::Barre barre;
        barre.id = id;
        barre.noeud = source;
        if (const auto found = t.noeudsParId.find(id); found != t.noeudsParId.end())
          barre.decales = found->second;
        t.barres.push_back(std::move(barre));
      }
      t.barres[it->second].enfants.push_back(enfant);
    }
    if (structuralTypeOf(edge.data) == "germain" &&
        (edge.sourceHandle == kHandleLeft || edge.sourceHandle == kHandleRight)) {
      const int a = premierDe(edge.source);
      const int b = premierDe(edge.target);
      if (a >= 0 && b >= 0) t.lateraux.push_back({edge.id, a, b});
    }
  }

  // A children line from union node U never counts against a couple line
  // ending at U.
  std::unordered_map<int, std::vector<std::size_t>> couplesVers;
  for (std::size_t k = 0; k < t.mesurees.size(); ++k) {
    if (t.mesurees[k].famille == Famille::couple) couplesVers[t.mesurees[k].cible].push_back(k);
  }
  for (std::size_t k = 0; k < t.mesurees.size(); ++k) {
    const Tables::Relation& m = t.mesurees[k];
    if (m.famille != Famille::filiation || !nodes[static_cast<std::size_t>(m.source)].isUnion())
      continue;
    const auto found = couplesVers.find(m.source);
    if (found == couplesVers.end()) continue;
    for (std::size_t c : found->second) t.exclues.emplace_back(c, k);
  }

  for (std::size_t u = 0; u < nodes.size(); ++u) {
    if (!nodes[u].isUnion() || t.premier[u] != static_cast<int>(u)) continue;
    const auto found = partenairesParUnion.find(nodes[u].id);
    if (found != partenairesParUnion.end() && found->second.size() >= 2)
      t.couples.emplace_back(static_cast<int>(u), found->second);
  }

  std::unordered_map<int, std::size_t> parSource;
  for (const Edge& edge : t.relations) {
    if (!isFiliation(edge)) continue;
    const int source = t.resoudre(edge.source);
    const int enfant = t.resoudre(edge.target);
    if (source < 0 || enfant < 0) continue;
    const auto [it, nouveau] = parSource.emplace(source, t.fratries.size());
    if (nouveau) t.fratries.push_back({source, {}, {}});
    Tables::Fratrie& fratrie = t.fratries[it->second];
    fratrie.enfants.push_back(enfant);
    fratrie.exclus.push_back(enfant);
    // The spouses: the other partners of every union the child is a partner of.
    const auto lignes = couplesParPartenaire.find(edge.target);
    if (lignes == couplesParPartenaire.end()) continue;
    for (const Edge* ligne : lignes->second) {
      const auto partners = partenairesParUnion.find(ligne->target);
      if (partners == partenairesParUnion.end()) continue;
      for (int partner : partners->second) {
        if (partner != enfant) fratrie.exclus.push_back(partner);
      }
    }
  }
}

ContexteDiagnostic::~ContexteDiagnostic() = default;
ContexteDiagnostic::ContexteDiagnostic(ContexteDiagnostic&&) noexcept = default;
ContexteDiagnostic& ContexteDiagnostic::operator=(ContexteDiagnostic&&) noexcept = default;

namespace {

using Tables = ContexteDiagnostic::Tables;

// ---- Drawn segments --------------------------------------------------------------

struct Trait {
  Point a;
  Point b;
  double minX, maxX, minY, maxY;
  std::uint32_t entree;
};

struct Entree {
  std::size_t mesuree = 0;  // position in the context's measured relations
  bool couple = false;
  int unionSource = -1;  // a children line from a union node: that node
  int unionCible = -1;   // a couple line: the node it ends at
};

struct Traces {
  std::vector<Entree> entrees;
  std::vector<Trait> traits;
};

void ajouter(Traces& out, Point a, Point b) {
  out.traits.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                        std::max(a.y, b.y), static_cast<std::uint32_t>(out.entrees.size() - 1)});
}

void polyligne(Traces& out, const Point* points, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) ajouter(out, points[i - 1], points[i]);
}

void polyligne(Traces& out, const std::vector<Point>& points) {
  polyligne(out, points.data(), points.size());
}

// The legs of the picture's zigzag between two points (cheminZigzag).
void zigzag(Traces& out, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const bool alongX = std::fabs(dy) > std::fabs(dx);
  Point previous = a;
  for (int i = 1; i < kSegmentsZigzag; ++i) {
    Point p{a.x + dx * i / kSegmentsZigzag, a.y + dy * i / kSegmentsZigzag};
    (alongX ? p.x : p.y) += i % 2 == 1 ? -kAmplitudeZigzag : kAmplitudeZigzag;
    ajouter(out, previous, p);
    previous = p;
  }
  ajouter(out, previous, b);
}

// The strokes the picture draws for one straight segment with its pattern
// (dessinSegment): parallels or cut halves, cut bars, the repair arc's
// control polygon, the zigzag.
void segmentStyle(Traces& out, Point a, Point b, const StyleLien& style) {
  // The plain single stroke, by far the most common, is the segment itself.
  if (!style.coupure && style.n <= 1 && !style.zig) {
    ajouter(out, a, b);
    return;
  }
  const MotifSegment motif = motifSegment(a, b, style);
  if (motif.longueurNulle) {
    ajouter(out, motif.traits.front().a, motif.traits.front().b);
    return;
  }
  if (style.zig && style.n == 1 && style.d.empty()) {
    zigzag(out, a, b);
    return;
  }
  for (const Segment& s : motif.traits) ajouter(out, s.a, s.b);
  for (const Segment& s : motif.barres) ajouter(out, s.a, s.b);
  if (motif.arc) {
    ajouter(out, (*motif.arc)[0], (*motif.arc)[1]);
    ajouter(out, (*motif.arc)[1], (*motif.arc)[2]);
  }
  if (style.zig) zigzag(out, a, b);
}

// The routes of the relation geometry (geometrieRelations, as the picture
// draws them), for the measured relations only: no marks, labels or slashes.
Traces tracesStructurelles(const Tables& t, const std::vector<Node>& placed) {
  const auto point = [&](int node) {
    const Position& p = placed[static_cast<std::size_t>(node)].position;
    return Point{p.x, p.y};
  };
  std::vector<BarreEnfants>& barres = t.barresLues;
  barres.resize(t.barres.size());
  for (std::size_t i = 0; i < t.barres.size(); ++i) {
    const Tables::Barre& barre = t.barres[i];
    BarreEnfants& b = barres[i];
    b.id = barre.id;
    b.noeud = point(barre.noeud);
    b.enfants.clear();
    for (int enfant : barre.enfants) b.enfants.push_back(point(enfant));
  }
  const std::vector<double> shifts = t.memoireDecalages.decalages(barres);
  std::vector<double>& decalageFiliation = t.decalageFiliation;
  decalageFiliation.assign(t.count, 0);
  for (std::size_t i = 0; i < t.barres.size(); ++i) {
    if (shifts[i] <= 0) continue;
    for (int node : t.barres[i].decales)
      decalageFiliation[static_cast<std::size_t>(node)] = shifts[i];
  }
  std::vector<LienFratrie> lateraux;
  lateraux.reserve(t.lateraux.size());
  for (const Tables::LienLateral& lien : t.lateraux)
    lateraux.push_back({lien.id, point(lien.a), point(lien.b)});
  std::vector<double> decalageFratrie(t.mesurees.size(), 0);
  for (const auto& [id, raise] : decalagesLiens(lateraux)) {
    const auto found = t.germainsParId.find(id);
    if (found == t.germainsParId.end()) continue;
    for (std::size_t m : found->second) decalageFratrie[m] = raise;
  }

  Traces out;
  out.entrees.reserve(t.mesurees.size());
  out.traits.reserve(t.mesurees.size() * 3);
  for (std::size_t k = 0; k < t.mesurees.size(); ++k) {
    const Tables::Relation& m = t.mesurees[k];
    const Node& source = placed[static_cast<std::size_t>(m.source)];
    const Node& cible = placed[static_cast<std::size_t>(m.cible)];
    Entree entree;
    entree.mesuree = k;
    switch (m.famille) {
      case Famille::couple: {
        entree.couple = true;
        entree.unionCible = m.cible;
        out.entrees.push_back(entree);
        const bool junction = m.cibleUnion;
        const Point c =
            ancrePoignee(cible, junction, junction ? Poignee::unionEnfants : m.poigneeCible);
        std::string_view side = c.x < source.position.x + 30 ? kHandleLeft : kHandleRight;
        if (!junction && m.poigneeSource == Poignee::gauche) side = kHandleLeft;
        if (!junction && m.poigneeSource == Poignee::droite) side = kHandleRight;
        // A level route takes the line's style; a bent one is drawn plain.
        const auto route = [&](const Point* points, std::size_t count) {
          if (count == 2) {
            segmentStyle(out, points[0], points[1], m.style);
          } else {
            polyligne(out, points, count);
          }
        };
        if (m.sourcePersonne) {
          const RoutesCouple routes = routesCoupleFixes(source, side, c, m.consanguine);
          for (std::size_t r = 0; r < routes.nombre; ++r)
            route(routes.routes[r].points.data(), routes.routes[r].taille);
        } else {
          const Point s = ancrePoignee(source, m.sourceUnion, m.poigneeSource);
          const std::vector<Point> trajet = trajetCouple(s.x, s.y, c.x, c.y);
          route(trajet.data(), trajet.size());
        }
        break;
      }
      case Famille::filiation: {
        if (m.sourceUnion) entree.unionSource = m.source;
        out.entrees.push_back(entree);
        const Point s = ancrePoignee(source, m.sourceUnion, m.poigneeSource);
        const Point e = ancrePoignee(cible, m.cibleUnion, m.poigneeCible);
        const double shift =
            m.sourceUnion ? decalageFiliation[static_cast<std::size_t>(m.source)] : 0;
        const double h = (s.y + e.y) / 2 + shift;
        const std::array<Point, 4> trajet{s, Point{s.x, h}, Point{e.x, h}, e};
        polyligne(out, trajet.data(), trajet.size());
        break;
      }
      case Famille::germain: {
        out.entrees.push_back(entree);
        const double raise = decalageFratrie[k];
        // A link between the sides of two symbols leaves them at the raised height.
        const auto bout = [&](const Node& node, bool personne, bool estUnion, Poignee handle) {
          if (personne && (handle == Poignee::gauche || handle == Poignee::droite)) {
            const Identity& identity = node.data.metadata.identity;
            return Point{pointContour(node.position.x, identity.gender,
                                      handle == Poignee::gauche ? kHandleLeft : kHandleRight,
                                      kHauteurCouple - 30 - raise, identity.lifeSymbol),
                         node.position.y + kHauteurCouple - raise};
          }
          return ancrePoignee(node, estUnion, handle);
        };
        segmentStyle(out, bout(source, m.sourcePersonne, m.sourceUnion, m.poigneeSource),
                     bout(cible, m.ciblePersonne, m.cibleUnion, m.poigneeCible), m.style);
        break;
      }
      case Famille::jumeaux: {
        out.entrees.push_back(entree);
        // Drawn between the tops whatever the stored handles, as the picture does.
        const Point a = ancrePoignee(source, m.sourceUnion, Poignee::haut);
        const Point b = ancrePoignee(cible, m.cibleUnion, Poignee::haut);
        const RouteJumeaux route = pointsJumeaux(a.x, a.y, b.x, b.y);
        polyligne(out, route.points);
        if (m.mono) ajouter(out, route.barre.a, route.barre.b);
        break;
      }
    }
  }
  return out;
}

// ---- Crossings -------------------------------------------------------------------

int orientation(Point a, Point b, Point c) {
  const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Strictly crossing: touching at an end, meeting an end or lying on the same
// line is not a crossing.
bool croisent(const Trait& p, const Trait& q) {
  return orientation(p.a, p.b, q.a) * orientation(p.a, p.b, q.b) < 0 &&
         orientation(q.a, q.b, p.a) * orientation(q.a, q.b, p.b) < 0;
}

// A children line from a union and a couple line ending at that union meet by
// construction: such a pair is never tested.
bool exclue(const Entree& a, const Entree& b) {
  return (a.unionSource >= 0 && a.unionSource == b.unionCible) ||
         (b.unionSource >= 0 && b.unionSource == a.unionCible);
}

// Calls `trouve(i, j)`, i < j, for every pair of segments of two different
// entries that cross. Segments are binned into a uniform grid of about one
// cell per segment over the drawing's box; a pair is tested only in the cell
// holding the lowest corner of the overlap of their boxes, so each pair is
// tested at most once, and segments whose boxes do not meet (which cannot
// cross) never are. Two horizontal segments, or two vertical ones, never
// cross strictly (their orientations are exactly zero or equal): most lines
// of a genogram are such, so they are not even paired.
template <class F>
void parcourirCroisements(const Traces& traces, F&& trouve) {
  const std::vector<Trait>& t = traces.traits;
  const std::size_t n = t.size();
  if (n < 2) return;
  double minX = t[0].minX, maxX = t[0].maxX, minY = t[0].minY, maxY = t[0].maxY;
  for (const Trait& s : t) {
    minX = std::min(minX, s.minX);
    maxX = std::max(maxX, s.maxX);
    minY = std::min(minY, s.minY);
    maxY = std::max(maxY, s.maxY);
  }
  const double ex = maxX - minX;
  const double ey = maxY - minY;
  const double cible = static_cast<double>(n);
  const double plafond = static_cast<double>(kCellulesParAxe);
  double fx = 1;
  double fy = 1;
  if (ex > 0 && ey > 0) {
    fx = std::clamp(std::ceil(std::sqrt(cible * ex / ey)), 1.0, plafond);
    fy = std::clamp(std::ceil(cible / fx), 1.0, plafond);
  } else if (ex > 0) {
    fx = std::min(cible, plafond);
  } else if (ey > 0) {
    fy = std::min(cible, plafond);
  }
  const std::size_t nx = static_cast<std::size_t>(fx);
  const std::size_t ny = static_cast<std::size_t>(fy);
  const double cw = ex > 0 ? ex / fx : 1;
  const double ch = ey > 0 ? ey / fy : 1;
  const auto colonne = [&](double x) {
    return static_cast<std::uint32_t>(
        std::min(nx - 1, static_cast<std::size_t>(std::floor((x - minX) / cw))));
  };
  const auto ligne = [&](double y) {
    return static_cast<std::uint32_t>(
        std::min(ny - 1, static_cast<std::size_t>(std::floor((y - minY) / ch))));
  };

  // What the pair loop reads, packed. Cells are monotone in x and y, so the
  // cell of the overlap's lowest corner is (max of the first columns, max of
  // the first rows).
  struct Boite {
    double minX, maxX, minY, maxY;
    std::uint32_t x0, y0;
    std::uint32_t entree;
    std::uint32_t trait;
  };
  enum Classe : std::uint8_t { horizontal, vertical, oblique };
  std::vector<Boite> boites(n);
  std::vector<std::uint32_t> x1(n), y1(n);
  std::vector<std::uint8_t> classe(n);
  std::vector<std::uint32_t> debut(nx * ny + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const Trait& s = t[i];
    boites[i] = {s.minX,          s.maxX,        s.minY,   s.maxY,
                 colonne(s.minX), ligne(s.minY), s.entree, static_cast<std::uint32_t>(i)};
    x1[i] = colonne(s.maxX);
    y1[i] = ligne(s.maxY);
    classe[i] = s.a.y == s.b.y ? horizontal : s.a.x == s.b.x ? vertical : oblique;
    for (std::size_t cy = boites[i].y0; cy <= y1[i]; ++cy) {
      for (std::size_t cx = boites[i].x0; cx <= x1[i]; ++cx) ++debut[cy * nx + cx + 1];
    }
  }
  for (std::size_t c = 0; c < nx * ny; ++c) debut[c + 1] += debut[c];
  // Each cell lists its horizontal segments, then its vertical ones, then the
  // others, each in segment order; `suivant` is where the next class starts.
  std::vector<Boite> cellules(debut.back());
  std::vector<std::uint32_t> rempli(debut.begin(), debut.end() - 1);
  std::vector<std::uint32_t> verticaux(nx * ny), obliques(nx * ny);
  for (std::uint8_t k : {horizontal, vertical, oblique}) {
    for (std::size_t i = 0; i < n; ++i) {
      if (classe[i] != k) continue;
      for (std::size_t cy = boites[i].y0; cy <= y1[i]; ++cy) {
        for (std::size_t cx = boites[i].x0; cx <= x1[i]; ++cx)
          cellules[rempli[cy * nx + cx]++] = boites[i];
      }
    }
    if (k == horizontal) verticaux = rempli;
    if (k == vertical) obliques = rempli;
  }

  for (std::size_t cy = 0; cy < ny; ++cy) {
    for (std::size_t cx = 0; cx < nx; ++cx) {
      const std::size_t c = cy * nx + cx;
      for (std::uint32_t u = debut[c]; u < debut[c + 1]; ++u) {
        const Boite& p = cellules[u];
        const std::uint32_t suivant = u < verticaux[c]  ? verticaux[c]
                                      : u < obliques[c] ? obliques[c]
                                                        : u + 1;
        for (std::uint32_t v = suivant; v < debut[c + 1]; ++v) {
          const Boite& q = cellules[v];
          if (p.entree == q.entree) continue;
          if (p.maxX < q.minX || q.maxX < p.minX || p.maxY < q.minY || q.maxY < p.minY) continue;
          if (std::max(p.x0, q.x0) != cx || std::max(p.y0, q.y0) != cy) continue;
          if (exclue(traces.entrees[p.entree], traces.entrees[q.entree])) continue;
          const std::uint32_t i = std::min(p.trait, q.trait);
          const std::uint32_t j = std::max(p.trait, q.trait);
          if (croisent(t[i], t[j])) trouve(i, j);
        }
      }
    }
  }
}

// The crossings of a placement counted by kind, as parcourirCroisements
// finds them, without listing them. Most drawn lines are horizontal or
// vertical, and their horizontals lie at few distinct heights (rows, couple
// lines, children bars): a horizontal and a vertical segment cross strictly
// exactly when the vertical's x lies strictly inside the horizontal's and the
// horizontal's y strictly inside the vertical's, so for each vertical and
// each height it spans, the horizontals holding its x are counted from the
// sorted ends of that height's horizontals. The pairs never measured (within
// one relation, a children line with its own couple's lines) are few: they
// are tested one by one and taken off. Pairs with a slanted segment are
// tested in a grid of the slanted segments.
struct Compte {
  long long tous = 0;
  long long fil = 0;  // neither line a couple line
};

// A horizontal segment as the crossing counts read it, packed so that
// sorting them moves the keys with them.
struct Horizontale {
  double y;
  double minX;
  double maxX;
  bool couple;
};

// Horizontals grouped by height: for each height, their left ends and their
// right ends, each sorted, in [bornes[k], bornes[k + 1]). The left ends are
// given in order.
struct Hauteurs {
  std::vector<std::size_t> bornes{0};
  std::vector<double> debuts;
  std::vector<double> fins;

  void fermer() {
    const auto debut = static_cast<std::ptrdiff_t>(bornes.back());
    std::sort(fins.begin() + debut, fins.end());
    bornes.push_back(debuts.size());
  }
  std::size_t combien(std::size_t k) const { return bornes[k + 1] - bornes[k]; }
  // Horizontals of height k with start < x < end: an end at or left of x
  // has its start left of x. Most heights hold a handful: those are counted
  // by a scan, the others by two searches.
  long long tenant(std::size_t k, double x) const {
    if (combien(k) <= kHorizontalesParcourues) {
      long long n = 0;
      for (std::size_t i = bornes[k]; i < bornes[k + 1]; ++i)
        n += static_cast<long long>(debuts[i] < x) - static_cast<long long>(fins[i] <= x);
      return n;
    }
    const auto d0 = debuts.begin() + static_cast<std::ptrdiff_t>(bornes[k]);
    const auto d1 = debuts.begin() + static_cast<std::ptrdiff_t>(bornes[k + 1]);
    const auto f0 = fins.begin() + static_cast<std::ptrdiff_t>(bornes[k]);
    const auto f1 = fins.begin() + static_cast<std::ptrdiff_t>(bornes[k + 1]);
    return (std::lower_bound(d0, d1, x) - d0) - (std::upper_bound(f0, f1, x) - f0);
  }
};

enum class Sorte : std::uint8_t { point, horizontale, verticale, oblique };

Sorte sorteDe(const Trait& s) {
  if (s.a.y == s.b.y) return s.a.x == s.b.x ? Sorte::point : Sorte::horizontale;
  return s.a.x == s.b.x ? Sorte::verticale : Sorte::oblique;
}

// Pairs of a slanted segment with any other segment, that cross. Slanted
// segments are few and short in a genogram (twins' legs, patterned sibling
// links) and gathered in a few rows: they are binned into horizontal strips,
// each sorted by left end, so a segment scans, in the strips it spans, the
// short run of those whose box can meet its own. A pair is tested only in
// the strip holding the lowest y of the overlap of their boxes, so once.
template <class F>
void croisementsObliques(const Traces& traces, const std::vector<Sorte>& sortes, F&& trouve) {
  const std::vector<Trait>& t = traces.traits;
  // The boxes of the slanted segments, packed: every segment scans a run of them.
  struct Boite {
    double minX, maxX, minY, maxY;
    std::uint32_t entree;
    std::uint32_t trait;
  };
  std::vector<Boite> obliques;
  double bas = 0;
  double haut = 0;
  for (std::uint32_t i = 0; i < t.size(); ++i) {
    if (sortes[i] != Sorte::oblique) continue;
    bas = obliques.empty() ? t[i].minY : std::min(bas, t[i].minY);
    haut = obliques.empty() ? t[i].maxY : std::max(haut, t[i].maxY);
    obliques.push_back({t[i].minX, t[i].maxX, t[i].minY, t[i].maxY, t[i].entree, i});
  }
  if (obliques.empty()) return;

  // Strips as tall as the tallest slanted box: each box lies in one or two.
  double pas = 0;
  for (const Boite& b : obliques) pas = std::max(pas, b.maxY - b.minY);
  pas = std::max(pas, (haut - bas) / static_cast<double>(kCellulesParAxe));
  const double parPas = pas > 0 && std::isfinite(1 / pas) ? 1 / pas : 0;  // else one strip
  const std::size_t bandes =
      parPas > 0 ? std::min(kCellulesParAxe,
                            static_cast<std::size_t>(std::ceil((haut - bas) * parPas)) + 1)
                 : 1;
  // Monotone in y, and the strip of every y from `bas` to `haut`.
  const auto bande = [&](double y) {
    const double k = (y - bas) * parPas;
    return k < static_cast<double>(bandes - 1) ? static_cast<std::size_t>(k) : bandes - 1;
  };
  std::vector<std::uint32_t> debut(bandes + 1, 0);
  for (const Boite& b : obliques) {
    for (std::size_t k = bande(b.minY); k <= bande(b.maxY); ++k) ++debut[k + 1];
  }
  for (std::size_t k = 0; k < bandes; ++k) debut[k + 1] += debut[k];
  std::vector<Boite> parBande(debut.back());
  std::vector<std::uint32_t> rempli(debut.begin(), debut.end() - 1);
  for (const Boite& b : obliques) {
    for (std::size_t k = bande(b.minY); k <= bande(b.maxY); ++k) parBande[rempli[k]++] = b;
  }
  // Each strip's widest box, and how far right its boxes reach (left: its first box).
  std::vector<double> largeur(bandes, 0);
  std::vector<double> droite(bandes, 0);
  for (std::size_t k = 0; k < bandes; ++k) {
    const auto premier = parBande.begin() + debut[k];
    const auto dernier = parBande.begin() + debut[k + 1];
    std::sort(premier, dernier, [](const Boite& a, const Boite& b) { return a.minX < b.minX; });
    for (auto b = premier; b != dernier; ++b) {
      largeur[k] = std::max(largeur[k], b->maxX - b->minX);
      droite[k] = b == premier ? b->maxX : std::max(droite[k], b->maxX);
    }
  }

  for (std::uint32_t p = 0; p < t.size(); ++p) {
    if (sortes[p] == Sorte::point) continue;
    const Trait& a = t[p];
    // Above or below every slanted segment: meets none.
    if (a.maxY < bas || haut < a.minY) continue;
    const bool oblique = sortes[p] == Sorte::oblique;
    const std::size_t derniere = bande(std::min(a.maxY, haut));
    for (std::size_t k = bande(std::max(a.minY, bas)); k <= derniere; ++k) {
      if (debut[k] == debut[k + 1] || a.maxX < parBande[debut[k]].minX || droite[k] < a.minX)
        continue;
      const auto fin = parBande.begin() + debut[k + 1];
      for (auto b = std::lower_bound(parBande.begin() + debut[k], fin, a.minX - largeur[k],
                                     [](const Boite&o, double v) { return o.minX < v; });
           b != fin && b->minX <= a.maxX; ++b) {
        const std::uint32_t q = b->trait;
        // Two slanted segments: tested once, from the first.
        if (oblique && q <= p) continue;
        if (a.entree == b->entree) continue;
        if (a.maxX < b->minX || b->maxX < a.minX || a.maxY < b->minY || b->maxY < a.minY) continue;
        if (bande(std::max(a.minY, b->minY)) != k) continue;
        if (exclue(traces.entrees[a.entree], traces.entrees[b->entree])) continue;
        const std::uint32_t i = std::min(p, q);
        const std::uint32_t j = std::max(p, q);
        if (croisent(t[i], t[j])) trouve(i, j);
      }
    }
  }
}

Compte compterCroisements(const Tables& tables, const Traces& traces) {
  const std::vector<Trait>& t = traces.traits;
  const auto couple = [&](std::uint32_t i) { return traces.entrees[t[i].entree].couple; };
  std::vector<Sorte> sortes(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) sortes[i] = sorteDe(t[i]);
  Compte out;

  // Horizontal against vertical.
  std::vector<Horizontale> horizontales;
  for (std::uint32_t i = 0; i < t.size(); ++i) {
    if (sortes[i] == Sorte::horizontale)
      horizontales.push_back({t[i].a.y, t[i].minX, t[i].maxX, couple(i)});
  }
  std::sort(horizontales.begin(), horizontales.end(),
            [](const Horizontale& a, const Horizontale& b) {
              return a.y < b.y || (a.y == b.y && a.minX < b.minX);
            });
  std::vector<double> ys;
  Hauteurs toutes;
  Hauteurs sansCouple;
  for (std::size_t k = 0; k < horizontales.size();) {
    const double y = horizontales[k].y;
    ys.push_back(y);
    for (; k < horizontales.size() && horizontales[k].y == y; ++k) {
      const Horizontale& h = horizontales[k];
      toutes.debuts.push_back(h.minX);
      toutes.fins.push_back(h.maxX);
      if (h.couple) continue;
      sansCouple.debuts.push_back(h.minX);
      sansCouple.fins.push_back(h.maxX);
    }
    toutes.fermer();
    sansCouple.fermer();
  }
  for (std::uint32_t i = 0; i < t.size(); ++i) {
    if (sortes[i] != Sorte::verticale) continue;
    const Trait& v = t[i];
    const bool fil = !couple(i);
    for (auto y = std::upper_bound(ys.begin(), ys.end(), v.minY); y != ys.end() && *y < v.maxY;
         ++y) {
      const std::size_t k = static_cast<std::size_t>(y - ys.begin());
      const long long n = toutes.tenant(k, v.a.x);
      out.tous += n;
      if (!fil || n == 0) continue;
      // Most heights hold only couple lines or only other lines.
      const std::size_t autres = sansCouple.combien(k);
      out.fil += autres == toutes.combien(k) ? n : autres == 0 ? 0 : sansCouple.tenant(k, v.a.x);
    }
  }

  // The pairs never measured, counted above when one is horizontal and the
  // other vertical: the same test as the count's, on the boxes.
  const auto retirer = [&](std::uint32_t i, std::uint32_t j) {
    std::uint32_t h = i;
    std::uint32_t v = j;
    if (sortes[i] == Sorte::verticale) std::swap(h, v);
    if (sortes[h] != Sorte::horizontale || sortes[v] != Sorte::verticale) return;
    if (!(t[h].minX < t[v].a.x && t[v].a.x < t[h].maxX && t[v].minY < t[h].a.y &&
          t[h].a.y < t[v].maxY))
      return;
    --out.tous;
    if (!couple(i) && !couple(j)) --out.fil;
  };
  // Segments are listed relation by relation.
  std::vector<std::uint32_t> debut(traces.entrees.size() + 1, 0);
  for (const Trait& s : t) ++debut[s.entree + 1];
  for (std::size_t e = 0; e < traces.entrees.size(); ++e) debut[e + 1] += debut[e];
  for (std::size_t e = 0; e < traces.entrees.size(); ++e) {
    for (std::uint32_t i = debut[e]; i < debut[e + 1]; ++i) {
      for (std::uint32_t j = i + 1; j < debut[e + 1]; ++j) retirer(i, j);
    }
  }
  for (const auto& [c, f] : tables.exclues) {
    for (std::uint32_t i = debut[c]; i < debut[c + 1]; ++i) {
      for (std::uint32_t j = debut[f]; j < debut[f + 1]; ++j) retirer(i, j);
    }
  }

  croisementsObliques(traces, sortes, [&](std::uint32_t i, std::uint32_t j) {
    ++out.tous;
    if (!couple(i) && !couple(j)) ++out.fil;
  });
  return out;
}

// ---- Persons by row --------------------------------------------------------------

// The persons grouped by exact y, each group sorted by x (then node order).
class Rangees {
 public:
  struct Place {
    double y;
    double x;
    int noeud;  // position among the nodes
    int canon;  // the first node with its id
  };
  struct Groupe {
    double y;
    std::size_t debut;
    std::size_t fin;
  };

  // The persons are read in the order of the context's previous measure:
  // from one candidate placement to the next few persons change row or
  // neighbour, so that order is nearly sorted already.
  Rangees(const Tables& t, const std::vector<Node>& placed) {
    std::vector<int>& ordre = t.ordrePersonnes;
    if (ordre.empty()) {
      for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].isPerson()) ordre.push_back(static_cast<int>(i));
      }
    }
    personnes_.reserve(ordre.size());
    for (const int i : ordre) {
      const Node& node = placed[static_cast<std::size_t>(i)];
      personnes_.push_back(
          {node.position.y, node.position.x, i, t.premier[static_cast<std::size_t>(i)]});
    }
    // Node order breaks ties: the sorted order is unique.
    sortNearlySorted(personnes_, [](const Place& a, const Place& b) {
      if (a.y != b.y) return a.y < b.y;
      if (a.x != b.x) return a.x < b.x;
      return a.noeud < b.noeud;
    });
    for (std::size_t k = 0; k < personnes_.size(); ++k) ordre[k] = personnes_[k].noeud;
    for (std::size_t i = 0; i < personnes_.size(); ++i) {
      if (i == 0 || personnes_[i].y != personnes_[i - 1].y)
        groupes_.push_back({personnes_[i].y, i, i});
      groupes_.back().fin = i + 1;
    }
  }

  const std::vector<Groupe>& groupes() const { return groupes_; }
  const Place& place(std::size_t i) const { return personnes_[i]; }

  // The row at exactly y, if any.
  const Groupe* rangee(double y) const {
    const auto it = std::lower_bound(groupes_.begin(), groupes_.end(), y,
                                     [](const Groupe& g, double v) { return g.y < v; });
    return it != groupes_.end() && it->y == y ? &*it : nullptr;
  }

  // Positions in the row of the persons whose x lies strictly between a and b.
  std::pair<std::size_t, std::size_t> entre(const Groupe& g, double a, double b) const {
    const auto first = personnes_.begin() + static_cast<std::ptrdiff_t>(g.debut);
    const auto last = personnes_.begin() + static_cast<std::ptrdiff_t>(g.fin);
    const auto lo =
        std::upper_bound(first, last, a, [](double v, const Place& p) { return v < p.x; });
    const auto hi = std::lower_bound(lo, last, b, [](const Place& p, double v) { return p.x < v; });
    return {static_cast<std::size_t>(lo - personnes_.begin()),
            static_cast<std::size_t>(hi - personnes_.begin())};
  }

 private:
  std::vector<Place> personnes_;
  std::vector<Groupe> groupes_;
};

// ---- Spans -----------------------------------------------------------------------

// Calls `trouve(union node, person node)` for every span, unions in node order.
template <class F>
void parcourirEnjambements(const Tables& t, const std::vector<Node>& placed, const Rangees& rangees,
                           F&& trouve) {
  const auto x = [&](int node) { return placed[static_cast<std::size_t>(node)].position.x; };
  for (const auto& [u, partners] : t.couples) {
    double s = x(partners.front()) + kCentrePersonne;
    double e = s;
    for (int partner : partners) {
      s = std::min(s, x(partner) + kCentrePersonne);
      e = std::max(e, x(partner) + kCentrePersonne);
    }
    const double row = placed[static_cast<std::size_t>(partners.front())].position.y;
    const auto& groupes = rangees.groupes();
    auto g = std::lower_bound(groupes.begin(), groupes.end(), row - kToleranceRangee - 1,
                              [](const Rangees::Groupe& a, double v) { return a.y < v; });
    for (; g != groupes.end() && g->y <= row + kToleranceRangee + 1; ++g) {
      if (!(std::fabs(g->y - row) <= kToleranceRangee)) continue;
      // A little wider than the centres' bounds, which are then checked exactly.
      const auto [lo, hi] = rangees.entre(*g, s - kCentrePersonne - 1, e - kCentrePersonne + 1);
      for (std::size_t k = lo; k < hi; ++k) {
        const Rangees::Place& person = rangees.place(k);
        const double centre = person.x + kCentrePersonne;
        if (!(s < centre && centre < e)) continue;
        if (std::find(partners.begin(), partners.end(), person.canon) != partners.end()) continue;
        trouve(u, person.noeud);
      }
    }
  }
}

// ---- Sibships --------------------------------------------------------------------

// The children of a sibship grouped by exact y, groups in order of first
// appearance, each in line order. One reader serves every sibship of a
// measure, keeping its buffers.
class ParRangee {
 public:
  void lire(const std::vector<Node>& placed, const Tables::Fratrie& fratrie) {
    ys_.clear();
    groupes_.clear();
    for (int enfant : fratrie.enfants) {
      const double y = placed[static_cast<std::size_t>(enfant)].position.y;
      const auto it = std::find(ys_.begin(), ys_.end(), y);
      groupes_.push_back(static_cast<std::size_t>(it - ys_.begin()));
      if (it == ys_.end()) ys_.push_back(y);
    }
    bornes_.assign(ys_.size() + 1, 0);
    for (std::size_t g : groupes_) ++bornes_[g + 1];
    for (std::size_t g = 0; g < ys_.size(); ++g) bornes_[g + 1] += bornes_[g];
    enfants_.resize(groupes_.size());
    rempli_.assign(bornes_.begin(), bornes_.end() - 1);
    for (std::size_t k = 0; k < groupes_.size(); ++k)
      enfants_[rempli_[groupes_[k]]++] = fratrie.enfants[k];
  }

  std::size_t nombre() const { return ys_.size(); }
  int* debut(std::size_t g) { return enfants_.data() + bornes_[g]; }
  int* fin(std::size_t g) { return enfants_.data() + bornes_[g + 1]; }

 private:
  std::vector<double> ys_;            // each group's y
  std::vector<std::size_t> groupes_;  // each child's group
  std::vector<std::size_t> bornes_;
  std::vector<std::size_t> rempli_;
  std::vector<int> enfants_;
};

// Calls `groupe(sibship, children, count)` for every group of two or more
// children of one sibship standing at the same y, sibships in line order;
// the children may be reordered in place.
template <class F>
void parcourirGroupes(const Tables& t, const std::vector<Node>& placed, F&& groupe) {
  ParRangee groupes;
  for (const Tables::Fratrie& fratrie : t.fratries) {
    if (fratrie.enfants.size() < 2) continue;
    groupes.lire(placed, fratrie);
    for (std::size_t g = 0; g < groupes.nombre(); ++g) {
      int* const enfants = groupes.debut(g);
      const std::size_t taille = static_cast<std::size_t>(groupes.fin(g) - enfants);
      if (taille >= 2) groupe(fratrie, enfants, taille);
    }
  }
}

// The intruders of the groups of children, as parcourirGroupes gives them.
class Intrusions {
 public:
  Intrusions(const Tables& t, const std::vector<Node>& placed, const Rangees& rangees)
      : placed_(placed), rangees_(rangees), marque_(t.count, 0) {}

  // Calls `trouve(person node, source node)` for every intruder of the group.
  template <class F>
  void groupe(const Tables::Fratrie& fratrie, int* enfants, std::size_t taille, F&& trouve) {
    const auto x = [&](int node) { return placed_[static_cast<std::size_t>(node)].position.x; };
    const Rangees::Groupe* rangee =
        rangees_.rangee(placed_[static_cast<std::size_t>(enfants[0])].position.y);
    if (!rangee) return;
    if (fratrie_ != &fratrie) {  // the children and their spouses are never intruders
      fratrie_ = &fratrie;
      ++tour_;
      for (int exclu : fratrie.exclus) marque_[static_cast<std::size_t>(exclu)] = tour_;
    }
    std::stable_sort(enfants, enfants + taille, [&](int a, int b) { return x(a) < x(b); });
    for (std::size_t k = 0; k + 1 < taille; ++k) {
      const auto [lo, hi] = rangees_.entre(*rangee, x(enfants[k]), x(enfants[k + 1]));
      for (std::size_t i = lo; i < hi; ++i) {
        const Rangees::Place& person = rangees_.place(i);
        if (marque_[static_cast<std::size_t>(person.canon)] != tour_)
          trouve(person.noeud, fratrie.source);
      }
    }
  }

 private:
  const std::vector<Node>& placed_;
  const Rangees& rangees_;
  std::vector<std::size_t> marque_;
  std::size_t tour_ = 0;
  const Tables::Fratrie* fratrie_ = nullptr;
};

// How far one group of children is stretched beyond one slot each, in slots.
double etirementGroupe(const std::vector<Node>& placed, const int* enfants, std::size_t taille) {
  const auto x = [&](int node) { return placed[static_cast<std::size_t>(node)].position.x; };
  double minX = x(enfants[0]);
  double maxX = minX;
  for (std::size_t k = 0; k < taille; ++k) {
    minX = std::min(minX, x(enfants[k]));
    maxX = std::max(maxX, x(enfants[k]));
  }
  const double spread = maxX - minX;
  const double allowance = kUniteLargeur * static_cast<double>(taille - 1);
  return spread > allowance ? (spread - allowance) / kUniteLargeur : 0;
}

double largeur(const std::vector<Node>& placed) {
  std::optional<double> minX;
  double maxX = 0;
  for (const Node& node : placed) {
    if (!node.isPerson() && !node.isUnion()) continue;
    const double x = node.position.x;
    minX = minX ? std::min(*minX, x) : x;
    maxX = std::max(maxX, x);
  }
  return minX ? (maxX - *minX) / kUniteLargeur : 0;
}

bool sansPersonne(const std::vector<Node>& nodes) {
  return std::none_of(nodes.begin(), nodes.end(), [](const Node& n) { return n.isPerson(); });
}

// A node that cannot be drawn counts as absent: the measures are those of the
// other nodes, with a context of their own.
std::vector<Node> dessinables(const std::vector<Node>& nodes) {
  std::vector<Node> out;
  for (const Node& node : nodes) {
    if (positionDessinable(node)) out.push_back(node);
  }
  return out;
}

}  // namespace

DiagnosticDessin ContexteDiagnostic::mesurer(const std::vector<Node>& placed) const {
  if (placed.size() != tables_->count) return diagnosticDessin(placed, tables_->relations);
  if (!tousDessinables(placed)) {
    const std::vector<Node> retenus = dessinables(placed);
    return ContexteDiagnostic(retenus, tables_->relations).mesurer(retenus);
  }
  const Tables& t = *tables_;
  DiagnosticDessin out;
  // Without a person nothing is drawn, so nothing crosses.
  if (!sansPersonne(placed)) {
    const Compte compte = compterCroisements(t, tracesStructurelles(t, placed));
    out.fil = static_cast<int>(compte.fil);
    out.conj = static_cast<int>(compte.tous - compte.fil);
  }
  const Rangees rangees(t, placed);
  parcourirEnjambements(t, placed, rangees, [&](int, int) { ++out.enj; });
  Intrusions intrusions(t, placed, rangees);
  parcourirGroupes(t, placed, [&](const Tables::Fratrie& fratrie, int* enfants, std::size_t n) {
    // Stretch first: the intruders' walk sorts the group.
    out.etr += etirementGroupe(placed, enfants, n);
    intrusions.groupe(fratrie, enfants, n, [&](int, int) { ++out.fra; });
  });
  out.larg = largeur(placed);
  return out;
}

std::vector<LigneMesuree> ContexteDiagnostic::lignes(const std::vector<Node>& placed) const {
  if (placed.size() != tables_->count)
    return ContexteDiagnostic(placed, tables_->relations).lignes(placed);
  if (!tousDessinables(placed)) {
    const std::vector<Node> retenus = dessinables(placed);
    return ContexteDiagnostic(retenus, tables_->relations).lignes(retenus);
  }
  std::vector<LigneMesuree> out;
  if (sansPersonne(placed)) return out;
  const Traces traces = tracesStructurelles(*tables_, placed);
  for (const Entree& entree : traces.entrees) {
    out.push_back(
        {tables_->relations[tables_->mesurees[entree.mesuree].indice].id, entree.couple, {}});
  }
  for (const Trait& trait : traces.traits) out[trait.entree].segments.push_back({trait.a, trait.b});
  return out;
}

Json DiagnosticDessin::toJson() const {
  return Json{{"fil", fil}, {"conj", conj}, {"enj", enj},
              {"fra", fra}, {"etr", etr},   {"larg", larg}};
}

std::string Croisement::texte() const {
  std::string out = premier;
  out += " \xC3\x97 ";
  out += second;
  out += " vers (";
  out += formatNumber(point.x);
  out += ',';
  out += formatNumber(point.y);
  out += ')';
  return out;
}

std::string Enjambement::texte() const {
  std::string out = unionId;
  out += " enjambe ";
  out += personId;
  return out;
}

std::string Intrus::texte() const {
  std::string out = personId;
  out += " dans la fratrie de ";
  out += sourceId;
  return out;
}

DiagnosticDessin diagnosticDessin(const std::vector<Node>& nodes,
                                  const std::vector<Edge>& relations) {
  return ContexteDiagnostic(nodes, relations).mesurer(nodes);
}

namespace {

// The nodes as measured: all of them, or a copy without those that cannot be drawn.
class NoeudsMesures {
 public:
  explicit NoeudsMesures(const std::vector<Node>& nodes)
      : tous_(tousDessinables(nodes)), nodes_(nodes) {
    if (!tous_) retenus_ = dessinables(nodes);
  }
  const std::vector<Node>& get() const { return tous_ ? nodes_ : retenus_; }

 private:
  bool tous_;
  const std::vector<Node>& nodes_;
  std::vector<Node> retenus_;
};

}  // namespace

std::vector<Croisement> croisementsLiens(const std::vector<Node>& allNodes,
                                         const std::vector<Edge>& relations) {
  const NoeudsMesures mesures(allNodes);
  const std::vector<Node>& nodes = mesures.get();
  if (sansPersonne(nodes)) return {};
  const ContexteDiagnostic contexte(nodes, relations);
  const Tables& t = *contexte.tables_;
  const Traces traces = tracesStructurelles(t, nodes);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> paires;
  parcourirCroisements(traces,
                       [&](std::uint32_t i, std::uint32_t j) { paires.emplace_back(i, j); });
  // By pair of entries, then by segment (segments are numbered in entry
  // order, then in drawing order within an entry).
  const auto cle = [&](const std::pair<std::uint32_t, std::uint32_t>& p) {
    return std::make_tuple(traces.traits[p.first].entree, traces.traits[p.second].entree, p.first,
                           p.second);
  };
  std::sort(paires.begin(), paires.end(),
            [&](const auto& l, const auto& r) { return cle(l) < cle(r); });
  const auto id = [&](const Trait& trait) -> const std::string& {
    return t.relations[t.mesurees[traces.entrees[trait.entree].mesuree].indice].id;
  };
  std::vector<Croisement> out;
  out.reserve(paires.size());
  for (const auto& [i, j] : paires) {
    out.push_back({id(traces.traits[i]), id(traces.traits[j]), traces.traits[i].a});
  }
  return out;
}

std::vector<Enjambement> enjambements(const std::vector<Node>& allNodes,
                                      const std::vector<Edge>& relations) {
  const NoeudsMesures mesures(allNodes);
  const std::vector<Node>& nodes = mesures.get();
  const ContexteDiagnostic contexte(nodes, relations);
  const Rangees rangees(*contexte.tables_, nodes);
  std::vector<std::pair<int, int>> trouves;
  parcourirEnjambements(*contexte.tables_, nodes, rangees,
                        [&](int u, int p) { trouves.emplace_back(u, p); });
  std::sort(trouves.begin(), trouves.end());
  std::vector<Enjambement> out;
  out.reserve(trouves.size());
  for (const auto& [u, p] : trouves) {
    out.push_back({nodes[static_cast<std::size_t>(u)].id, nodes[static_cast<std::size_t>(p)].id});
  }
  return out;
}

std::vector<Intrus> intrusFratries(const std::vector<Node>& allNodes,
                                   const std::vector<Edge>& relations) {
  const NoeudsMesures mesures(allNodes);
  const std::vector<Node>& nodes = mesures.get();
  const ContexteDiagnostic contexte(nodes, relations);
  const Rangees rangees(*contexte.tables_, nodes);
  std::vector<Intrus> out;
  Intrusions intrusions(*contexte.tables_, nodes, rangees);
  parcourirGroupes(*contexte.tables_, nodes,
                   [&](const Tables::Fratrie& fratrie, int* enfants, std::size_t n) {
                     intrusions.groupe(fratrie, enfants, n, [&](int person, int source) {
                       out.push_back({nodes[static_cast<std::size_t>(person)].id,
                                      nodes[static_cast<std::size_t>(source)].id});
                     });
                   });
  return out;
}

double etirementFratries(const std::vector<Node>& allNodes, const std::vector<Edge>& relations) {
  const NoeudsMesures mesures(allNodes);
  const ContexteDiagnostic contexte(mesures.get(), relations);
  double out = 0;
  parcourirGroupes(*contexte.tables_, mesures.get(),
                   [&](const Tables::Fratrie&, const int* enfants, std::size_t n) {
                     out += etirementGroupe(mesures.get(), enfants, n);
                   });
  return out;
}

}  // namespace zir
