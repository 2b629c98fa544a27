/// @file
/// Form texts that name picture files instead of carrying their bytes.
///
/// @verbatim
///   Texture.Data = {@pictures/Texture.bmp}
/// @endverbatim
///
/// stands for the form syntax's binary data of that file: {hex digits} of a 4-byte little-endian
/// length followed by the file's bytes. A reference is a value: only where a property's value
/// stands (a string may hold "{@" as any other characters). The build embeds the pictures beside a
/// form resource, in binary under the paths as written (tools/embed_resources, TResourcePicture);
/// a program that reads a form file at run time hands ReadForm the rules for its pictures
/// (TFormPictureRules, FormReader.h) instead. SpliceFormPictures makes a text of its own from
/// one that names pictures, with their bytes written in as hex digits.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lyth/platform/base/PixelBudget.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/graphics/RegularFile.h"

namespace lyth {

/// The picture files of one form text, each read once. A reference names a regular file (a
/// directory, device, FIFO or socket is refused by what the system says it is, before any read
/// and without waiting) of at most kMaxPictureFileBytes, within the form's folder unless the
/// rules allow more; any other reference raises EFormError at its place with the path and the
/// system's reason. The bytes read are held against the pixel budget (TPixelBudget) while the
/// form is read: a picture they would not fit in is refused before it is read.
class TFormPictureFiles {
 public:
  /// Files for the form text named Source (the errors' source), read by Rules.
  TFormPictureFiles(const std::string& Source, const TFormPictureRules& Rules);

  /// The file Ref names as the form's binary data: its length in 4 bytes, little-endian, then
  /// its bytes; the same object for every reference to the same file. A path read once is not
  /// looked up again: what the form sees under it is what was read first.
  std::shared_ptr<const std::vector<Byte>> Read(const TFormPictureRef& Ref);

 private:
  [[noreturn]] void Fail(const TFormPictureRef& Ref, const std::string& Path,
                         const std::string& Reason) const;

  std::string source_;
  TFormPictureRules rules_;
  std::string folder_;  // the form's folder as the system resolves it; empty until needed
  struct TFile {
    std::shared_ptr<const std::vector<Byte>> Bytes;
    TPixelCharge Charge;  // the bytes held while the form is read
  };
  std::map<TFileIdentity, TFile> files_;
  /// The paths read so far (as completed from the form's folder), each to its file's bytes.
  std::unordered_map<std::string, std::shared_ptr<const std::vector<Byte>>> paths_;
};

/// Text with each `{@file}` replaced by the file's binary data, written on the reference's own
/// line so that every line of the text keeps its number: the build's splicing, by the rules of
/// TFormPictureFiles with the folder rule lifted (a form the build embeds names what it likes).
/// A relative path is taken from the directory of FormFile. Raises EFormError (FormFile, the
/// place of the '{') for a reference that cannot be read, and for the first fault of the text's
/// syntax. Pictures, when given, receives the path of every picture named, in order, up to and
/// including one that cannot be read.
std::string SpliceFormPictures(std::string_view Text, const std::string& FormFile,
                               std::vector<std::string>* Pictures = nullptr);

}  // namespace lyth
