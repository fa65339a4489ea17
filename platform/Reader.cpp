#include "platform/Reader.h"

#include "platform/Published.h"

int TReader::Integer(const TPropertyValue& value) const {
  switch (value.Type) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32: return static_cast<int>(value.Int);
    default: throw EReadError("an integer was expected");
  }
}

std::string TReader::String(const TPropertyValue& value) const {
  switch (value.Type) {
    case TValueType::vaString:
    case TValueType::vaLString:
    case TValueType::vaUTF8String: return value.Text;
    default: throw EReadError("a string was expected");
  }
}

TNotifyEvent TReader::Method(const TPropertyValue& value) const {
  if (value.Type != TValueType::vaIdent) throw EReadError("a method name was expected");
  const TPublishedMethod* method = FInfo.FindMethod(value.Text);
  if (method == nullptr)
    throw EReadError(std::string(FInfo.ClassName) + " has no published method '" + value.Text + "'");
  return method->Bind(FRoot);
}
