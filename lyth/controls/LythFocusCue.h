/// @file
/// Unit LythFocusCue: how a Lyth control shows that it has the keyboard focus, and the keys that
/// click a focused control.
///
/// The cue is drawn as everything else is: a grey coverage map blended in one colour over what
/// the control has just drawn. It is a band two pixels wide along the control's edges with
/// rounded corners, kLythFocusCueColor at kLythFocusCueOuter percent on the outer row and
/// kLythFocusCueInner percent on the inner one; the corner pixels of the outer row are left out
/// and those of the inner row take the outer row's coverage. A control shows it while
/// ShowsFocusCue() holds: after a key has gone down in its form, never after a mouse press.
#pragma once

#include "lyth/platform/base/Types.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

/// The cue's colour: a deep blue that stands out over light and dark textures alike.
constexpr TColor kLythFocusCueColor = 0x00A05000;
/// The cue's opacity on its outer row, in percent.
constexpr Byte kLythFocusCueOuter = 45;
/// The cue's opacity on its inner row, in percent.
constexpr Byte kLythFocusCueInner = 75;

/// Blends the focus cue over the Width x Height area at (0, 0) of Canvas; nothing for an area
/// less than 3 pixels either way or without a canvas.
void DrawLythFocusCue(TCanvas* Canvas, int Width, int Height);

/// The keys of a focused control that acts on a click, while it is enabled and showing: Space
/// clicks it (and Enter too, with EnterClicks); the key is then swallowed (set to 0). Returns true
/// when it clicked.
bool LythKeyClick(TControl& Control, Word& Key, TShiftState Shift, bool EnterClicks);

}  // namespace lyth
