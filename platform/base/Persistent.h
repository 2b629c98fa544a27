// The roots of the class hierarchy: TObject, TPersistent and the notification event type.
#pragma once

#include <functional>

namespace lyth {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event with the object that raised it as sender. Unassigned when empty.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An object whose state can be copied with Assign and set by name from a form resource.
class TPersistent : public TObject {
 public:
  // Copies Source's state into this object. The base raises EPlatformError ("cannot assign").
  virtual void Assign(const TPersistent* Source);
};

}  // namespace lyth
