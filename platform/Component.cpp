#include "platform/Component.h"

#include "platform/Reader.h"
#include "platform/Strings.h"

#include <algorithm>
#include <stdexcept>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
  if (FOwner != nullptr) FOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

void TComponent::SetName(std::string value) {
  if (value.empty()) throw std::invalid_argument("a component name must not be empty");
  if (!IsValidIdent(value)) throw std::invalid_argument("'" + value + "' is not a valid component name");
  if (FOwner != nullptr) {
    TComponent* other = FOwner->FindComponent(value);
    if (other != nullptr && other != this)
      throw std::invalid_argument("a component named '" + value + "' already exists");
  }
  FName = std::move(value);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (TComponent* c : FComponents)
    if (c->FName == name) return c;
  return nullptr;
}

void TComponent::ReadProperty(std::string_view name, const TPropertyValue&, TReader&) {
  throw EReadError("unknown property '" + std::string(name) + "'");
}

void TComponent::InsertComponent(TComponent* child) { FComponents.push_back(child); }

void TComponent::RemoveComponent(TComponent* child) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), child), FComponents.end());
}
