/*
 * Builds one zeroed staff record around its baseline: staff 1 gets 75, then 93 and 51 at offsets 2
 * and 4.
 */
#include "core/records.h"

namespace stavix {

StaffRecord MakeStaffRecord(unsigned k) {
  StaffRecord record{};
  const int baseline = StaffBaselineOf(k);
  WriteWord(record, staff_offset::kBaseline, baseline);
  WriteWord(record, 2, baseline + 18);
  WriteWord(record, 4, baseline - 24);
  WriteWord(record, 8, 20);
  WriteWord(record, staff_offset::kEndX, page::kStaffEndX);
  return record;
}

}  // namespace stavix
