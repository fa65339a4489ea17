#include "platform/Private.h"

#include "platform/Strings.h"

TCaption ParseCaption(std::string_view caption) {
  TCaption parsed;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&' || i + 1 == caption.size()) {
      parsed.Text += caption[i];  // a trailing mark has no key to mark
    } else if (caption[++i] == '&') {
      parsed.Text += '&';
    } else {
      if (parsed.AccessKey == std::string::npos) parsed.AccessKey = parsed.Text.size();
      parsed.Text += caption[i];
    }
  }
  return parsed;
}

std::string_view TCaption::Key() const {
  if (AccessKey >= Text.size()) return {};
  std::size_t end = AccessKey + 1;
  while (end < Text.size() && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80) ++end;
  return std::string_view(Text).substr(AccessKey, end - AccessKey);
}

std::string TCaption::Marked(char mark) const {
  std::string out;
  out.reserve(Text.size() + 2);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (i == AccessKey) out += mark;
    if (Text[i] == mark) out += mark;
    out += Text[i];
  }
  return out;
}

namespace {

// Lower case for the scripts of our captions, Latin and Cyrillic.
char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + (U'a' - U'A');
  if (c >= U'\u0410' && c <= U'\u042F') return c + (U'\u0430' - U'\u0410');  // А..Я
  if (c >= U'\u0400' && c <= U'\u040F') return c + (U'\u0450' - U'\u0400');  // Ѐ..Џ, Ё among them
  return c;
}

bool IsLatinLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// Where a lower-case key sits as a backend names places: its Latin letter
// in upper case or its digit, or 0 for a key of another script.
char PlaceOf(char32_t key) {
  if (IsLatinLetter(key)) return static_cast<char>(key - (U'a' - U'A'));
  if (key >= U'0' && key <= U'9') return static_cast<char>(key);
  return 0;
}

}  // namespace

bool TCaption::ChosenBy(char32_t typed, char place) const {
  const char32_t key = Lower(FirstCodePoint(Key()));
  if (key == 0) return false;
  if (typed != 0 && Lower(typed) == key) return true;
  return place != 0 && place == PlaceOf(key) && !IsLatinLetter(typed);
}
