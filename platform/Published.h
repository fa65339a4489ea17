// The table of a form class's published members, which stands in for
// run-time type information: the window description names fields and event
// handlers as text, and the reader finds them here by name.
#pragma once

#include "platform/Object.h"

#include <functional>
#include <string_view>
#include <vector>

class TComponent;

struct TPublishedField {
  std::string_view Name;
  // Stores the component in the field; false when it has the wrong class.
  std::function<bool(TComponent& root, TComponent* component)> Assign;
};

struct TPublishedMethod {
  std::string_view Name;
  std::function<TNotifyEvent(TComponent& root)> Bind;
};

struct TClassInfo {
  std::string_view ClassName;
  std::vector<TPublishedField> Fields;
  std::vector<TPublishedMethod> Methods;

  const TPublishedField* FindField(std::string_view name) const {
    for (const auto& f : Fields)
      if (f.Name == name) return &f;
    return nullptr;
  }
  const TPublishedMethod* FindMethod(std::string_view name) const {
    for (const auto& m : Methods)
      if (m.Name == name) return &m;
    return nullptr;
  }
};

template <class TFormClass, class TFieldClass>
TPublishedField PublishedField(std::string_view name, TFieldClass* TFormClass::*field) {
  return {name, [field](TComponent& root, TComponent* component) {
            auto* typed = dynamic_cast<TFieldClass*>(component);
            if (typed == nullptr) return false;
            static_cast<TFormClass&>(root).*field = typed;
            return true;
          }};
}

template <class TFormClass>
TPublishedMethod PublishedMethod(std::string_view name, void (TFormClass::*method)(TObject*)) {
  return {name, [method](TComponent& root) -> TNotifyEvent {
            auto* self = &static_cast<TFormClass&>(root);
            return [self, method](TObject* Sender) { (self->*method)(Sender); };
          }};
}
