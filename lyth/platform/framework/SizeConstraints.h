/// @file
/// The size limits of a control: minimum and maximum width and height (0: no limit).
#pragma once

#include "lyth/platform/base/Persistent.h"

namespace lyth {

/// A control's size limits (Constraints): every size change is held within them.
class TSizeConstraints : public TPersistent {
 public:
  TSizeConstraints() = default;

  /// The largest height in pixels, 0: none.
  int MaxHeight() const { return maxHeight_; }
  /// The largest width in pixels, 0: none.
  int MaxWidth() const { return maxWidth_; }
  /// The smallest height in pixels, 0: none.
  int MinHeight() const { return minHeight_; }
  /// The smallest width in pixels, 0: none.
  int MinWidth() const { return minWidth_; }
  /// A negative limit is 0; a maximum below its minimum is raised to the minimum.
  void SetMaxHeight(int Value);
  /// Sets MaxWidth (see SetMaxHeight).
  void SetMaxWidth(int Value);
  /// Sets MinHeight (see SetMaxHeight).
  void SetMinHeight(int Value);
  /// Sets MinWidth (see SetMaxHeight).
  void SetMinWidth(int Value);

  /// Copies the four limits of another TSizeConstraints and raises OnChange; anything else (or
  /// nullptr) raises EPlatformError.
  void Assign(const TPersistent* Source) override;

  /// Raised after a limit changed; the control applies the limits to its size then.
  TNotifyEvent OnChange;

 private:
  void Set(int& Field, int Value);
  int maxHeight_ = 0;
  int maxWidth_ = 0;
  int minHeight_ = 0;
  int minWidth_ = 0;
};

}  // namespace lyth
