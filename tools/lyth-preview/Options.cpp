/*
 * Reads the arguments in one pass from left to right, filling TPreviewOptions as it goes, and
 * judges which options go together only after the last one, so their order on the command line
 * does not matter. Options with a value move the loop's index past it. What cannot be used leaves
 * as EUsageError, so a caller that gets a result back has a consistent set of options.
 */
#include "tools/lyth-preview/Options.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "lyth/platform/base/Limits.h"

namespace lyth::preview {

namespace {

constexpr int kMaxZoom = 64;
constexpr int kMaxScreenSide = 16384;

// A whole decimal number from 1 to Max, nothing else.
bool ParseCount(std::string_view Text, int Max, int& Value) {
  // Value is written only on success. from_chars takes no leading space or plus sign and reports
  // overflow; comparing its end pointer refuses "2x".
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
  // The UTF-8 sign takes two bytes, hence sepLength. It wins over a letter x, which then lands in
  // one of the halves and fails the digit check.
  if (const std::size_t times = Text.find("\xC3\x97"); times != std::string::npos) {
    sep = times;
    sepLength = 2;
  }
  if (sep == std::string::npos) return false;
  const std::string_view all(Text);
  const std::string_view wide = all.substr(0, sep), high = all.substr(sep + sepLength);
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == s.npos;
  };
  if (!digits(wide) || !digits(high)) return false;
  // Held at 2^31 while read, so that any number of digits is said to be past the limit.
  const auto value = [](std::string_view s) {
    std::uint64_t v = 0;
    for (const char c : s) v = std::min<std::uint64_t>(v * 10 + std::uint64_t(c - '0'), 1u << 31);
    return v;
  };
  const std::uint64_t w = value(wide), h = value(high);
  if (w == 0 || h == 0) return false;
  // The sides are compared first. 16384x16384 passes both side checks and is left to the byte
  // count.
  if (w > kMaxScreenSide || h > kMaxScreenSide || w * h * 3 > kMaxBitmapBytes)
    throw EUsageError("--size " + Text.substr(0, 40) + " is past the largest screen: at most " +
                      std::to_string(kMaxScreenSide) + " pixels a side and " +
                      std::to_string(kMaxBitmapBytes >> 20) + " MiB of 24-bit pixels (9458x9458)");
  Width = int(w);
  Height = int(h);
  return true;
}

TPreviewOptions ParseOptions(const std::vector<std::string>& Args) {
  TPreviewOptions o;
  bool zoomed = false;
  // Advances the loop's own index, so the value is not read again as an option. It is taken even
  // when it starts with a dash: "-o --zoom" names a file.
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
      // Remembered separately, because "--zoom 1" leaves Zoom at its default and --watch must
      // still refuse it.
      zoomed = true;
    } else if (a == "--size") {
      if (!ParseSize(value(i), o.ScreenWidth, o.ScreenHeight))
        throw EUsageError("--size needs WIDTHxHEIGHT, e.g. 800x600");
      o.ScreenSized = true;
    } else if (a == "--allow-outside-pictures") {
      o.PicturesOutsideFolder = true;
    } else if (a == "--watch") {
      o.Watch = true;
      // The form file may follow directly or stand elsewhere as a plain argument, as in "--watch
      // --allow-outside-pictures FORM-FILE".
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
  // Ahead of the checks below, so neither needs a form file; an unknown option has already raised
  // in the loop.
  if (o.Help || o.Version) return o;
  if (o.Classes) {
    if (Args.size() > 1)
      throw EUsageError("--classes prints the class table and takes no other option");
    return o;
  }
  if (o.FormFile.empty()) throw EUsageError("no form file");
  if (o.Watch) {
    // PicturesOutsideFolder is left out of this test because it applies to watching too.
    if (!o.Output.empty() || !o.Clicks.empty() || !o.Hover.empty() || zoomed || o.ScreenSized)
      throw EUsageError("--watch shows the form in a window and takes no other option");
  } else if (o.Output.empty()) {
    throw EUsageError("no output file (-o OUT.png)");
  }
  return o;
}

}  // namespace lyth::preview
