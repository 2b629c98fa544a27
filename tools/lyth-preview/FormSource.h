// A form file as lyth-preview reads it: the text with its pictures spliced in, the class its
// outer object names, and, for a plain TForm, the event bindings left out.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/components/Published.h"

namespace lyth::preview {

// An event binding of a plain TForm's text, left out because a TForm has no methods.
struct TIgnoredEvent {
  TTextPos Pos;          // of the property name
  std::string Property;  // e.g. "OnClick" or "Caption.OnChange"
  std::string Method;
};

class TFormSource {
 public:
  // Reads the file and splices the pictures it names ({@path}, relative to the file). Raises
  // EFormError (the file, line and column) for a picture that cannot be read and EPlatformError
  // for a file that cannot be read. Pictures, when given, receives every picture file named,
  // also when the reading fails.
  static TFormSource Read(const std::string& Path, std::vector<std::string>* Pictures = nullptr);

  const std::string& Path() const { return path_; }
  // The text for the form reader: every line where it was in the file.
  const std::string& Text() const { return text_; }
  // The class of the outer object ("object Name: TClass"), and where it is written; empty when
  // the text does not start that way (the form reader then says what is wrong).
  const std::string& RootClass() const { return rootClass_; }
  TTextPos RootClassPos() const { return rootClassPos_; }
  const std::vector<TIgnoredEvent>& IgnoredEvents() const { return ignored_; }

 private:
  void FindRootClass();
  void LeaveOutEvents();

  std::string path_;
  std::string text_;
  std::string rootClass_;
  TTextPos rootClassPos_;
  std::vector<TIgnoredEvent> ignored_;
};

// "file:line:column: reason" for a form error, the message for any other error.
std::string DescribeError(const std::exception& Error);

}  // namespace lyth::preview
