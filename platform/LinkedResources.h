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

// The bytes linked in under name, or an empty span.
inline std::span<const std::uint8_t> FindLinkedResource(std::string_view name) {
  for (const TLinkedResource& r : LinkedResources())
    if (r.Name == name) return r.Data;
  return {};
}
