// Data stored in the executable by name, such as a window description.
// Each backend finds it its own way (linked-in bytes, RCDATA resources).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The bytes of the named resource, valid for the life of the program, or an
// empty span when the program holds no such resource.
std::span<const std::uint8_t> FindResourceData(std::string_view name);
