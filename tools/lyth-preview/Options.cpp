#include "tools/lyth-preview/Options.h"

#include <charconv>
#include <cstddef>

#include "platform/base/Limits.h"

namespace lyth::preview {

namespace {

constexpr int kMaxZoom = 64;
constexpr int kMaxScreenSide = 16384;

// A whole decimal number from 1 to Max, nothing else.
bool ParseCount(std::string_view Text, int Max, int& Value) {
  if (Text.empty()) return false;
  int v = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
  if (error != std::errc() || end != Text.data() + Text.size() || v < 1 || v > Max) return false;
  Value = v;
  return true;
}

}  // namespace

std::string UsageLine() {
  return "usage: lyth-preview FORM-FILE -o OUT.png [--click NAME]... [--hover NAME] [--zoom N] "
         "[--size WxH] [--allow-outside-pictures] | lyth-preview --watch FORM-FILE "
         "[--allow-outside-pictures] | lyth-preview --classes | --version";
}

bool ParseSize(const std::string& Text, int& Width, int& Height) {
  std::size_t sep = Text.find_first_of("xX");
  std::size_t sepLength = 1;
  if (const std::size_t times = Text.find("\xC3\x97"); times != std::string::npos) {
    sep = times;
    sepLength = 2;
  }
  if (sep == std::string::npos) return false;
  const std::string_view all(Text);
  int w = 0, h = 0;
  if (!ParseCount(all.substr(0, sep), kMaxScreenSide, w) ||
      !ParseCount(all.substr(sep + sepLength), kMaxScreenSide, h))
    return false;
  if (std::size_t(w) * std::size_t(h) * 3 > kMaxBitmapBytes) return false;
  Width = w;
  Height = h;
  return true;
}

TPreviewOptions ParseOptions(const std::vector<std::string>& Args) {
  TPreviewOptions o;
  bool zoomed = false;
  const auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= Args.size()) throw EUsageError(Args[i] + " needs a value");
    return Args[++i];
  };
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    if (a == "-h" || a == "--help") {
      o.Help = true;
    } else if (a == "--version") {
      o.Version = true;
    } else if (a == "--classes") {
      o.Classes = true;
    } else if (a == "-o" || a == "--output") {
      o.Output = value(i);
    } else if (a == "--click") {
      o.Clicks.push_back(value(i));
    } else if (a == "--hover") {
      if (!o.Hover.empty()) throw EUsageError("--hover is given twice");
      o.Hover = value(i);
    } else if (a == "--zoom") {
      if (!ParseCount(value(i), kMaxZoom, o.Zoom))
        throw EUsageError("--zoom needs a whole number from 1 to " + std::to_string(kMaxZoom));
      zoomed = true;
    } else if (a == "--size") {
      if (!ParseSize(value(i), o.ScreenWidth, o.ScreenHeight))
        throw EUsageError("--size needs WIDTHxHEIGHT, e.g. 800x600");
      o.ScreenSized = true;
    } else if (a == "--allow-outside-pictures") {
      o.PicturesOutsideFolder = true;
    } else if (a == "--watch") {
      o.Watch = true;
      if (i + 1 < Args.size() && !Args[i + 1].starts_with("-")) {
        if (!o.FormFile.empty()) throw EUsageError("more than one form file");
        o.FormFile = Args[++i];
      }
    } else if (a.size() > 1 && a[0] == '-') {
      throw EUsageError("unknown option " + a);
    } else {
      if (!o.FormFile.empty()) throw EUsageError("more than one form file");
      o.FormFile = a;
    }
  }
  if (o.Help || o.Version) return o;
  if (o.Classes) {
    if (Args.size() > 1)
      throw EUsageError("--classes prints the class table and takes no other option");
    return o;
  }
  if (o.FormFile.empty()) throw EUsageError("no form file");
  if (o.Watch) {
    if (!o.Output.empty() || !o.Clicks.empty() || !o.Hover.empty() || zoomed || o.ScreenSized)
      throw EUsageError("--watch shows the form in a window and takes no other option");
  } else if (o.Output.empty()) {
    throw EUsageError("no output file (-o OUT.png)");
  }
  return o;
}

}  // namespace lyth::preview
