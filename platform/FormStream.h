// The binary window description ("TPF0" form stream): its decoder, and the
// reading of a whole stream into a root control and the controls it holds.
//
// A stream is the signature "TPF0" and one root component. A component is
// its class name and name (short strings: a length byte and the bytes), its
// properties (a name, a value-type byte and the value) up to an empty name,
// then its child components up to a zero byte. Integers are little-endian.
// Decoding checks every length against the end of the data, so a damaged
// stream gives an EReadError that says what was wrong and at which offset.
#pragma once

#include "platform/Reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TComponentRecord {
  std::string ClassName;
  std::string Name;
  std::size_t Offset = 0;
  std::vector<std::pair<std::string, TPropertyValue>> Properties;
  std::vector<TComponentRecord> Children;
};

// Decodes a whole stream; throws EReadError naming the fault and its offset.
TComponentRecord DecodeFormStream(std::span<const std::uint8_t> data);

class TControl;
struct TClassInfo;

// Fills an existing, empty root control (a form) of the class that info
// describes from a stream: its own properties, then each child, created by
// class name, parented to the root, stored in the published field of its
// name and given its properties. `source` names the stream in error messages.
void ReadFormStream(TControl& root, const TClassInfo& info, std::span<const std::uint8_t> data,
                    std::string_view source);
