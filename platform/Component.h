// TComponent: an object with a name that owns other components (an owner
// destroys what it owns) and reads its stored properties.
#pragma once

#include "platform/Object.h"

#include <string>
#include <string_view>
#include <vector>

struct TPropertyValue;
class TReader;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  // Destroys the owned components, newest first, before this one goes.
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  void SetName(std::string value);
  const std::vector<TComponent*>& Components() const { return FComponents; }
  TComponent* FindComponent(std::string_view name) const;

  // Sets one stored property while a window description is read. Each class
  // handles its own names and passes the rest to its base; the root throws
  // EReadError for a name nobody knows.
  virtual void ReadProperty(std::string_view name, const TPropertyValue& value, TReader& reader);

 private:
  void InsertComponent(TComponent* child);
  void RemoveComponent(TComponent* child);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
};
