/*
 * Turns the picture references of a form text into the form's binary data, and can write that data
 * back into the text as hex digits. Read completes a path from the form's directory and tries two
 * caches, first by path, then by file identity, before it reads a file. Both caches share one
 * buffer per file, filled in only after the read has succeeded. SpliceFormPictures drives Read
 * through the form parser's callback and rebuilds the text once parsing has ended.
 */
#include "lyth/platform/components/FormPictures.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/Quoted.h"

namespace lyth {

namespace {

// "a/b" gives "a" and "b" gives "."; "/b" needs its own case, since the substring before its slash
// is empty.
std::string Directory(const std::string& Path) {
  const std::size_t slash = Path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : Path.substr(0, slash);
}

// The path with every symbolic link and ".." resolved; false with the system's reason.
bool Resolved(const std::string& Path, std::string& Out, std::string& Reason) {
  // Given nullptr, realpath allocates the result, which must go back through free; it fails for a
  // path that does not exist.
  char* real = ::realpath(Path.c_str(), nullptr);
  if (!real) {
    Reason = std::strerror(errno);
    return false;
  }
  Out = real;
  std::free(real);
  return true;
}

void AppendBinary(std::string& Out, const std::vector<Byte>& Bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  Out += '{';
  for (const Byte b : Bytes) {
    Out += kHex[b >> 4];
    Out += kHex[b & 15];
  }
  Out += '}';
}

}  // namespace

TFormPictureFiles::TFormPictureFiles(const std::string& Source, const TFormPictureRules& Rules)
    : source_(Source), rules_(Rules) {}

// The completed path is added only where it differs from the written one, as for a relative
// reference.
void TFormPictureFiles::Fail(const TFormPictureRef& Ref, const std::string& Path,
                             const std::string& Reason) const {
  throw EFormError(source_, Ref.Pos,
                   "cannot read the picture " + Quoted(Ref.Path) +
                       (Path == Ref.Path ? std::string() : " (" + Quoted(Path) + ")") + ": " +
                       Reason);
}

std::shared_ptr<const std::vector<Byte>> TFormPictureFiles::Read(const TFormPictureRef& Ref) {
  const std::string& written = Ref.Path;
  const std::string path =
      !written.empty() && written[0] == '/' ? written : Directory(rules_.FormFile) + "/" + written;
  // Recorded before any lookup or failure, so repeated and unreadable pictures are listed too.
  if (rules_.Named) rules_.Named->push_back(path);
  // A path named again is the file it named the first time: neither looked up nor opened again.
  if (const auto known = paths_.find(path); known != paths_.end()) return known->second;
  std::string reason;
  if (!rules_.OutsideFolder) {
    if (folder_.empty() && !Resolved(Directory(rules_.FormFile), folder_, reason))
      Fail(Ref, path, "the form's folder: " + reason);
    std::string real;
    if (!Resolved(path, real, reason)) Fail(Ref, path, reason);
    // The closing slash keeps "/a/form2/x" from passing as inside "/a/form"; the root already ends
    // in one.
    const std::string inside = folder_ == "/" ? folder_ : folder_ + "/";
    if (real != folder_ && !real.starts_with(inside))
      Fail(Ref, path,
           "it lies outside the form's folder " + Quoted(folder_) +
               ", and reading pictures from elsewhere was not allowed");
  }
  TRegularFile file;
  if (!file.Open(path, reason)) Fail(Ref, path, reason);
  // Another path to a file already read, such as a link, shares its bytes and is remembered for
  // the next lookup.
  if (const auto known = files_.find(file.Identity()); known != files_.end()) {
    paths_.emplace(path, known->second.Bytes);
    return known->second.Bytes;
  }
  if (file.Size() > kMaxPictureFileBytes)
    Fail(Ref, path, FileTooLarge(file.Size(), kMaxPictureFileBytes));
  // The bytes are held against the budget before they are read.
  TPixelCharge charge;
  try {
    charge.Set(file.Size() + 4, "the picture file");
  } catch (const EPlatformError& e) {
    Fail(Ref, path, e.what());
  }
  // As binary data of the form: the file's length in 4 bytes, little-endian, then its bytes.
  auto bytes = std::make_shared<std::vector<Byte>>();
  if (!file.ReadAll(kMaxPictureFileBytes, *bytes, reason, 4)) Fail(Ref, path, reason);
  // The length comes from the bytes actually read, less the 4 reserved in front: 300 is stored as
  // 2C 01 00 00.
  const std::size_t n = bytes->size() - 4;
  if (n == 0) Fail(Ref, path, "the file is empty");
  for (int k = 0; k < 4; ++k) (*bytes)[std::size_t(k)] = Byte((n >> (8 * k)) & 0xFF);
  TFile& entry = files_[file.Identity()];
  entry.Bytes = bytes;
  // The local charge is given up before the entry takes its own, so the file is not counted twice.
  charge.Set(0, std::string());
  entry.Charge.Force(bytes->size());
  paths_.emplace(path, bytes);
  return bytes;
}

std::string SpliceFormPictures(std::string_view Text, const std::string& FormFile,
                               std::vector<std::string>* Pictures) {
  TFormPictureRules rules;
  rules.FormFile = FormFile;
  rules.OutsideFolder = true;
  rules.Named = Pictures;
  TFormPictureFiles files(FormFile, rules);
  struct TSplice {
    TFormPictureRef Ref;
    std::shared_ptr<const std::vector<Byte>> Bytes;
  };
  std::vector<TSplice> splices;
  ParseFormPictures(Text, FormFile, [&](const TFormPictureRef& Ref) {
    splices.push_back({Ref, files.Read(Ref)});
    return splices.back().Bytes;
  });
  std::string out;
  std::size_t pos = 0;
  // References arrive in text order, so one forward pass is enough. In "D = {@a}" the offset is 4
  // and the end 8: "D = " is copied, the hex data follows, and copying resumes at 8.
  for (const TSplice& s : splices) {
    out.append(Text, pos, s.Ref.Offset - pos);
    AppendBinary(out, *s.Bytes);
    pos = s.Ref.End;
  }
  out.append(Text, pos, std::string_view::npos);
  return out;
}

}  // namespace lyth
