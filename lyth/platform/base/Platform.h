/// @file
/// The platform's process-wide state as one object with a defined lifetime.
///
/// The platform needs a few things once a program: the font engine, the screen that GetDC(0)
/// reads, the resource table, the class registry, the backend, the hint window class, the screen
/// and mouse objects and the application. They are the parts of one object, made at its first use
/// and declared below in dependency order: a part may use the parts declared before it, also while
/// it is destroyed, and the parts go from the last to the first when the program ends. Each floor
/// makes and reaches its own part through its familiar accessor (TFontEngine::Instance(),
/// FindResource, Backend(), Application ...); this floor fixes only the order.
///
/// When the program ends, the parts are freed by a handler of std::exit (a return from main is
/// one) that the first SetBackend registers, so while main runs. Exit handlers registered then
/// run before the shared libraries are finalised, so the forms' windows, the display and the
/// fonts go while Xlib, fontconfig and FreeType still work. (The platform object itself is a
/// static of the base library: made while the libraries are loaded, it would otherwise be
/// destroyed with that library, after libraries such as Xlib have freed their own state.) A
/// program makes no teardown calls of its own.
#pragma once

#include "lyth/platform/base/PixelBudget.h"

namespace lyth {

/// The process-wide parts (see above), one object made at the first use of a part.
class TPlatform {
 public:
  /// One part: empty until its floor first asks for it, then owned here.
  class TPart {
   public:
    TPart() = default;
    TPart(const TPart&) = delete;
    TPart& operator=(const TPart&) = delete;
    ~TPart() { Free(); }
    /// Frees the object (while it is destroyed, Get still returns it); the next Get makes a new
    /// one.
    void Free() {
      if (!object_) return;
      destroy_(object_);
      object_ = nullptr;
    }
    /// The part's object; Make() returns a new T the first time.
    template <typename T, typename Make>
    T& Get(Make&& make) {
      if (!object_) {
        T* made = make();
        object_ = made;
        destroy_ = [](void* p) { delete static_cast<T*>(p); };
      }
      return *static_cast<T*>(object_);
    }

   private:
    void* object_ = nullptr;
    void (*destroy_)(void*) = nullptr;
  };

  /// The one platform object of the process.
  static TPlatform& Instance();
  /// Frees the parts that are left (the exit handler has freed them before).
  ~TPlatform() { TearDown(); }

  /// Frees every part, the last first. A part asked for afterwards is made afresh.
  void TearDown();
  /// Registers (once a process) the exit handler that tears the platform down; see above.
  static void TearDownAtExit();

  /// The pixel budget: plain numbers, first, so that it outlasts every holder of pixels.
  TPixelBudget PixelBudget;
  /// In dependency order, floor by floor.
  TPart FontEngine;       ///< text
  TPart ScreenDevice;     ///< graphics: the screen device and the contexts of GetDC(0)
  TPart Resources;        ///< graphics: the program's embedded resources
  TPart ClassRegistry;    ///< components: registered classes and enumerations
  TPart Backend;          ///< backend: the installed window-system backend
  TPart HintWindowClass;  ///< controls
  TPart Screen;           ///< controls
  TPart Mouse;            ///< controls
  TPart Application;      ///< controls: frees its forms and hint window first

 private:
  TPlatform() = default;

  bool tearDownAtExit_ = false;
};

/// A familiar global name (Application, Screen, Mouse) for a part reached through an accessor:
/// Application->Run() works as with a pointer.
template <typename T, T& (*Get)()>
struct TGlobalRef {
  /// The part's object, made at its first use.
  T* operator->() const { return &Get(); }
  /// The part's object, made at its first use.
  T& operator*() const { return Get(); }
  /// The part's object as a pointer (not owned).
  operator T*() const { return &Get(); }
};

}  // namespace lyth
