// Resources compiled into the program as plain bytes, for the backends whose
// executables have no resource section of their own. The build generates
// the table from the files in resources/.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct TLinkedResource {
  std::string_view Name;
  std::span<const std::uint8_t> Data;
};

std::span<const TLinkedResource> LinkedResources();
