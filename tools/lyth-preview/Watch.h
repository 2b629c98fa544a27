// lyth-preview --watch: the form in a real window, reloaded whenever its file changes.
#pragma once

#include <ostream>
#include <string>

namespace lyth::preview {

// Opens the form of FormFile in a desktop window and reloads it whenever the file (or a picture it
// names) is written, replaced or removed. A file that cannot be shown keeps the last good form
// on the screen with the error over its foot, and the error goes to Errors. Runs until the form
// closes or ends the application; returns the exit status. Raises EPlatformError without a
// display (CreateDesktopBackend). Pictures are read by the rules of
// TFormSource::Read(FormFile, PicturesOutsideFolder).
int Watch(const std::string& FormFile, bool PicturesOutsideFolder, std::ostream& Errors);

}  // namespace lyth::preview
