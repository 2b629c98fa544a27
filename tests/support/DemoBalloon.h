// The demo's hint balloon as its hint component draws it (demo/Main.lfm): the caption's settings
// and the frame around them, for tests that compare a balloon with what a window system shows.
#pragma once

#include <string>

#include "lyth/controls/LythHint.h"

namespace lyth::testing {

// Gives Caption the demo's balloon settings and Text, and Frame the caption's size.
inline void SetUpDemoBalloon(const std::string& Text, TLythHintCaption& Caption,
                             TLythHintFrame& Frame) {
  RegisterLythHint();
  Caption.SetAntiAlias(true);
  Caption.Font()->SetCharset(ANSI_CHARSET);
  Caption.Font()->SetColor(clYellow);
  Caption.Font()->SetHeight(-16);
  Caption.Font()->SetName("Impact");
  Caption.Shadow()->SetBlur(3);
  Caption.Shadow()->SetOffsetX(4);
  Caption.Shadow()->SetOffsetY(4);
  Caption.Shadow()->SetOpacity(75);
  Caption.SetText(Text);
  Frame.TextWidth = Word(Caption.GetTextWidth());
  Frame.TextHeight = Word(Caption.GetTextHeight());
}

}  // namespace lyth::testing
