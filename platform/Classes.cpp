#include "platform/Classes.h"

#include "platform/Button.h"
#include "platform/ListBox.h"

namespace {

template <class T>
TControl* Create(TComponent* AOwner) {
  return new T(AOwner);
}

struct TEntry {
  std::string_view Name;
  TControlFactory Create;
};

constexpr TEntry kClasses[] = {
    {"TButton", Create<TButton>},
    {"TListBox", Create<TListBox>},
};

}  // namespace

TControlFactory FindControlClass(std::string_view className) {
  for (const TEntry& e : kClasses)
    if (e.Name == className) return e.Create;
  return nullptr;
}
