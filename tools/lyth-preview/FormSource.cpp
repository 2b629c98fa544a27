#include "tools/lyth-preview/FormSource.h"

#include <memory>
#include <sstream>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/Quoted.h"
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/RegularFile.h"
#include "tools/lyth-preview/FormClasses.h"

namespace lyth::preview {

namespace {

// The byte offset of a place in Text (columns count bytes, after a byte-order mark on line 1).
std::size_t OffsetOf(const std::string& Text, TTextPos Pos) {
  std::size_t offset = Text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (int line = 1; line < Pos.Line; ++line) offset = Text.find('\n', offset) + 1;
  return offset + std::size_t(Pos.Column - 1);
}

}  // namespace

TFormSource TFormSource::Read(const std::string& Path, bool PicturesOutsideFolder,
                              std::vector<std::string>* Pictures) {
  TRegularFile file;
  std::vector<Byte> bytes;
  std::string reason;
  if (!file.Open(Path, reason) || !file.ReadAll(kMaxFormFileBytes, bytes, reason))
    throw EPlatformError("cannot read the form file " + Quoted(Path) + ": " + reason);
  TFormSource s;
  s.path_ = Path;
  s.outside_ = PicturesOutsideFolder;
  s.text_.assign(bytes.begin(), bytes.end());
  s.FindRootClass();
  if (SameText(s.rootClass_, "TForm")) s.LeaveOutEvents(Pictures);
  return s;
}

void TFormSource::FindRootClass() {
  RegisterPreviewClasses();
  TFormRootClass root = FindFormRootClass(text_);
  rootClass_ = std::move(root.Name);
  rootClassPos_ = root.Pos;
  if (rootClass_.empty() || FindClass(rootClass_)) return;
  // The program's own form class: shown as a TForm, its name replaced in place (padded, so that
  // the rest of the line keeps its columns).
  unknownRootClass_ = rootClass_;
  std::string plain = "TForm";
  if (plain.size() < rootClass_.size()) plain.resize(rootClass_.size(), ' ');
  text_.replace(root.Offset, rootClass_.size(), plain);
  rootClass_ = "TForm";
}

// Reads the text into a scratch TForm, as the program reads it, with the events bound to
// methods noted instead of refused; then blanks each such binding (keeping every line break,
// so that every other place stays where it was).
void TFormSource::LeaveOutEvents(std::vector<std::string>* Pictures) {
  std::vector<TUnboundEvent> unbound;
  {
    TComponent* made = FindClass("TForm")->CreateComponent(*Application);
    const std::unique_ptr<TComponent> scratch = Application->RemoveComponent(made);
    const TFormPictureRules rules = PictureRules(Pictures);
    TFormReadOptions options{&unbound};
    options.Pictures = &rules;
    ReadForm(scratch.get(), text_, path_, options);
  }
  for (const TUnboundEvent& e : unbound) {
    ignored_.push_back({e.Pos, e.Property, e.Method});
    const std::size_t end = OffsetOf(text_, e.MethodPos) + e.Method.size();
    for (std::size_t i = OffsetOf(text_, e.Pos); i < end; ++i)
      if (text_[i] != '\n' && text_[i] != '\r') text_[i] = ' ';
  }
}

std::vector<std::string> TFormSource::Notes() const {
  const auto at = [this](TTextPos Pos) {
    return path_ + ':' + std::to_string(Pos.Line) + ':' + std::to_string(Pos.Column) + ": ";
  };
  std::vector<std::string> notes;
  if (!unknownRootClass_.empty())
    notes.push_back(at(rootClassPos_) + unknownRootClass_ +
                    " is a class lyth-preview does not know: shown as a plain TForm");
  for (const TIgnoredEvent& e : ignored_)
    notes.push_back(at(e.Pos) + e.Property + " = " + e.Method +
                    " ignored: a plain TForm has no event methods");
  return notes;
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
