/*
 * Spreads accidentals that share an x over columns to the left. SetAccidentalColumns gathers each
 * group by equal x and grace flag, and SetColumns shifts its members. Because equal x is what
 * marks a group, this runs after the step that justifies or aligns the staff, and a second run
 * would no longer see the shifted ones as one group.
 */
#include "finish/accidental_columns.h"

#include <algorithm>
#include <vector>

namespace stavix {

namespace {

// Two accidentals touch when their staff positions are closer than a sixth.
constexpr int kSixth = 5;

struct Placed {
  unsigned index;
  int position;
  int column;
};

const NwAccidental& AccidentalAt(const StaffDraft& draft, unsigned index) {
  return *FieldsAt<NwAccidental>(draft, index);
}

// Sets the columns of the accidentals that stand at one x, for one kind of note (grace or not).
void SetColumns(StaffDraft& draft, std::vector<Placed>& group) {
  if (group.size() < 2) return;
  std::stable_sort(group.begin(), group.end(),
                   [](const Placed& a, const Placed& b) { return a.position > b.position; });
  // Positions 8, 5 and 2 get columns 0, 1 and 0: 5 is only 3 below 8, so column 0 is taken, while
  // 2 is 6 below 8 and fits there again. The descending sort keeps these differences from being
  // negative.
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
      SetObjectX(draft, group[k].index, ObjectX(draft, group[k].index) - kAccidentalWidth * column);
    }
  }
}

}  // namespace

void SetAccidentalColumns(StaffDraft& draft, unsigned count) {
  const unsigned last = std::min(count, kMaxObjects);
  // Marks what has been grouped, since a shifted accidental could otherwise match the x of a later
  // group and be moved twice.
  std::vector<bool> done(last + 1, false);
  std::vector<Placed> group;
  for (unsigned j = 1; j <= last; ++j) {
    if (done[j] || ObjectKind(draft, j) != kind::kAccidental) continue;
    group.clear();
    for (unsigned k = j; k <= last; ++k) {
      if (done[k] || ObjectKind(draft, k) != kind::kAccidental || ObjectX(draft, k) != ObjectX(draft, j) ||
          AccidentalAt(draft, k).grace != AccidentalAt(draft, j).grace) {
        continue;
      }
      done[k] = true;
      group.push_back({k, AccidentalAt(draft, k).staff_position, 0});
    }
    SetColumns(draft, group);
  }
}

}  // namespace stavix
