/// @file
/// The form reader: fills a form (the root component) and creates its components from a form text.
///
/// @verbatim
///   object MainForm: TMainForm
///     Left = 133
///     Caption = 'It''s a form'#13#10 +
///       'second line'
///     Font.Style = [fsBold, fsItalic]
///     Picture.Data = {
///       0A0B0C...}
///     OnCreate = FormCreate
///     object LythPanel1: TLythPanel
///       Align = alClient
///     end
///   end
/// @endverbatim
///
/// The text is UTF-8. Values: integers (-12, $FF), strings ('...' with '' for a quote, `#nn` or
/// `#$nn` character codes -- Unicode code points, 128..159 as in Windows-1252, a UTF-16 pair joined
/// -- written as UTF-8, pieces joined directly or with +), identifiers (True/False, enumeration and
/// colour names, component references, event method names), sets [a, b], hex data {...} and
/// picture references `{@file}` (a file's bytes as hex data, see FormPictures.h).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/components/Component.h"
#include "lyth/platform/components/Published.h"

namespace lyth {

/// A form text that cannot be read or applied; the message names the source, line and column.
class EFormError : public EPlatformError {
 public:
  /// The error of Reason at Pos in Source; the message is "Source:Line:Column: Reason".
  EFormError(const std::string& Source, TTextPos Pos, const std::string& Reason);
  /// The name of the form text (a file, a resource).
  const std::string& Source() const { return source_; }
  /// The line of the error, 1-based.
  int Line() const { return pos_.Line; }
  /// The column of the error, 1-based, in bytes.
  int Column() const { return pos_.Column; }
  /// What was wrong, without the place.
  const std::string& Reason() const { return reason_; }

 private:
  std::string source_;
  TTextPos pos_;
  std::string reason_;
};

/// A picture reference `{@file}` where the reader found it: only in a value's place, so never in
/// a string. Offset..End are the bytes of the whole reference.
struct TFormPictureRef {
  std::string Path;        ///< as written, without the blanks around it
  TTextPos Pos;            ///< the place of the '{'
  std::size_t Offset = 0;  ///< the byte offset of the '{' in the text
  std::size_t End = 0;     ///< the byte offset just past the '}'
};

/// Where the picture references of a form text read at run time come from.
struct TFormPictureRules {
  /// The form's own file: a relative path is taken from its folder. A path that leads outside
  /// that folder (through "..", an absolute path or a symbolic link) is refused unless
  /// OutsideFolder is set, so that a form from elsewhere cannot read the user's other files into
  /// its pictures.
  std::string FormFile;
  bool OutsideFolder = false;  ///< pictures may come from anywhere
  /// When given, receives the path of every picture named, in order, also when one fails.
  std::vector<std::string>* Named = nullptr;
};

/// The bytes of the file a reference names; raises EFormError at the reference's place.
using TFormPictureReader =
    std::function<std::shared_ptr<const std::vector<Byte>>(const TFormPictureRef&)>;

/// Reads Text into Root, an existing object of the registered class the text's outer object names
/// (a UTF-8 byte-order mark before it is skipped; objects nest at most kMaxFormDepth deep):
/// sets Root's name and properties; creates each nested object through its registered constructor
/// with Root as owner, hands it the enclosing object (SetParentComponent), names it (SetName), sets
/// Root's field of that name, and applies its property lines in order. csLoading is set on every
/// component while it is read. After the whole text: references and events are resolved, then
/// Loaded runs on Root and on every created component in creation order. The caller raises
/// OnCreate. On any error the created components are destroyed and EFormError (or the error of a
/// Loaded) is raised; Root itself stays with the caller.
/// A picture reference is an error at its place here (a text the build embeds has its pictures
/// spliced in); see TFormReadOptions::Pictures.
void ReadForm(TComponent* Root, std::string_view Text, const std::string& SourceName);

/// An event binding naming a method that the root's class does not publish (see
/// TFormReadOptions).
struct TUnboundEvent {
  TTextPos Pos;          ///< where the property's first name stands
  std::string Property;  ///< the property as written, e.g. "OnClick" or "Caption.OnChange"
  TTextPos MethodPos;    ///< where the method's name stands
  std::string Method;    ///< the method's name as written
};

/// How ReadForm treats a form text, for tools that read a form without the program's code behind
/// it (a designer's preview).
struct TFormReadOptions {
  /// When set, an event bound to a method the root's class does not publish is left unbound and
  /// noted here, in text order, instead of failing; everything else is read and refused as
  /// without options.
  std::vector<TUnboundEvent>* UnboundEvents = nullptr;
  /// When set, picture references are read by these rules, each distinct file once for the whole
  /// form (TFormPictureFiles); otherwise a reference is an error at its place.
  const TFormPictureRules* Pictures = nullptr;
  /// When set (and Pictures is not), picture references are read through it (the pictures a
  /// form resource carries beside its text): once for each reference, in text order, while the
  /// whole text is checked and before anything is made.
  const TFormPictureReader* PictureReader = nullptr;
};
/// ReadForm above, with the options of a tool: see TFormReadOptions.
void ReadForm(TComponent* Root, std::string_view Text, const std::string& SourceName,
              const TFormReadOptions& Options);

/// Reads the whole text as ReadForm does, making nothing, and hands each picture reference to
/// Pictures in text order; raises EFormError for the first fault of the text's syntax.
void ParseFormPictures(std::string_view Text, const std::string& SourceName,
                       const TFormPictureReader& Pictures);

/// The class the outer object of a form text names ("object Name: TClass"), as ReadForm reads it:
/// the name, its line and column, and its byte offset in Text. Name is empty when the text does not
/// begin that way (ReadForm then says what is wrong).
struct TFormRootClass {
  std::string Name;        ///< the class name as written, or empty
  TTextPos Pos;            ///< where the class name stands
  std::size_t Offset = 0;  ///< the byte offset of the class name in Text
};
/// Finds the outer object's class name of Text without reading the rest (see TFormRootClass).
TFormRootClass FindFormRootClass(std::string_view Text);

/// The program's form resource of that name (type "FORM") read by ReadForm; EResNotFound when
/// the program has none. A resource with a FormFile reads its picture references by that file's
/// rules (TResource::FormFile).
void ReadFormResource(TComponent* Root, const std::string& ResourceName);

}  // namespace lyth
