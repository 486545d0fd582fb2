#include "layout/sweep.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <utility>

namespace zir {
namespace {

// ---- Constants ---------------------------------------------------------------
constexpr int kBalayages = 4;  // down-and-up sweeps at most
constexpr double kDemiPersonne = 30;
constexpr double kDemiUnion = 12;

// Pairs out of order in `valeurs` (a strictly greater value before a
// smaller one), counted while sorting it.
long long inversions(std::vector<double>& valeurs, std::vector<double>& tampon) {
  const std::size_t n = valeurs.size();
  tampon.resize(n);
  long long total = 0;
  for (std::size_t largeur = 1; largeur < n; largeur *= 2) {
    for (std::size_t debut = 0; debut < n; debut += 2 * largeur) {
      const std::size_t milieu = std::min(debut + largeur, n);
      const std::size_t fin = std::min(debut + 2 * largeur, n);
      std::size_t i = debut;
      std::size_t j = milieu;
      std::size_t k = debut;
      while (i < milieu && j < fin) {
        if (valeurs[j] < valeurs[i]) {
          total += static_cast<long long>(milieu - i);
          tampon[k++] = valeurs[j++];
        } else {
          tampon[k++] = valeurs[i++];
        }
      }
      while (i < milieu) tampon[k++] = valeurs[i++];
      while (j < fin) tampon[k++] = valeurs[j++];
    }
    std::swap(valeurs, tampon);
  }
  return total;
}

// The rows as the sweep sees them: each row's blocks (node positions in the
// node list), and the runs of blocks it may reorder; the centre x of every
// node; each child's family source and each source's children.
class Modele {
 public:
  Modele(const GenerationOrder& order, const std::vector<double>& x, const IndexOrdre& index)
      : fiche_(x.size(), nullptr), source_(x.size(), -1), enfants_(x.size()), v_(x.size(), NAN) {
    for (std::size_t r = 0; r < order.size(); ++r) {
      rangees_.push_back(lireRangee(order, r, x, index));
    }
    std::stable_sort(rangees_.begin(), rangees_.end(),
                     [](const Rangee& a, const Rangee& b) { return a.generation < b.generation; });
    // Places by rank in the row, not by x: an added child then shifts its
    // row by one place instead of every family to its right by a spacing,
    // and the sweep finds the same order again.
    for (const Rangee& rangee : rangees_) {
      rang_.clear();
      for (const std::vector<int>& noeuds : rangee.noeuds) {
        for (const int n : noeuds) {
          if (n >= 0 && !std::isnan(v_[n])) rang_.push_back(n);
        }
      }
      std::stable_sort(rang_.begin(), rang_.end(), [&](int a, int b) { return v_[a] < v_[b]; });
      const double milieu = static_cast<double>(rang_.size()) / 2;
      for (std::size_t k = 0; k < rang_.size(); ++k) v_[rang_[k]] = static_cast<double>(k) - milieu;
    }
    for (Rangee& rangee : rangees_) {
      for (const std::vector<int>& noeuds : rangee.noeuds) {
        for (const int n : noeuds) {
          if (n < 0) continue;
          const IndexOrdre::Fiche* f = fiche_[static_cast<std::size_t>(n)];
          if (!f || !f->source) continue;
          const int s = index.noeud(*f->source);
          if (s < 0 || static_cast<std::size_t>(s) >= v_.size() || std::isnan(v_[s]) ||
              std::isnan(v_[n]))
            continue;
          source_[n] = s;
          enfants_[s].push_back(n);
          rangee.liens.emplace_back(s, n);
        }
      }
    }
  }

  long long croisements() {
    long long total = 0;
    for (const Rangee& rangee : rangees_) {
      paires_.clear();
      for (const auto& [s, n] : rangee.liens) paires_.emplace_back(v_[s], v_[n]);
      std::sort(paires_.begin(), paires_.end());
      valeurs_.clear();
      for (const auto& paire : paires_) valeurs_.push_back(paire.second);
      total += inversions(valeurs_, tampon_);
    }
    return total;
  }

  // Down and up sweeps, the centres of the sweep with the fewest crossings
  // kept; true when that is fewer than at the start.
  bool balayer() {
    const long long depart = croisements();
    long long meilleur = depart;
    std::vector<double> meilleurV = v_;
    const auto retenir = [&] {
      const long long c = croisements();
      if (c < meilleur) {
        meilleur = c;
        meilleurV = v_;
      }
    };
    for (int fois = 0; fois < kBalayages && meilleur > 0; ++fois) {
      for (std::size_t r = 1; r < rangees_.size(); ++r) trier(rangees_[r], true);
      retenir();
      for (std::size_t r = rangees_.size(); r-- > 1;) trier(rangees_[r - 1], false);
      retenir();
    }
    v_ = std::move(meilleurV);
    return meilleur < depart;
  }

  // The order whose runs stand as the centres say: ascending x for free
  // runs, descending for runs on the patient's side (which the placement
  // mirrors).
  std::optional<GenerationOrder> ordre(const GenerationOrder& order) const {
    GenerationOrder out = order;
    bool change = false;
    for (const Rangee& rangee : rangees_) {
      std::vector<std::string> ids;
      ids.reserve(out[rangee.position].ids.size());
      std::size_t b = 0;
      for (const Suite& suite : rangee.suites) {
        for (; b < suite.debut; ++b) {
          ids.insert(ids.end(), rangee.blocs[b].ids.begin(), rangee.blocs[b].ids.end());
        }
        std::vector<std::size_t> blocs(suite.fin - suite.debut);
        std::iota(blocs.begin(), blocs.end(), suite.debut);
        std::stable_sort(blocs.begin(), blocs.end(), [&](std::size_t a, std::size_t c) {
          return suite.miroir ? centre(rangee, a) > centre(rangee, c)
                              : centre(rangee, a) < centre(rangee, c);
        });
        for (const std::size_t k : blocs) {
          ids.insert(ids.end(), rangee.blocs[k].ids.begin(), rangee.blocs[k].ids.end());
        }
        b = suite.fin;
      }
      for (; b < rangee.blocs.size(); ++b) {
        ids.insert(ids.end(), rangee.blocs[b].ids.begin(), rangee.blocs[b].ids.end());
      }
      if (ids != out[rangee.position].ids) {
        out[rangee.position].ids = std::move(ids);
        change = true;
      }
    }
    if (!change) return std::nullopt;
    return out;
  }

 private:
  // Blocks [debut, fin) of a row, all free or all mirrored, none fixed.
  struct Suite {
    std::size_t debut = 0;
    std::size_t fin = 0;
    bool miroir = false;
  };
  struct Rangee {
    int generation = 0;
    std::size_t position = 0;  // in the order
    std::vector<BlocGeneration> blocs;
    std::vector<std::vector<int>> noeuds;    // by block: node positions, -1 for an unknown id
    std::vector<Suite> suites;               // of two blocks or more
    std::vector<std::pair<int, int>> liens;  // (source, child) for the children of this row
  };

  Rangee lireRangee(const GenerationOrder& order, std::size_t position,
                    const std::vector<double>& x, const IndexOrdre& index) {
    Rangee rangee;
    rangee.generation = order[position].generation;
    rangee.position = position;
    rangee.blocs = blocsGeneration(order[position].ids, index);
    std::vector<ClasseBloc> classes;
    for (const BlocGeneration& bloc : rangee.blocs) {
      std::vector<int> noeuds;
      bool connus = true;
      bool epingle = false;
      for (const std::string& id : bloc.ids) {
        const IndexOrdre::Fiche* f = index.fiche(id);
        const int n = f && static_cast<std::size_t>(f->noeud) < fiche_.size() ? f->noeud : -1;
        noeuds.push_back(n);
        if (n < 0 || !std::isfinite(x[n])) {
          connus = false;
          continue;
        }
        fiche_[static_cast<std::size_t>(n)] = f;
        v_[n] = x[n] + (f->union_ ? kDemiUnion : kDemiPersonne);
        epingle = epingle || f->epingle;
      }
      classes.push_back(connus && !epingle ? classeBloc(bloc, index) : ClasseBloc::aucune);
      rangee.noeuds.push_back(std::move(noeuds));
    }
    for (std::size_t b = 0; b < classes.size();) {
      std::size_t fin = b + 1;
      if (classes[b] != ClasseBloc::aucune) {
        while (fin < classes.size() && classes[fin] == classes[b]) ++fin;
        if (fin - b >= 2) rangee.suites.push_back({b, fin, classes[b] == ClasseBloc::miroir});
      }
      b = fin;
    }
    return rangee;
  }

  double centre(const Rangee& rangee, std::size_t bloc) const {
    double somme = 0;
    int nombre = 0;
    for (const int n : rangee.noeuds[bloc]) {
      if (n < 0 || std::isnan(v_[n])) continue;
      somme += v_[n];
      ++nombre;
    }
    return somme / nombre;
  }

  // Reorders the runs of a row by the mean centre of each block's parents
  // (`parents`) or children; a block without any keeps its own centre.
  // The run's nodes then take the run's centres again, in the new order.
  void trier(const Rangee& rangee, bool parents) {
    for (const Suite& suite : rangee.suites) {
      blocs_.clear();
      creneaux_.clear();
      for (std::size_t b = suite.debut; b < suite.fin; ++b) {
        double somme = 0;
        int nombre = 0;
        for (const int n : rangee.noeuds[b]) {
          creneaux_.push_back(v_[n]);
          if (parents) {
            if (source_[n] >= 0) {
              somme += v_[source_[n]];
              ++nombre;
            }
          } else {
            for (const int c : enfants_[n]) {
              somme += v_[c];
              ++nombre;
            }
          }
        }
        const double propre = centre(rangee, b);
        blocs_.push_back({b, nombre > 0 ? somme / nombre : propre, propre});
      }
      std::sort(blocs_.begin(), blocs_.end(), [](const Cle& a, const Cle& b) {
        if (a.barycentre != b.barycentre) return a.barycentre < b.barycentre;
        return a.propre < b.propre;
      });
      std::sort(creneaux_.begin(), creneaux_.end());
      std::size_t k = 0;
      for (const Cle& cle : blocs_) {
        noeudsBloc_ = rangee.noeuds[cle.bloc];
        std::sort(noeudsBloc_.begin(), noeudsBloc_.end(),
                  [&](int a, int b) { return v_[a] < v_[b]; });
        for (const int n : noeudsBloc_) v_[n] = creneaux_[k++];
      }
    }
  }

  struct Cle {
    std::size_t bloc;
    double barycentre;
    double propre;
  };

  std::vector<const IndexOrdre::Fiche*> fiche_;
  std::vector<int> source_;
  std::vector<std::vector<int>> enfants_;
  std::vector<double> v_;
  std::vector<Rangee> rangees_;
  // Work lists.
  std::vector<std::pair<double, double>> paires_;
  std::vector<double> valeurs_;
  std::vector<double> tampon_;
  std::vector<Cle> blocs_;
  std::vector<double> creneaux_;
  std::vector<int> noeudsBloc_;
  std::vector<int> rang_;
};

}  // namespace

std::optional<GenerationOrder> balayerRangees(const GenerationOrder& order,
                                              const std::vector<double>& x,
                                              const IndexOrdre& index) {
  Modele modele(order, x, index);
  if (!modele.balayer()) return std::nullopt;
  return modele.ordre(order);
}

long long croisementsFiliation(const GenerationOrder& order, const std::vector<double>& x,
                               const IndexOrdre& index) {
  Modele modele(order, x, index);
  return modele.croisements();
}

}  // namespace zir
