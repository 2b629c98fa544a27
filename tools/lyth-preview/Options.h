// The command line of lyth-preview.
//
//   lyth-preview FORM-FILE -o OUT.png [--click NAME]... [--hover NAME] [--zoom N] [--size WxH]
//   lyth-preview --watch FORM-FILE
//   lyth-preview --classes | --version | --help
//   either with --allow-outside-pictures: pictures may come from outside the form's folder
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace lyth::preview {

struct TPreviewOptions {
  std::string FormFile;
  bool Watch = false;
  bool Help = false;
  bool Version = false;
  // The table of the registered classes (markdown) on standard output.
  bool Classes = false;
  bool PicturesOutsideFolder = false;  // --allow-outside-pictures
  // Rendering to a PNG.
  std::string Output;
  std::vector<std::string> Clicks;  // in order
  std::string Hover;                // empty: no hint balloon
  int Zoom = 1;
  // The virtual screen. With an explicit --size the picture is the whole screen; otherwise it is
  // the form's window (and the balloon with --hover).
  bool ScreenSized = false;
  int ScreenWidth = 1024;
  int ScreenHeight = 768;
};

// A command line that cannot be used; the message says why in a few words.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one-line synopsis, "usage: lyth-preview ...".
std::string UsageLine();

// Reads the arguments after the program name. Raises EUsageError for an unknown option, a
// missing or bad value, a missing form file name or output, and options that do not go together
// (--watch with the rendering options, --classes with anything else). Whether the form file exists
// is not checked here.
TPreviewOptions ParseOptions(const std::vector<std::string>& Args);

// "WxH" or "W×H" (the multiplication sign in UTF-8), both whole numbers of at least 1; false
// otherwise. A screen past the limits (16384 pixels a side, kMaxBitmapBytes of 24-bit pixels) is
// refused with EUsageError saying so.
bool ParseSize(const std::string& Text, int& Width, int& Height);

}  // namespace lyth::preview
