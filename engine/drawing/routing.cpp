#include "drawing/routing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  std::string_view id;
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
  std::size_t drops = 0;  // one per children line
  // The drops that are numbers, sorted: [tries, tries + triees).
  const double* tries = nullptr;
  std::size_t triees = 0;
};

// Children bars of the two families that cross once A's bar runs above B's:
// each of A's drops strictly inside one of B's bars (between B's trunk and
// a drop of B), and each of A's bars holding B's trunk strictly, which B's
// every drop then crosses. Only families whose spans overlap can cross:
// every point counted lies strictly inside one span and on the other. A
// value that is not a number lies inside nothing and holds nothing.
long long croisementsPaire(const Famille& a, const Famille& b) {
  const auto auDessus = [](const Famille& f, double v) {
    return static_cast<long long>(f.tries + f.triees -
                                  std::upper_bound(f.tries, f.tries + f.triees, v));
  };
  const auto auDessous = [](const Famille& f, double v) {
    return static_cast<long long>(std::lower_bound(f.tries, f.tries + f.triees, v) - f.tries);
  };
  long long n = 0;
  if (!std::isnan(b.trunk)) {
    // Both drop lists are sorted: one walk through B's finds, for each drop
    // of A in turn, how many of B's lie below it and how many at or below.
    std::size_t dessous = 0;
    std::size_t auPlus = 0;
    for (const double* drop = a.tries; drop != a.tries + a.triees; ++drop) {
      while (dessous < b.triees && b.tries[dessous] < *drop) ++dessous;
      if (*drop > b.trunk) {
        auPlus = std::max(auPlus, dessous);
        while (auPlus < b.triees && b.tries[auPlus] <= *drop) ++auPlus;
        n += static_cast<long long>(b.triees - auPlus);
      }
      if (*drop < b.trunk) n += static_cast<long long>(dessous);
    }
  }
  long long aBars = 0;
  if (b.trunk > a.trunk) aBars = auDessus(a, b.trunk);
  if (b.trunk < a.trunk) aBars = auDessous(a, b.trunk);
  return n + static_cast<long long>(b.drops) * aBars;
}

// The order of one band's unions and their notches, with the crossings of
// the bars they give. A swap of two neighbours changes the notches of those
// two and, through them, of later unions that overlap a changed one; the
// crossings change only for the pairs holding a union whose capped notch
// changed. Both are updated from what changed rather than recounted, which
// keeps the count exact: a band of a large genogram holds a hundred unions
// or more, most overlapping, and every swap of every pass is tried.
class OrdreBande {
 public:
  explicit OrdreBande(std::vector<const Famille*> ordre)
      : familles_(std::move(ordre)),
        position_(familles_.size()),
        a_(familles_.size()),
        cran_(familles_.size(), 0),
        debut_(familles_.size() + 1, 0),
        marque_(familles_.size(), 0),
        ancien_(familles_.size(), 0),
        aRevoir_(familles_.size(), 0) {
    const std::size_t m = familles_.size();
    for (std::size_t e = 0; e < m; ++e) position_[e] = a_[e] = e;
    lierVoisins();
    // A union can find at most as many notches taken as it overlaps unions:
    // it keeps a count for each notch up to that, larger ones never matter.
    for (std::size_t e = 0; e < m; ++e) {
      std::size_t recouvrements = 0;
      for (const Voisin& v : voisins(e)) recouvrements += v.recouvrement ? 1 : 0;
      debut_[e + 1] = debut_[e] + recouvrements + 1;
    }
    pris_.assign(debut_[m], 0);
    mots_.assign(m + 1, 0);
    for (std::size_t e = 0; e < m; ++e)
      mots_[e + 1] = mots_[e] + (debut_[e + 1] - debut_[e] + 63) / 64;
    bits_.assign(mots_[m], 0);
    for (std::size_t p = 0; p < m; ++p) {
      const std::size_t e = a_[p];
      cran_[e] = cranLibre(e);
      for (const Voisin& v : voisins(e)) {
        if (v.recouvrement && position_[v.autre] > p) prendre(v.autre, cran_[e], 1);
      }
    }
    for (std::size_t e = 0; e < m; ++e) {
      for (const Voisin& v : voisins(e)) {
        if (e < v.autre) total_ += contribution(v, plafonne(cran_[e]), plafonne(cran_[v.autre]));
      }
    }
  }

  long long croisements() const { return total_; }

  // Swaps positions p and p + 1 when that gives fewer crossings; true when kept.
  bool essayerEchange(std::size_t p) {
    const std::size_t x = a_[p];
    const std::size_t y = a_[p + 1];
    // Neighbours that do not overlap take the same notches in either order.
    if (!chevauche(*familles_[x], *familles_[y])) return false;
    echanger(p);
    prendre(y, cran_[x], -1);
    prendre(x, cran_[y], 1);
    ++tour_;
    changes_.clear();
    // Positions to recompute, walked in ascending order: each union's notch
    // depends only on the unions before it that it overlaps.
    std::size_t dernier = p + 1;
    aRevoir_[p] = aRevoir_[p + 1] = tour_;
    for (std::size_t q = p; q <= dernier; ++q) {
      if (aRevoir_[q] != tour_) continue;
      const std::size_t e = a_[q];
      const int k = cranLibre(e);
      if (k == cran_[e]) continue;
      marque_[e] = tour_;
      ancien_[e] = cran_[e];
      changes_.push_back(e);
      for (const Voisin& v : voisins(e)) {
        const std::size_t at = position_[v.autre];
        if (!v.recouvrement || at < q) continue;
        prendre(v.autre, cran_[e], -1);
        prendre(v.autre, k, 1);
        aRevoir_[at] = tour_;
        dernier = std::max(dernier, at);
      }
      cran_[e] = k;
    }

    long long delta = 0;
    for (const std::size_t e : changes_) {
      if (plafonne(ancien_[e]) == plafonne(cran_[e])) continue;
      for (const Voisin& v : voisins(e)) {
        const std::size_t f = v.autre;
        const bool fChange = marque_[f] == tour_ && plafonne(ancien_[f]) != plafonne(cran_[f]);
        if (fChange && f < e) continue;  // counted from f
        const int avantF = marque_[f] == tour_ ? ancien_[f] : cran_[f];
        delta += contribution(v, plafonne(cran_[e]), plafonne(cran_[f])) -
                 contribution(v, plafonne(ancien_[e]), plafonne(avantF));
      }
    }
    if (delta < 0) {
      total_ += delta;
      return true;
    }
    // Undone in reverse, with the positions the changes were made under.
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
      const std::size_t e = *it;
      for (const Voisin& v : voisins(e)) {
        if (!v.recouvrement || position_[v.autre] < position_[e]) continue;
        prendre(v.autre, cran_[e], -1);
        prendre(v.autre, ancien_[e], 1);
      }
      cran_[e] = ancien_[e];
    }
    prendre(x, cran_[y], -1);
    prendre(y, cran_[x], 1);
    echanger(p);
    return false;
  }

  std::size_t size() const { return familles_.size(); }
  const Famille& famille(std::size_t p) const { return *familles_[a_[p]]; }
  int cran(std::size_t p) const { return plafonne(cran_[a_[p]]); }

 private:
  struct Voisin {
    std::size_t autre;
    bool recouvrement;  // the spans overlap: the notches depend on each other
    // Crossings when this union's bar runs above the other's, and below;
    // 0 for unions whose children stand in different rows.
    long long dessus;
    long long dessous;
  };

  static int plafonne(int k) { return std::min(k, kCranFiliationMax); }

  static long long contribution(const Voisin& v, int moi, int autre) {
    if (moi == autre) return 0;
    return moi < autre ? v.dessus : v.dessous;
  }

  // Every overlapping pair, found by a sweep over the spans sorted by their
  // left end. A union whose trunk is not a number overlaps nothing, yet its
  // drops may still fall inside the bars of another union of its row: it is
  // paired with every union for the count alone.
  void lierVoisins() {
    std::vector<std::pair<std::size_t, Voisin>> paires;
    std::vector<std::size_t> parMin;
    std::vector<std::size_t> sansTronc;
    for (std::size_t e = 0; e < familles_.size(); ++e) {
      (familles_[e]->min <= familles_[e]->max ? parMin : sansTronc).push_back(e);
    }
    std::sort(parMin.begin(), parMin.end(), [&](std::size_t a, std::size_t b) {
      const double ma = familles_[a]->min;
      const double mb = familles_[b]->min;
      return ma < mb || (ma == mb && a < b);
    });
    const auto lier = [&](std::size_t a, std::size_t b, bool recouvrement) {
      const Famille& fa = *familles_[a];
      const Famille& fb = *familles_[b];
      const bool memeRangee = fa.row == fb.row;
      const long long ab = memeRangee ? croisementsPaire(fa, fb) : 0;
      const long long ba = memeRangee ? croisementsPaire(fb, fa) : 0;
      if (!recouvrement && ab == 0 && ba == 0) return;
      paires.push_back({a, {b, recouvrement, ab, ba}});
      paires.push_back({b, {a, recouvrement, ba, ab}});
    };
    for (std::size_t i = 0; i < parMin.size(); ++i) {
      const Famille& a = *familles_[parMin[i]];
      for (std::size_t j = i + 1; j < parMin.size(); ++j) {
        const Famille& b = *familles_[parMin[j]];
        if (!(b.min < a.max)) break;
        if (chevauche(a, b)) lier(parMin[i], parMin[j], true);
      }
    }
    for (const std::size_t seule : sansTronc) {
      for (std::size_t e = 0; e < familles_.size(); ++e) {
        if (e == seule) continue;
        // Two unions without a trunk: each pair once.
        if (!(familles_[e]->min <= familles_[e]->max) && e < seule) continue;
        lier(seule, e, false);
      }
    }
    // All the lists in one array, union by union.
    voisinsDebut_.assign(familles_.size() + 1, 0);
    for (const auto& [e, v] : paires) ++voisinsDebut_[e + 1];
    for (std::size_t e = 0; e < familles_.size(); ++e) voisinsDebut_[e + 1] += voisinsDebut_[e];
    voisinsTous_.resize(paires.size());
    std::vector<std::size_t> rempli(voisinsDebut_.begin(), voisinsDebut_.end() - 1);
    for (const auto& [e, v] : paires) voisinsTous_[rempli[e]++] = v;
  }

  struct Voisins {
    const Voisin* debut;
    const Voisin* fin;
    const Voisin* begin() const { return debut; }
    const Voisin* end() const { return fin; }
  };
  Voisins voisins(std::size_t e) const {
    return {voisinsTous_.data() + voisinsDebut_[e], voisinsTous_.data() + voisinsDebut_[e + 1]};
  }

  // Counts notch k as taken (or no longer) by an earlier union overlapping e.
  void prendre(std::size_t e, int k, int sens) {
    const std::size_t cran = static_cast<std::size_t>(k);
    const std::size_t at = debut_[e] + cran;
    if (at >= debut_[e + 1]) return;
    // One bit per notch, set while some earlier union takes it: it flips
    // only when the count leaves or comes back to zero.
    const int compte = pris_[at];
    pris_[at] += sens;
    if ((compte > 0) != (pris_[at] > 0))
      bits_[mots_[e] + cran / 64] ^= std::uint64_t{1} << (cran % 64);
  }

  // The smallest notch not taken by an earlier union that overlaps e.
  int cranLibre(std::size_t e) const {
    for (std::size_t w = mots_[e];; ++w) {
      if (bits_[w] != ~std::uint64_t{0}) {
        return static_cast<int>((w - mots_[e]) * 64) + __builtin_ctzll(~bits_[w]);
      }
    }
  }

  void echanger(std::size_t p) {
    std::swap(a_[p], a_[p + 1]);
    position_[a_[p]] = p;
    position_[a_[p + 1]] = p + 1;
  }

  std::vector<const Famille*> familles_;  // by number: the first order
  std::vector<std::size_t>
      voisinsDebut_;  // number e's overlaps: voisinsTous_[debut[e], debut[e + 1])
  std::vector<Voisin> voisinsTous_;
  std::vector<std::size_t> position_;  // number -> position in the order
  std::vector<std::size_t> a_;         // position -> number
  std::vector<int> cran_;              // number -> notch, uncapped
  // Number e's counts of earlier overlapping unions by notch, in
  // pris_[debut_[e] .. debut_[e + 1]).
  std::vector<std::size_t> debut_;
  std::vector<int> pris_;
  std::vector<std::size_t> mots_;  // number e's words of `bits_`, from mots_[e]
  std::vector<std::uint64_t> bits_;
  long long total_ = 0;
  // The swap being tried.
  std::size_t tour_ = 0;
  std::vector<std::size_t> marque_;  // == tour_: notch changed, `ancien_` holds the old one
  std::vector<int> ancien_;
  std::vector<std::size_t> aRevoir_;  // by position, == tour_: to recompute
  std::vector<std::size_t> changes_;
};

}  // namespace

namespace {

// The families of the bars, their sorted drops in `tries` (which must not
// move once read).
void lireFamilles(const std::vector<BarreEnfants>& barres, std::vector<Famille>& familles,
                  std::vector<double>& tries) {
  std::size_t enfants = 0;
  for (const BarreEnfants& barre : barres) enfants += barre.enfants.size();
  tries.clear();
  tries.reserve(enfants);
  familles.assign(barres.size(), Famille{});
  for (std::size_t i = 0; i < barres.size(); ++i) {
    const BarreEnfants& barre = barres[i];
    Famille& famille = familles[i];
    famille.id = barre.id;
    famille.band = arrondi(barre.noeud.y / kHauteurBande);
    famille.trunk = barre.noeud.x + 12;
    famille.min = famille.max = famille.trunk;
    if (!barre.enfants.empty()) famille.row = arrondi(barre.enfants.front().y);
    const std::size_t debut = tries.size();
    for (const Point& child : barre.enfants) {
      const double drop = child.x + 30;
      ++famille.drops;
      if (!std::isnan(drop)) tries.push_back(drop);
      famille.min = std::min(famille.min, drop);
      famille.max = std::max(famille.max, drop);
    }
    std::sort(tries.begin() + static_cast<std::ptrdiff_t>(debut), tries.end());
    famille.triees = tries.size() - debut;
  }
  // Filled once the storage no longer moves.
  for (std::size_t i = 0, debut = 0; i < familles.size(); ++i) {
    familles[i].tries = tries.data() + debut;
    debut += familles[i].triees;
  }
}

// The bands of the families, each listing its families in the given order.
std::map<double, std::vector<const Famille*>> bandesDe(const std::vector<Famille>& familles) {
  std::map<double, std::vector<const Famille*>> bandes;
  for (const Famille& famille : familles) bandes[famille.band].push_back(&famille);
  return bandes;
}

// The capped notch of each family of one band of two or more, in the
// band's order (the order of storage).
std::vector<int> cransBande(std::vector<const Famille*> ordre) {
  std::vector<const Famille*> tries = ordre;
  std::stable_sort(tries.begin(), tries.end(),
                   [](const Famille* a, const Famille* b) { return avant(*a, *b); });
  OrdreBande bande(std::move(tries));
  // Up to three passes of neighbour swaps, each kept when it lowers the crossings.
  for (int pass = 0; pass < kPassesMax && bande.croisements() > 0; ++pass) {
    bool adopted = false;
    for (std::size_t i = 0; i + 1 < bande.size(); ++i) adopted = bande.essayerEchange(i) || adopted;
    if (!adopted) break;
  }
  // A band lists its families in storage order: each is found by address.
  std::vector<int> out(ordre.size(), 0);
  for (std::size_t p = 0; p < bande.size(); ++p) {
    const auto at = std::lower_bound(ordre.begin(), ordre.end(), &bande.famille(p), std::less<>());
    out[static_cast<std::size_t>(at - ordre.begin())] = bande.cran(p);
  }
  return out;
}

// a - b when the difference is exact (no rounding), else nothing.
std::optional<double> ecartExact(double a, double b) {
  const double s = a - b;
  // Knuth's two-sum of a and -b: the rounding error of s, itself exact.
  const double bp = s - a;
  const double ap = s - bp;
  const double erreur = (a - ap) + (-b - bp);
  if (erreur != 0 || !std::isfinite(s)) return std::nullopt;
  return s + 0.0;  // -0 and 0 compare equal: one key for both
}

}  // namespace

std::vector<double> decalagesBarres(const std::vector<BarreEnfants>& barres) {
  std::vector<Famille> familles;
  std::vector<double> tries;
  lireFamilles(barres, familles, tries);
  std::vector<double> out(barres.size(), 0);
  for (auto& [band, ordre] : bandesDe(familles)) {
    if (ordre.size() == 1) continue;  // alone in its band: no stagger
    const std::vector<int> notches = cransBande(ordre);
    for (std::size_t k = 0; k < ordre.size(); ++k) {
      out[static_cast<std::size_t>(ordre[k] - familles.data())] = kPasDecalage * notches[k];
    }
  }
  return out;
}

// ---- Staggers of many placements ---------------------------------------------------
// The notches of a band depend only on how its trunks and drops compare with
// one another and on the lengths of its bars: when every x of a band moves by
// the same amount and each difference to the band's first trunk stays exact,
// nothing that decides them changes. A band is thus remembered by those
// differences (with its rows, ids and drop counts), and a band that only slid
// sideways, as most do from one candidate order to the next, is not
// recomputed.

struct MemoireDecalages::Memoire {
  struct Bande {
    std::vector<double> cle;  // band, then per family: row, trunk, drops, then its sorted drops
    std::vector<std::string> ids;
    std::vector<int> crans;
  };
  std::unordered_multimap<std::uint64_t, Bande> bandes;
  std::size_t reprises = 0;
  // Work space.
  std::vector<Famille> familles;
  std::vector<double> tries;
  std::vector<double> cle;
};

namespace {

constexpr std::size_t kBandesRetenues = 4096;  // the memory starts afresh beyond this

std::uint64_t empreinte(const std::vector<double>& cle, const std::vector<const Famille*>& ordre) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a over 64-bit words
  const auto mot = [&](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (const double v : cle) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    mot(bits);
  }
  for (const Famille* f : ordre) {
    for (const char c : f->id) mot(static_cast<unsigned char>(c));
    mot(0x100);
  }
  return h;
}

}  // namespace

MemoireDecalages::MemoireDecalages() : memoire_(std::make_unique<Memoire>()) {}
MemoireDecalages::~MemoireDecalages() = default;
MemoireDecalages::MemoireDecalages(MemoireDecalages&&) noexcept = default;
MemoireDecalages& MemoireDecalages::operator=(MemoireDecalages&&) noexcept = default;

std::size_t MemoireDecalages::reprises() const { return memoire_->reprises; }

std::vector<double> MemoireDecalages::decalages(const std::vector<BarreEnfants>& barres) {
  Memoire& m = *memoire_;
  lireFamilles(barres, m.familles, m.tries);
  std::vector<double> out(barres.size(), 0);
  const auto ecrire = [&](const std::vector<const Famille*>& ordre, const std::vector<int>& crans) {
    for (std::size_t k = 0; k < ordre.size(); ++k) {
      out[static_cast<std::size_t>(ordre[k] - m.familles.data())] = kPasDecalage * crans[k];
    }
  };
  for (const auto& bande : bandesDe(m.familles)) {
    const double band = bande.first;
    const std::vector<const Famille*>& ordre = bande.second;
    if (ordre.size() == 1) continue;  // alone in its band: no stagger
    // The band's key, relative to its first trunk; none when some
    // difference is not exact (or some x is not a number).
    const double base = ordre.front()->trunk;
    std::vector<double>& cle = m.cle;
    cle.clear();
    cle.push_back(band);
    bool exacte = std::isfinite(base);
    for (const Famille* f : ordre) {
      if (!exacte) break;
      const std::optional<double> trunk = ecartExact(f->trunk, base);
      exacte = trunk && f->triees == f->drops;
      if (!exacte) break;
      cle.push_back(f->row);
      cle.push_back(*trunk);
      cle.push_back(static_cast<double>(f->drops));
      for (std::size_t d = 0; d < f->triees && exacte; ++d) {
        const std::optional<double> drop = ecartExact(f->tries[d], base);
        exacte = drop.has_value();
        if (exacte) cle.push_back(*drop);
      }
    }
    if (!exacte) {
      ecrire(ordre, cransBande(ordre));
      continue;
    }
    const std::uint64_t h = empreinte(cle, ordre);
    const auto memeBande = [&](const Memoire::Bande& b) {
      if (b.cle != cle || b.ids.size() != ordre.size()) return false;
      for (std::size_t k = 0; k < ordre.size(); ++k) {
        if (b.ids[k] != ordre[k]->id) return false;
      }
      return true;
    };
    const auto [debut, fin] = m.bandes.equal_range(h);
    const auto trouvee =
        std::find_if(debut, fin, [&](const auto& entree) { return memeBande(entree.second); });
    if (trouvee != fin) {
      ++m.reprises;
      ecrire(ordre, trouvee->second.crans);
      continue;
    }
    std::vector<int> crans = cransBande(ordre);
    ecrire(ordre, crans);
    if (m.bandes.size() >= kBandesRetenues) m.bandes.clear();
    Memoire::Bande nouvelle{cle, {}, std::move(crans)};
    nouvelle.ids.reserve(ordre.size());
    for (const Famille* f : ordre) nouvelle.ids.emplace_back(f->id);
    m.bandes.emplace(h, std::move(nouvelle));
  }
  return out;
}

IdMap<double> decalagesFiliation(const DocumentIndex& index) {
  std::vector<BarreEnfants> barres;
  std::unordered_map<std::string_view, std::size_t> parUnion;
  for (const Edge& edge : index.edges()) {
    if (!isFiliation(edge)) continue;
    const Node* source = index.node(edge.source);
    const Node* child = index.node(edge.target);
    if (!source || !source->isUnion() || !child) continue;
    const auto [it, first] = parUnion.emplace(source->id, barres.size());
    if (first) barres.push_back({source->id, {source->position.x, source->position.y}, {}});
    barres[it->second].enfants.push_back({child->position.x, child->position.y});
  }
  const std::vector<double> shifts = decalagesBarres(barres);
  IdMap<double> out;
  for (std::size_t i = 0; i < barres.size(); ++i) {
    if (shifts[i] > 0) out.insert(std::string(barres[i].id), shifts[i]);
  }
  return out;
}

IdMap<double> decalagesLiens(const std::vector<LienFratrie>& liensFratrie) {
  struct Lien : Envergure {
    double row = 0;
  };
  std::vector<Lien> liens;
  for (const LienFratrie& l : liensFratrie) {
    Lien lien;
    lien.id = l.id;
    lien.row = arrondi(l.a.y);
    lien.min = std::min(l.a.x, l.b.x);
    lien.max = std::max(l.a.x, l.b.x);
    liens.push_back(lien);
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
        raised.set(std::string(ordre[i]->id),
                   std::min(kPasDecalage * notches[i], kDecalageFratrieMax));
      }
    }
  }
  IdMap<double> out;
  for (const Lien& lien : liens) {
    const std::string id(lien.id);
    if (const double* value = raised.find(id)) out.insert(id, *value);
  }
  return out;
}

IdMap<double> decalagesFratrie(const DocumentIndex& index) {
  std::vector<LienFratrie> liens;
  for (const Edge& edge : index.edges()) {
    if (structuralTypeOf(edge.data) != "germain") continue;
    if (edge.sourceHandle != kHandleLeft && edge.sourceHandle != kHandleRight) continue;
    const Node* a = index.node(edge.source);
    const Node* b = index.node(edge.target);
    if (!a || !b) continue;
    liens.push_back({edge.id, {a->position.x, a->position.y}, {b->position.x, b->position.y}});
  }
  return decalagesLiens(liens);
}

}  // namespace zir
