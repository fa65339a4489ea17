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

namespace {

// The length of the well-formed UTF-8 sequence that starts at p, or 0; its
// code point goes to *decoded when asked.
std::size_t SequenceLength(const unsigned char* p, const unsigned char* end, char32_t* decoded = nullptr) {
  const unsigned c = *p;
  int extra = 0;
  char32_t code = 0;
  if (c < 0x80) {
    if (decoded != nullptr) *decoded = c;
    return 1;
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
    return 0;
  }
  if (end - p <= extra) return 0;
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  static constexpr unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
  if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (decoded != nullptr) *decoded = code;
  return static_cast<std::size_t>(extra) + 1;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const std::size_t n = SequenceLength(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

std::string MakeValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  for (const auto* p = begin; p < end;) {
    const std::size_t n = SequenceLength(p, end);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++p;
    } else {
      out.append(text.substr(static_cast<std::size_t>(p - begin), n));
      p += n;
    }
  }
  return out;
}

bool IsValidIdent(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

char32_t FirstCodePoint(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  char32_t code = 0;
  return !text.empty() && SequenceLength(p, p + text.size(), &code) != 0 ? code : 0;
}
