#include "layout/score.hpp"

#include <algorithm>
#include <cmath>

namespace zir {
namespace {

// ---- Weights of the terms ----------------------------------------------------
// A crossing or a turned-round pair costs as much as three persons' widths
// of drawing; a stranger inside a sibship as much as two.
constexpr double kPoidsCroisement = 3;
constexpr double kPoidsEnjambement = 1;
constexpr double kPoidsIntrus = 2;
constexpr double kPoidsEtirement = 1;
constexpr double kPoidsLargeur = 2;
constexpr double kPoidsInversion = 3;

double nombre(const Json& record, const char* key) {
  if (!record.is_object()) return 0;
  const auto found = record.find(key);
  if (found == record.end() || !found->is_number()) return 0;
  const double value = found->get<double>();
  return std::isfinite(value) ? value : 0;
}

int entier(const Json& record, const char* key) {
  const double value = nombre(record, key);
  // Counts read from outside stay within what an int holds.
  return static_cast<int>(std::clamp(value, -2e9, 2e9));
}

bool memeValeur(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

Json ScoreMiseEnPage::toJson() const {
  Json out = dessin.toJson();
  out["inv"] = inv;
  return out;
}

ScoreMiseEnPage ScoreMiseEnPage::fromJson(const Json& record) {
  ScoreMiseEnPage out;
  out.dessin.fil = entier(record, "fil");
  out.dessin.conj = entier(record, "conj");
  out.dessin.enj = entier(record, "enj");
  out.dessin.fra = entier(record, "fra");
  out.dessin.etr = nombre(record, "etr");
  out.dessin.larg = nombre(record, "larg");
  out.inv = entier(record, "inv");
  return out;
}

double noteMiseEnPage(const ScoreMiseEnPage& score) {
  const DiagnosticDessin& d = score.dessin;
  return kPoidsCroisement * (static_cast<double>(d.fil) + static_cast<double>(d.conj)) +
         kPoidsEnjambement * d.enj + kPoidsIntrus * d.fra + kPoidsEtirement * d.etr +
         kPoidsLargeur * d.larg + kPoidsInversion * score.inv;
}

Inversions::Inversions(const std::vector<Node>& before) : count_(before.size()) {
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Node& node = before[i];
    const Position& p = node.position;
    if (!node.isPerson() || !std::isfinite(p.x) || (p.x == 0 && p.y == 0)) continue;
    // A row that is not a number is the same as no other.
    if (std::isnan(p.y)) continue;
    personnes_.push_back({i, p.x, p.y});
  }
  std::stable_sort(personnes_.begin(), personnes_.end(), [](const Personne& a, const Personne& b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
  });
}

void Inversions::regrouper(const std::vector<Node>& placed) {
  count_ = placed.size();
  rangees_.assign(personnes_.size(), std::nan(""));
  std::vector<std::size_t> retenues;
  for (std::size_t k = 0; k < personnes_.size(); ++k) {
    const std::size_t i = personnes_[k].noeud;
    if (i >= placed.size() || !placed[i].isPerson()) continue;
    rangees_[k] = placed[i].position.y;
    if (!std::isnan(rangees_[k])) retenues.push_back(k);
  }
  // By row after, then row before; within a group the order of `personnes_` (x before).
  std::stable_sort(retenues.begin(), retenues.end(), [&](std::size_t a, std::size_t b) {
    if (rangees_[a] != rangees_[b]) return rangees_[a] < rangees_[b];
    return personnes_[a].y < personnes_[b].y;
  });
  groupes_ = std::move(retenues);
  bornes_.clear();
  for (std::size_t g = 0; g < groupes_.size(); ++g) {
    const Personne& p = personnes_[groupes_[g]];
    if (g == 0 || rangees_[groupes_[g]] != rangees_[groupes_[g - 1]] ||
        p.y != personnes_[groupes_[g - 1]].y) {
      bornes_.push_back(g);
    }
  }
  bornes_.push_back(groupes_.size());
}

int Inversions::compter(const std::vector<Node>& placed) {
  bool memesRangees = placed.size() == count_ && rangees_.size() == personnes_.size();
  for (std::size_t k = 0; memesRangees && k < personnes_.size(); ++k) {
    const std::size_t i = personnes_[k].noeud;
    const double y =
        i < placed.size() && placed[i].isPerson() ? placed[i].position.y : std::nan("");
    memesRangees = memeValeur(y, rangees_[k]);
  }
  if (!memesRangees) regrouper(placed);

  // In each group, by x before: the pairs whose x after goes the other way,
  // counted with a Fenwick tree over the ranks of the x after.
  long long total = 0;
  for (std::size_t b = 0; b + 1 < bornes_.size(); ++b) {
    const std::size_t debut = bornes_[b];
    const std::size_t fin = bornes_[b + 1];
    if (fin - debut < 2) continue;
    const auto xApres = [&](std::size_t g) {
      return placed[personnes_[groupes_[g]].noeud].position.x;
    };
    rangs_.clear();
    for (std::size_t g = debut; g < fin; ++g) {
      if (!std::isnan(xApres(g))) rangs_.push_back(xApres(g));
    }
    std::sort(rangs_.begin(), rangs_.end());
    rangs_.erase(std::unique(rangs_.begin(), rangs_.end()), rangs_.end());
    arbre_.assign(rangs_.size() + 1, 0);
    const auto rang = [&](double x) {
      return static_cast<std::size_t>(std::lower_bound(rangs_.begin(), rangs_.end(), x) -
                                      rangs_.begin()) +
             1;
    };
    long long inseres = 0;
    std::size_t g = debut;
    while (g < fin) {
      // Persons at the same x before are in no strict order: they go in together.
      std::size_t h = g;
      while (h < fin && personnes_[groupes_[h]].x == personnes_[groupes_[g]].x) ++h;
      for (std::size_t k = g; k < h; ++k) {
        if (std::isnan(xApres(k))) continue;
        long long auPlusX = 0;
        for (std::size_t r = rang(xApres(k)); r > 0; r -= r & (~r + 1)) auPlusX += arbre_[r];
        total += inseres - auPlusX;  // those before it that now stand strictly right of it
      }
      for (std::size_t k = g; k < h; ++k) {
        if (std::isnan(xApres(k))) continue;
        for (std::size_t r = rang(xApres(k)); r < arbre_.size(); r += r & (~r + 1)) ++arbre_[r];
        ++inseres;
      }
      g = h;
    }
  }
  return static_cast<int>(std::min<long long>(total, 2000000000));
}

ScoreMiseEnPage scoreMiseEnPage(const std::vector<Node>& before, const std::vector<Node>& placed,
                                const std::vector<Edge>& relations) {
  ScoreMiseEnPage out;
  out.dessin = diagnosticDessin(placed, relations);
  out.inv = Inversions(before).compter(placed);
  return out;
}

}  // namespace zir
