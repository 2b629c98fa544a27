/// @file
/// The roots of the class hierarchy: TObject, TPersistent and the notification event type.
#pragma once

#include <functional>

namespace lyth {

/// The root of every class of the platform: not copyable, destroyed through its virtual destructor.
class TObject {
 public:
  TObject() = default;                          ///< An object with nothing in it.
  TObject(const TObject&) = delete;             ///< Not copyable.
  TObject& operator=(const TObject&) = delete;  ///< Not assignable.
  virtual ~TObject() = default;                 ///< Destroys the object through any base pointer.
};

/// An event with the object that raised it as sender. Unassigned when empty.
using TNotifyEvent = std::function<void(TObject* Sender)>;

/// An object whose state can be copied with Assign and set by name from a form resource.
class TPersistent : public TObject {
 public:
  /// Copies Source's state into this object. The base raises EPlatformError ("cannot assign").
  virtual void Assign(const TPersistent* Source);
};

}  // namespace lyth
