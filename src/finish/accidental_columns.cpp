#include "finish/accidental_columns.h"

#include <algorithm>
#include <vector>

#include "core/object_record.h"

namespace stavix {

namespace {

// Two accidentals touch when their staff positions are closer than a sixth.
constexpr int kSixth = 5;

struct Placed {
  unsigned index;
  int position;
  int column;
};

int Position(const ConversionState& state, unsigned index) {
  return static_cast<std::int8_t>(ObjectByte(state, index, offset::kAccidentalPosition));
}

// Sets the columns of the accidentals that stand at one x, for one kind of note (grace or not).
void SetColumns(ConversionState& state, std::vector<Placed>& group) {
  if (group.size() < 2) return;
  std::stable_sort(group.begin(), group.end(),
                   [](const Placed& a, const Placed& b) { return a.position > b.position; });
  for (std::size_t k = 0; k < group.size(); ++k) {
    int column = 0;
    for (bool taken = true; taken; ++column) {
      taken = std::any_of(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(k), [&](const Placed& p) {
        return p.column == column && p.position - group[k].position < kSixth;
      });
      if (!taken) break;
    }
    group[k].column = column;
    if (column > 0) {
      SetObjectX(state, group[k].index, ObjectX(state, group[k].index) - kAccidentalWidth * column);
    }
  }
}

}  // namespace

void SetAccidentalColumns(ConversionState& state, unsigned count) {
  const unsigned last = std::min(count, kMaxObjects);
  std::vector<bool> done(last + 1, false);
  for (unsigned j = 1; j <= last; ++j) {
    if (done[j] || ObjectKind(state, j) != kind::kAccidental) continue;
    std::vector<Placed> group;
    for (unsigned k = j; k <= last; ++k) {
      if (done[k] || ObjectKind(state, k) != kind::kAccidental || ObjectX(state, k) != ObjectX(state, j) ||
          ObjectByte(state, k, offset::kAccidentalGrace) != ObjectByte(state, j, offset::kAccidentalGrace)) {
        continue;
      }
      done[k] = true;
      group.push_back({k, Position(state, k), 0});
    }
    SetColumns(state, group);
  }
}

}  // namespace stavix
