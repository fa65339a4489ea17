#include "platform/Resources.h"

#include "platform/win32/native.h"

std::span<const std::uint8_t> FindResourceData(std::string_view name) {
  // RCDATA in the executable's own resource section; the loaded image keeps
  // the bytes for the life of the process.
  const std::wstring wide = win32::Widen(name);
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return {};
  const HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(SizeofResource(module, found))};
}
