#include "platform/Strings.h"

#include <stdexcept>

int TStrings::Add(const std::string& S) {
  if (!IsValidUtf8(S)) throw std::invalid_argument("TStrings::Add: text is not valid UTF-8");
  FLines.push_back(S);
  const int index = Count() - 1;
  Inserted(index);
  return index;
}

const std::string& TStrings::operator[](int Index) const {
  if (Index < 0 || Index >= Count())
    throw std::out_of_range("TStrings: index " + std::to_string(Index) + " out of range");
  return FLines[static_cast<std::size_t>(Index)];
}

bool IsValidUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned c = *p;
    int extra = 0;
    unsigned code = 0;
    if (c < 0x80) {
      ++p;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    static constexpr unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}
