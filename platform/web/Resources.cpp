#include "platform/Resources.h"

#include "platform/LinkedResources.h"

// A WebAssembly module has no resource section: the build links the
// resources in as a table of byte arrays.
std::span<const std::uint8_t> FindResourceData(std::string_view name) { return FindLinkedResource(name); }
