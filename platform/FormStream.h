// The binary window description ("TPF0" form stream) and its reader.
//
// A stream is the signature "TPF0" and one root component. A component is
// its class name and name (short strings: a length byte and the bytes), its
// properties (a name, a value-type byte and the value) up to an empty name,
// then its child components up to a zero byte. Integers are little-endian.
// Decoding checks every length against the end of the data, so a damaged
// stream gives an EReadError that says what was wrong and at which offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"

class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TValueType : std::uint8_t {
  vaNull = 0,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaLString = 12,
  vaUTF8String = 20,
};

struct TPropertyValue {
  TValueType Type = TValueType::vaNull;
  std::int64_t Int = 0;    // integers and booleans
  std::string Text;        // strings and identifiers
  std::size_t Offset = 0;  // where the value starts in the stream
};

struct TComponentRecord {
  std::string ClassName;
  std::string Name;
  std::size_t Offset = 0;
  std::vector<std::pair<std::string, TPropertyValue>> Properties;
  std::vector<TComponentRecord> Children;
};

// Decodes a whole stream; throws EReadError naming the fault and its offset.
TComponentRecord DecodeFormStream(std::span<const std::uint8_t> data);

class TForm;
struct TClassInfo;

// Turns property values into what a component's setters take and resolves
// event handlers on the root's published methods. Each call throws
// EReadError when the value has the wrong type.
class TReader {
 public:
  TReader(TForm& root, const TClassInfo& info) : FRoot(root), FInfo(info) {}
  int Integer(const TPropertyValue& value) const;
  std::string String(const TPropertyValue& value) const;
  bool Boolean(const TPropertyValue& value) const;
  TNotifyEvent Method(const TPropertyValue& value) const;

 private:
  TForm& FRoot;
  const TClassInfo& FInfo;
};

// Fills an existing, empty form from a stream: its own properties, then each
// child, created by class name, parented to the form, stored in the
// published field of its name and given its properties. `source` names the
// stream in error messages.
void ReadFormStream(TForm& root, const TClassInfo& info, std::span<const std::uint8_t> data, std::string_view source);
