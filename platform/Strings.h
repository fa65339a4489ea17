// TStrings: an ordered list of UTF-8 text lines, as a list box holds them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TStrings {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  virtual ~TStrings() = default;

  // Appends a line after the last one and returns its index. The text must
  // be valid UTF-8 (std::invalid_argument otherwise).
  int Add(const std::string& S);
  int Count() const { return static_cast<int>(FLines.size()); }
  // Throws std::out_of_range for an index outside 0 .. Count() - 1.
  const std::string& operator[](int Index) const;

 protected:
  // Lets a control mirror the list natively; called after the line is stored.
  virtual void Inserted(int /*Index*/) {}

 private:
  std::vector<std::string> FLines;
};

// True when the bytes form well-formed UTF-8 (no overlongs or surrogates).
bool IsValidUtf8(std::string_view text);
// The text with each malformed UTF-8 sequence replaced by U+FFFD.
std::string MakeValidUtf8(std::string_view text);
// The code point that the text begins with; 0 when it is empty or begins
// with a malformed sequence.
char32_t FirstCodePoint(std::string_view text);

// True for a name of the class library's identifiers: ASCII letters, digits
// and '_', not empty and not starting with a digit. Component, class and
// property names all follow it.
bool IsValidIdent(std::string_view text);
