#pragma once
// Sorting lists that are most often sorted already, or nearly so (the same
// values read again after a small change): by insertion, which then costs
// one pass, unless the moves exceed a few per element, when the library's
// sort takes over.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zir {

template <class T, class Before>
void sortNearlySorted(std::vector<T>& v, Before before) {
  constexpr std::size_t kMovesPerElement = 4;
  const std::size_t budget = kMovesPerElement * v.size() + 16;
  std::size_t moves = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (!before(v[i], v[i - 1])) continue;
    const T current = v[i];
    std::size_t j = i;
    for (; j > 0 && before(current, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = current;
    moves += i - j;
    if (moves > budget) {
      std::sort(v.begin(), v.end(), before);
      return;
    }
  }
}

}  // namespace zir
