#include "platform/Resources.h"

#include "platform/LinkedResources.h"
#include "platform/scripted/native.h"

namespace scripted {
void SetResource(const std::string& name, std::vector<std::uint8_t> data) { State().Resources[name] = std::move(data); }
}  // namespace scripted

std::span<const std::uint8_t> FindResourceData(std::string_view name) {
  const auto& overrides = scripted::State().Resources;
  if (auto it = overrides.find(name); it != overrides.end()) return it->second;
  return FindLinkedResource(name);
}
