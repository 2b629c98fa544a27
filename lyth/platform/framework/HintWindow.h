/// @file
/// The hint window: a pop-up that shows a control's hint text near the mouse cursor.
#pragma once

#include <string>

#include "lyth/platform/framework/WinControl.h"

namespace lyth {

/// The application shows every hint through one instance, made from HintWindowClass (owner: the
/// application). A derived window may override CreateParams, ActivateHint, CalcHintRect and Paint.
class THintWindow : public TCustomControl {
 public:
  /// A hidden hint window owned by AOwner.
  explicit THintWindow(TComponent* AOwner);

  /// Shows AHint with the window at Rect (screen pixels, right and bottom excluded): the default
  /// moves the rectangle onto the screen and shows itself there, topmost, without activation.
  virtual void ActivateHint(const TRect& Rect, const std::string& AHint);
  /// The size the default window needs for AHint, at (0, 0).
  virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint);
  /// Hides the window.
  void ReleaseHandle();

  /// A plain box in Color with a 1-pixel frame when the style has WS_BORDER, and the text.
  void Paint() override;

 protected:
  /// A tool pop-up with WS_BORDER, topmost, whose class saves the pixels beneath it.
  void CreateParams(TCreateParams& Params) override;
};

/// A hint window class: makes a new hint window owned by AOwner.
using THintWindowClass = THintWindow* (*)(TComponent* AOwner);

/// A hint window class making a T (derived from THintWindow) owned by AOwner.
template <typename T>
THintWindow* CreateHintWindowOf(TComponent* AOwner) {
  static_assert(std::is_base_of_v<THintWindow, T>);
  return new T(AOwner);  // owned by AOwner from its base constructor on
}

/// The class the application makes its hint window from: THintWindow until changed, e.g.
/// @code
///   HintWindowClass = &CreateHintWindowOf<TMyHintWindow>;
/// @endcode
/// The change takes effect when the application's ShowHint is next switched on.
/// The class is a part of the platform object (lyth/platform/base/Platform.h).
THintWindowClass& HintWindowClassInstance();
/// The global HintWindowClass: assign a class to it, or call it to make a window.
struct THintWindowClassRef {
  /// Sets the hint window class.
  const THintWindowClassRef& operator=(THintWindowClass Value) const {
    HintWindowClassInstance() = Value;
    return *this;
  }
  /// The hint window class in use.
  operator THintWindowClass() const { return HintWindowClassInstance(); }
  /// Makes a hint window of the class in use, owned by AOwner.
  THintWindow* operator()(TComponent* AOwner) const { return HintWindowClassInstance()(AOwner); }
};
/// The hint window class (see HintWindowClassInstance).
inline constexpr THintWindowClassRef HintWindowClass{};

}  // namespace lyth
