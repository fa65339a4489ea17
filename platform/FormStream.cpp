#include "platform/FormStream.h"

#include "platform/Classes.h"
#include "platform/Control.h"
#include "platform/Published.h"
#include "platform/Strings.h"

#include <cstring>
#include <memory>

namespace {

// Deep enough for any real window, shallow enough to keep the stack safe.
constexpr int kMaxDepth = 32;

class TDecoder {
 public:
  explicit TDecoder(std::span<const std::uint8_t> data) : FData(data) {}

  TComponentRecord Stream() {
    if (FData.size() < 4 || std::memcmp(FData.data(), "TPF0", 4) != 0)
      throw EReadError("not a window description: the signature \"TPF0\" is missing at offset 0");
    FPos = 4;
    TComponentRecord root = Component(0);
    if (FPos != FData.size()) Fail("unexpected data after the root component");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError(what + " at offset " + std::to_string(FPos));
  }

  void Need(std::size_t count, const char* what) const {
    if (FData.size() - FPos < count) Fail(std::string("stream ends inside ") + what);
  }

  std::uint8_t Byte(const char* what) {
    Need(1, what);
    return FData[FPos++];
  }

  std::uint32_t Unsigned(std::size_t bytes, const char* what) {
    Need(bytes, what);
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(FData[FPos + i]) << (8 * i);
    FPos += bytes;
    return v;
  }

  std::string Bytes(std::size_t count, const char* what) {
    Need(count, what);
    std::string s(reinterpret_cast<const char*>(FData.data() + FPos), count);
    FPos += count;
    return s;
  }

  std::string ShortString(const char* what) { return Bytes(Byte(what), what); }

  std::string Identifier(const char* what) {
    const std::size_t at = FPos;
    std::string s = ShortString(what);
    if (!IsValidIdent(s)) {
      FPos = at;
      Fail(std::string("invalid ") + what);
    }
    return s;
  }

  std::string Text(std::size_t count) {
    const std::size_t at = FPos;
    std::string s = Bytes(count, "a string value");
    if (!IsValidUtf8(s)) {
      FPos = at;
      Fail("a string value is not valid UTF-8");
    }
    return s;
  }

  TPropertyValue Value() {
    TPropertyValue v;
    v.Offset = FPos;
    const std::uint8_t type = Byte("a value type");
    v.Type = static_cast<TValueType>(type);
    switch (v.Type) {
      case TValueType::vaInt8: v.Int = static_cast<std::int8_t>(Unsigned(1, "an integer value")); break;
      case TValueType::vaInt16: v.Int = static_cast<std::int16_t>(Unsigned(2, "an integer value")); break;
      case TValueType::vaInt32: v.Int = static_cast<std::int32_t>(Unsigned(4, "an integer value")); break;
      case TValueType::vaFalse: v.Int = 0; break;
      case TValueType::vaTrue: v.Int = 1; break;
      case TValueType::vaString: v.Text = Text(Byte("a string length")); break;
      case TValueType::vaIdent: v.Text = Identifier("identifier value"); break;
      case TValueType::vaLString:
      case TValueType::vaUTF8String: v.Text = Text(Unsigned(4, "a string length")); break;
      default: FPos = v.Offset; Fail("unsupported value type " + std::to_string(type));
    }
    return v;
  }

  TComponentRecord Component(int depth) {
    if (depth > kMaxDepth) Fail("components nested too deeply");
    TComponentRecord c;
    c.Offset = FPos;
    c.ClassName = Identifier("class name");
    c.Name = Identifier("component name");
    while (true) {
      Need(1, "a property list");
      if (FData[FPos] == 0) {
        ++FPos;
        break;
      }
      std::string name = Identifier("property name");
      c.Properties.emplace_back(std::move(name), Value());
    }
    while (true) {
      Need(1, "a component list");
      if (FData[FPos] == 0) {
        ++FPos;
        break;
      }
      c.Children.push_back(Component(depth + 1));
    }
    return c;
  }

  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;
};

std::string At(std::string_view source, const TComponentRecord& c) {
  return std::string(source) + ": " + c.Name + " (" + c.ClassName + ") at offset " + std::to_string(c.Offset);
}

void ReadProperties(TComponent& component, const TComponentRecord& record, TReader& reader, std::string_view source) {
  for (const auto& [name, value] : record.Properties) {
    try {
      component.ReadProperty(name, value, reader);
    } catch (const std::exception& e) {
      throw EReadError(std::string(source) + ": property " + record.Name + "." + name + " at offset " +
                       std::to_string(value.Offset) + ": " + e.what());
    }
  }
}

}  // namespace

TComponentRecord DecodeFormStream(std::span<const std::uint8_t> data) { return TDecoder(data).Stream(); }

void ReadFormStream(TControl& root, const TClassInfo& info, std::span<const std::uint8_t> data,
                    std::string_view source) {
  TComponentRecord record;
  try {
    record = DecodeFormStream(data);
  } catch (const EReadError& e) {
    throw EReadError(std::string(source) + ": " + e.what());
  }
  if (record.ClassName != info.ClassName)
    throw EReadError(At(source, record) + ": the description is of class " + record.ClassName + ", not " +
                     std::string(info.ClassName));

  TReader reader(root, info);
  root.SetName(record.Name);
  ReadProperties(root, record, reader, source);

  for (const TComponentRecord& child : record.Children) {
    if (!child.Children.empty())
      throw EReadError(At(source, child) + ": a " + child.ClassName + " holds no components");
    const TControlFactory create = FindControlClass(child.ClassName);
    if (create == nullptr) throw EReadError(At(source, child) + ": unknown class " + child.ClassName);
    const TPublishedField* field = info.FindField(child.Name);
    if (field == nullptr)
      throw EReadError(At(source, child) + ": " + std::string(info.ClassName) + " has no published field " +
                       child.Name);
    if (root.FindComponent(child.Name) != nullptr)
      throw EReadError(At(source, child) + ": a component named " + child.Name + " already exists");

    auto control = std::unique_ptr<TControl>(create(&root));
    control->SetName(child.Name);
    control->SetParent(&root);
    if (!field->Assign(root, control.get()))
      throw EReadError(At(source, child) + ": field " + child.Name + " is not of class " + child.ClassName);
    TControl* kept = control.release();  // the root owns it now
    ReadProperties(*kept, child, reader, source);
  }

  for (const TPublishedField& field : info.Fields)
    if (root.FindComponent(field.Name) == nullptr)
      throw EReadError(std::string(source) + ": the description has no component for the field " +
                       std::string(field.Name) + " of " + std::string(info.ClassName));
}
