// TObject, the root of every class of the library, and the notify event that
// controls fire with the object that fired it.
#pragma once

#include <functional>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event handler bound to one object, such as a form's published method.
using TNotifyEvent = std::function<void(TObject* Sender)>;
