// The shipped window's layout (layout.inc) for C++: the unit tests of that
// window and the benchmark's bare windows take its places from here.
#pragma once

#include <stdexcept>
#include <string_view>

struct TShippedPlace {
  std::string_view Name;
  int Left, Top, Width, Height;
};

inline constexpr TShippedPlace kShippedLayout[] = {
#include "layout.inc"
};

// The row of the control (or window) named `name`; a name the table does
// not have is a fault of the test that asks, and no constant.
constexpr const TShippedPlace& ShippedPlace(std::string_view name) {
  for (const TShippedPlace& place : kShippedLayout)
    if (place.Name == name) return place;
  throw std::invalid_argument("tests/layout.inc has no row for this name");
}
