// A form file as lyth-preview reads it: the text, the class its outer object names, for a plain
// TForm the event bindings it cannot bind left out, and the rules its picture references are read
// by.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"

namespace lyth::preview {

// An event binding of a plain TForm's text to a method, left out because a TForm has none.
struct TIgnoredEvent {
  TTextPos Pos;          // of the property name
  std::string Property;  // e.g. "OnClick" or "Caption.OnChange"
  std::string Method;
};

class TFormSource {
 public:
  // Reads the file (a regular file of at most kMaxFormFileBytes, opened without waiting; else
  // EPlatformError with the path and the reason). A form of a class lyth-preview does not know
  // (the program's own, say TToolForm) is shown as a plain TForm. For a plain TForm the text is
  // read once into a scratch form, as the program would read it, and every event bound to a
  // method is left out (a TForm has none). The pictures it names ({@path}, relative to the file)
  // are read with the form, from the form's folder only unless PicturesOutsideFolder. Raises
  // EFormError (the file, line and column) for a picture that cannot be read or a text the
  // program would refuse. Pictures, when given, receives every picture file named, also when
  // the reading fails.
  static TFormSource Read(const std::string& Path, bool PicturesOutsideFolder = false,
                          std::vector<std::string>* Pictures = nullptr);

  const std::string& Path() const { return path_; }
  // The text for the form reader: every line where it was in the file.
  const std::string& Text() const { return text_; }
  // The class of the form shown ("object Name: TClass", TForm for a class lyth-preview does not
  // know), and where it is written; empty when the text does not start that way (the form
  // reader then says what is wrong).
  const std::string& RootClass() const { return rootClass_; }
  TTextPos RootClassPos() const { return rootClassPos_; }
  // The class the file names when it is shown as a TForm instead; empty otherwise.
  const std::string& UnknownRootClass() const { return unknownRootClass_; }
  const std::vector<TIgnoredEvent>& IgnoredEvents() const { return ignored_; }
  // One line for each of the above, "file:line:column: what", for standard error.
  std::vector<std::string> Notes() const;
  // The rules for ReadForm; Named, when given, receives every picture file the form names.
  TFormPictureRules PictureRules(std::vector<std::string>* Named = nullptr) const {
    return {path_, outside_, Named};
  }
  bool PicturesOutsideFolder() const { return outside_; }

 private:
  void FindRootClass();
  void LeaveOutEvents(std::vector<std::string>* Pictures);

  std::string path_;
  std::string text_;
  std::string rootClass_;
  TTextPos rootClassPos_;
  std::string unknownRootClass_;
  std::vector<TIgnoredEvent> ignored_;
  bool outside_ = false;
};

// "file:line:column: reason" for a form error, the message for any other error.
std::string DescribeError(const std::exception& Error);

}  // namespace lyth::preview
