/*
 * Loads a form file and prepares its text for the form reader. Read takes the raw bytes, splices
 * in the pictures, finds the root class and, for a plain TForm only, blanks the lines that bind
 * events and records them in ignored_. The order matters: the root class decides whether events
 * are left out, and both later steps work on the spliced text, so their positions refer to what
 * the form reader gets. DescribeError turns a failure into one printable message.
 */
#include "tools/lyth-preview/FormSource.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/base/Errors.h"
#include "platform/base/SameText.h"
#include "platform/components/FormPictures.h"
#include "platform/components/FormReader.h"

namespace lyth::preview {

namespace {

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsBlank(char c) {
  // A carriage return counts as blank, so lines ending in CR LF match like the others.
  return c == ' ' || c == '\t' || c == '\r';
}

// A property line `Path.OnSomething = Method` (nothing else on the line): the property path
// and the method, or false. Only such lines bind events; a value that goes on over more lines
// (a string joined with +, a set, binary data) never has this shape.
bool EventLine(std::string_view Line, std::size_t& Start, std::string& Property,
               std::string& Method) {
  // One pass from left to right: "  Caption.OnChange = Foo" gives Start 2, Property
  // "Caption.OnChange" and Method "Foo". The outputs may be partly filled when the result is
  // false, so use them only after true.
  std::size_t i = 0;
  while (i < Line.size() && IsBlank(Line[i])) ++i;
  Start = i;
  std::string last;
  for (;;) {
    // Checked for each part of the path, so "Caption." and "A..B" are refused.
    if (i >= Line.size() || !IsIdentStart(Line[i])) return false;
    const std::size_t from = i;
    while (i < Line.size() && IsIdentChar(Line[i])) ++i;
    last = std::string(Line.substr(from, i - from));
    if (i < Line.size() && Line[i] == '.') {
      ++i;
      continue;
    }
    break;
  }
  // Only the last part of the path decides, and at least one character must follow "On".
  if (last.size() < 3 || !SameText(last.substr(0, 2), "On")) return false;
  Property = std::string(Line.substr(Start, i - Start));
  while (i < Line.size() && IsBlank(Line[i])) ++i;
  if (i >= Line.size() || Line[i] != '=') return false;
  ++i;
  while (i < Line.size() && IsBlank(Line[i])) ++i;
  if (i >= Line.size() || !IsIdentStart(Line[i])) return false;
  const std::size_t from = i;
  while (i < Line.size() && IsIdentChar(Line[i])) ++i;
  Method = std::string(Line.substr(from, i - from));
  while (i < Line.size() && IsBlank(Line[i])) ++i;
  // Text left over after the method means this is no simple binding. A nil value names no method,
  // so that line stays for the reader.
  return i == Line.size() && !SameText(Method, "nil");
}

}  // namespace

TFormSource TFormSource::Read(const std::string& Path, std::vector<std::string>* Pictures) {
  std::ifstream f(Path, std::ios::binary);
  if (!f) throw EPlatformError("cannot open " + Path + ": " + std::strerror(errno));
  const std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw EPlatformError("cannot read " + Path);
  TFormSource s;
  s.path_ = Path;
  s.text_ = SpliceFormPictures(raw, Path, Pictures);
  s.FindRootClass();
  // A text without a root class keeps its event lines too, since rootClass_ is then empty.
  if (SameText(s.rootClass_, "TForm")) s.LeaveOutEvents();
  return s;
}

void TFormSource::FindRootClass() {
  TFormRootClass root = FindFormRootClass(text_);
  rootClass_ = std::move(root.Name);
  rootClassPos_ = root.Pos;
}

// Blanks each event line (keeping every other character where it was) and notes it.
void TFormSource::LeaveOutEvents() {
  int line = 1;
  for (std::size_t begin = 0; begin < text_.size(); ++line) {
    std::size_t end = text_.find('\n', begin);
    if (end == std::string::npos) end = text_.size();
    std::size_t start = 0;
    std::string property, method;
    const std::string_view l(text_.data() + begin, end - begin);
    if (EventLine(l, start, property, method)) {
      const int column = int(start) + 1 - (line == 1 && l.starts_with("\xEF\xBB\xBF") ? 3 : 0);
      ignored_.push_back({{line, column}, property, method});
      // Overwriting instead of erasing keeps the text's length, so later line and column numbers
      // still hold and the loop's offsets stay valid. In "  OnClick = Foo" the characters from
      // index 2 on become spaces.
      for (std::size_t i = begin + start; i < end; ++i)
        if (text_[i] != '\r') text_[i] = ' ';
    }
    begin = end + 1;
  }
}

std::string DescribeError(const std::exception& Error) {
  // The cast finds a form error even when the caller caught it as a base class, as main does.
  if (const auto* form = dynamic_cast<const EFormError*>(&Error)) {
    std::ostringstream s;
    s << form->Source() << ':' << form->Line() << ':' << form->Column() << ": " << form->Reason();
    return s.str();
  }
  return Error.what();
}

}  // namespace lyth::preview
