// The fields of one kind of page object, for tests that look at an object
// they expect to be of that kind: the test fails when it is not.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/nw_page.h"

namespace stavix::testing {

template <typename Fields>
const Fields& FieldsOf(const NwObject& object) {
  static const Fields kNone{};
  const Fields* fields = object.As<Fields>();
  if (fields == nullptr) {
    ADD_FAILURE() << "object of kind " << int{object.kind()} << " at x " << object.x << " is not of the kind expected";
    return kNone;
  }
  return *fields;
}

inline const NwNote& NoteOf(const NwObject& object) { return FieldsOf<NwNote>(object); }

// The characters of a text piece.
inline std::string TextOf(const NwObject& object) { return std::string(FieldsOf<NwText>(object).view()); }

}  // namespace stavix::testing
