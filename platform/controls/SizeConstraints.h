// The size limits of a control: minimum and maximum width and height (0: no limit).
#pragma once

#include "platform/base/Persistent.h"

namespace lyth {

class TSizeConstraints : public TPersistent {
 public:
  TSizeConstraints() = default;

  int MaxHeight() const { return maxHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MinHeight() const { return minHeight_; }
  int MinWidth() const { return minWidth_; }
  // A negative limit is 0; a maximum below its minimum is raised to the minimum.
  void SetMaxHeight(int Value);
  void SetMaxWidth(int Value);
  void SetMinHeight(int Value);
  void SetMinWidth(int Value);

  void Assign(const TPersistent* Source) override;

  // Raised after a limit changed; the control applies the limits to its size then.
  TNotifyEvent OnChange;

 private:
  void Set(int& Field, int Value);
  int maxHeight_ = 0;
  int maxWidth_ = 0;
  int minHeight_ = 0;
  int minWidth_ = 0;
};

}  // namespace lyth
