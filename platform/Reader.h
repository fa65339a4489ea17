// What a component needs to read its stored properties: the typed value of
// one property, the reader that turns it into what a setter takes, and the
// error either of them raises. How a window description is decoded is not
// its concern.
#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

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

class TComponent;
struct TClassInfo;

// Turns property values into what a component's setters take and resolves
// event handlers on the root's published methods. Each call throws
// EReadError when the value has the wrong type.
class TReader {
 public:
  TReader(TComponent& root, const TClassInfo& info) : FRoot(root), FInfo(info) {}
  int Integer(const TPropertyValue& value) const;
  std::string String(const TPropertyValue& value) const;
  TNotifyEvent Method(const TPropertyValue& value) const;

 private:
  TComponent& FRoot;
  const TClassInfo& FInfo;
};
