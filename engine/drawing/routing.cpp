#include "drawing/routing.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "document/queries.hpp"

namespace zir {
namespace {

// ---- Constants ---------------------------------------------------------------------
constexpr int kPassesMax = 3;  // improvement passes over a band's order

// JavaScript's Math.round.
double arrondi(double v) {
  double whole = std::floor(v);
  if (v - whole >= 0.5) whole += 1;
  return whole;
}

struct Envergure {
  std::string id;
  double min = 0;
  double max = 0;
};

bool chevauche(const Envergure& a, const Envergure& b) { return a.min < b.max && b.min < a.max; }

// Longest span first, then leftmost, then id.
bool avant(const Envergure& a, const Envergure& b) {
  const double la = a.max - a.min;
  const double lb = b.max - b.min;
  if (la != lb) return la > lb;
  if (a.min != b.min) return a.min < b.min;
  return a.id < b.id;
}

// The smallest notch not taken by an earlier overlapping span, for each span
// of the walk in order.
std::vector<int> crans(const std::vector<const Envergure*>& ordre) {
  std::vector<int> out;
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    std::vector<int> pris;
    for (std::size_t j = 0; j < i; ++j) {
      if (chevauche(*ordre[i], *ordre[j])) pris.push_back(out[j]);
    }
    int k = 0;
    while (std::find(pris.begin(), pris.end(), k) != pris.end()) ++k;
    out.push_back(k);
  }
  return out;
}

struct Famille : Envergure {
  double band = 0;
  double row = 0;
  double trunk = 0;
  std::vector<double> drops;
};

bool strictementDans(double p, double a, double b) {
  return std::min(a, b) < p && p < std::max(a, b);
}

// Children bars of the two families that cross once A's bar runs above B's.
int croisementsPaire(const Famille& a, const Famille& b) {
  int n = 0;
  for (double drop : a.drops) {
    for (double bDrop : b.drops) n += strictementDans(drop, b.trunk, bDrop) ? 1 : 0;
  }
  int aBars = 0;
  for (double aDrop : a.drops) aBars += strictementDans(b.trunk, a.trunk, aDrop) ? 1 : 0;
  return n + static_cast<int>(b.drops.size()) * aBars;
}

int croisements(const std::vector<const Famille*>& ordre) {
  std::vector<const Envergure*> spans(ordre.begin(), ordre.end());
  std::vector<int> notches = crans(spans);
  for (int& k : notches) k = std::min(k, kCranFiliationMax);
  int total = 0;
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    for (std::size_t j = i + 1; j < ordre.size(); ++j) {
      if (ordre[i]->row != ordre[j]->row || notches[i] == notches[j]) continue;
      total += notches[i] < notches[j] ? croisementsPaire(*ordre[i], *ordre[j])
                                       : croisementsPaire(*ordre[j], *ordre[i]);
    }
  }
  return total;
}

}  // namespace

IdMap<double> decalagesFiliation(const std::vector<Node>& nodes,
                                 const std::vector<Edge>& relations) {
  const DocumentIndex index(nodes, relations);
  IdMap<Famille> familles;
  for (const Edge& edge : relations) {
    if (!isFiliation(edge)) continue;
    const Node* source = index.node(edge.source);
    const Node* child = index.node(edge.target);
    if (!source || !source->isUnion() || !child) continue;
    const bool first = !familles.contains(source->id);
    Famille& famille = familles[source->id];
    if (first) {
      famille.id = source->id;
      famille.band = arrondi(source->position.y / kHauteurBande);
      famille.row = arrondi(child->position.y);
      famille.trunk = source->position.x + 12;
      famille.min = famille.max = famille.trunk;
    }
    const double drop = child->position.x + 30;
    famille.drops.push_back(drop);
    famille.min = std::min(famille.min, drop);
    famille.max = std::max(famille.max, drop);
  }

  std::map<double, std::vector<const Famille*>> bandes;
  for (const auto& [id, famille] : familles) bandes[famille.band].push_back(&famille);

  IdMap<double> notchById;
  for (auto& [band, ordre] : bandes) {
    std::stable_sort(ordre.begin(), ordre.end(),
                     [](const Famille* a, const Famille* b) { return avant(*a, *b); });
    if (ordre.size() >= 2) {
      int n = croisements(ordre);
      for (int pass = 0; pass < kPassesMax && n > 0; ++pass) {
        bool adopted = false;
        for (std::size_t i = 0; i + 1 < ordre.size(); ++i) {
          std::vector<const Famille*> copie = ordre;
          std::swap(copie[i], copie[i + 1]);
          const int m = croisements(copie);
          if (m < n) {
            ordre = std::move(copie);
            n = m;
            adopted = true;
          }
        }
        if (!adopted) break;
      }
    }
    const std::vector<int> notches =
        crans(std::vector<const Envergure*>(ordre.begin(), ordre.end()));
    for (std::size_t i = 0; i < ordre.size(); ++i) {
      notchById.set(ordre[i]->id, std::min(notches[i], kCranFiliationMax));
    }
  }

  IdMap<double> out;
  for (const auto& [id, famille] : familles) {
    const double* notch = notchById.find(id);
    if (notch && *notch > 0) out.insert(id, kPasDecalage * *notch);
  }
  return out;
}

IdMap<double> decalagesFratrie(const std::vector<Node>& nodes, const std::vector<Edge>& relations) {
  const DocumentIndex index(nodes, relations);
  struct Lien : Envergure {
    double row = 0;
  };
  std::vector<Lien> liens;
  for (const Edge& edge : relations) {
    if (structuralTypeOf(edge.data) != "germain") continue;
    if (edge.sourceHandle != kHandleLeft && edge.sourceHandle != kHandleRight) continue;
    const Node* a = index.node(edge.source);
    const Node* b = index.node(edge.target);
    if (!a || !b) continue;
    Lien lien;
    lien.id = edge.id;
    lien.row = arrondi(a->position.y);
    lien.min = std::min(a->position.x, b->position.x);
    lien.max = std::max(a->position.x, b->position.x);
    liens.push_back(std::move(lien));
  }

  std::map<double, std::vector<const Envergure*>> rangs;
  for (const Lien& lien : liens) rangs[lien.row].push_back(&lien);

  IdMap<double> raised;
  for (auto& [row, ordre] : rangs) {
    std::stable_sort(ordre.begin(), ordre.end(),
                     [](const Envergure* a, const Envergure* b) { return avant(*a, *b); });
    const std::vector<int> notches = crans(ordre);
    for (std::size_t i = 0; i < ordre.size(); ++i) {
      if (notches[i] > 0) {
        raised.set(ordre[i]->id, std::min(kPasDecalage * notches[i], kDecalageFratrieMax));
      }
    }
  }
  IdMap<double> out;
  for (const Lien& lien : liens) {
    if (const double* value = raised.find(lien.id)) out.insert(lien.id, *value);
  }
  return out;
}

}  // namespace zir
