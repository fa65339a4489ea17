// The roots of the class library: TObject, and TComponent with its name and
// its ownership of other components (an owner destroys what it owns), plus
// the notify event that controls fire.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event handler bound to one object, such as a form's published method.
using TNotifyEvent = std::function<void(TObject* Sender)>;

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

  // Called once every property of the component and its children is read.
  virtual void Loaded() {}

 private:
  void InsertComponent(TComponent* child);
  void RemoveComponent(TComponent* child);

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
};
