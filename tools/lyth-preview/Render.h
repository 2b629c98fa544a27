// Rendering a form file headlessly: the window as the running program shows it, after clicks,
// with a hint balloon, on a screen of another size.
#pragma once

#include <ostream>

#include "tools/lyth-preview/FormSource.h"
#include "tools/lyth-preview/Options.h"
#include "tools/lyth-preview/Picture.h"

namespace lyth::preview {

// Reads Options.FormFile (TFormSource::Read; its notes go to Notes) and shows its form on the
// headless backend (a virtual screen of the options' size), lets it paint, clicks each control of
// Options.Clicks in turn at its centre (with a pause longer than a double click after each), and
// with Options.Hover rests the pointer on that control's centre past the hint pause. The picture is
// the whole screen when the size was given, else the screen around the window and the balloon with
// a hover, else the window's own pixels; it is zoomed and saved to Options.Output straight from
// the backend's pixels (SavePicture). Raises EFormError for the form, EPlatformError for a name
// that is no showing control of the form and for a picture that cannot be written; notes (a
// control without a hint) go to Notes.
void RenderForm(const TPreviewOptions& Options, std::ostream& Notes);

}  // namespace lyth::preview
