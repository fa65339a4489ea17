#include "platform/Resources.h"

#include "platform/LinkedResources.h"
#include "platform/scripted/native.h"

#include <map>

namespace {
std::map<std::string, std::vector<std::uint8_t>, std::less<>>& Overrides() {
  static std::map<std::string, std::vector<std::uint8_t>, std::less<>> overrides;
  return overrides;
}
}  // namespace

namespace scripted {
void SetResource(const std::string& name, std::vector<std::uint8_t> data) { Overrides()[name] = std::move(data); }
void ClearResources() { Overrides().clear(); }
}  // namespace scripted

std::span<const std::uint8_t> FindResourceData(std::string_view name) {
  if (auto it = Overrides().find(name); it != Overrides().end()) return it->second;
  return FindLinkedResource(name);
}
