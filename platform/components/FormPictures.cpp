/*
 * Copies a form text and writes the hex form of a picture file wherever the text names one.
 * SpliceFormPictures goes from one "{@" to the next, passes the text between them through
 * unchanged, reads the named file whole and lets AppendBinary write it as one {...} block. The
 * line count and the start of the current line are carried along, so that an error can give its
 * place.
 */
#include "platform/components/FormPictures.h"

#include <fstream>
#include <iterator>

#include "platform/components/FormReader.h"

namespace lyth {

namespace {

std::string Directory(const std::string& Path) {
  // A name without a slash gives ".", and "/Main.txt" gives an empty string, to which the caller
  // adds "/" before the file name.
  const std::size_t slash = Path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : Path.substr(0, slash);
}

std::string Trimmed(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return std::string(S);
}

// Two bytes 42 4D come out as {02000000424D}: the length first, lowest byte first, then the data,
// two digits a byte.
void AppendBinary(std::string& Out, const std::vector<char>& Bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::size_t n = Bytes.size();
  const unsigned char length[4] = {
      static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>((n >> 8) & 0xFF),
      static_cast<unsigned char>((n >> 16) & 0xFF), static_cast<unsigned char>((n >> 24) & 0xFF)};
  Out.reserve(Out.size() + 2 * (n + 4) + 2);
  Out += '{';
  for (unsigned char b : length) {
    Out += kHex[b >> 4];
    Out += kHex[b & 15];
  }
  for (char c : Bytes) {
    const auto b = static_cast<unsigned char>(c);
    Out += kHex[b >> 4];
    Out += kHex[b & 15];
  }
  Out += '}';
}

}  // namespace

std::string SpliceFormPictures(std::string_view Text, const std::string& FormFile,
                               std::vector<std::string>* Pictures) {
  std::string out;
  std::size_t pos = 0;
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t at; (at = Text.find("{@", pos)) != std::string_view::npos;) {
    // A reference cannot span lines, so counting the line ends between references misses none;
    // lineStart stays put for a second reference on the same line.
    for (std::size_t i = pos; i < at; ++i)
      if (Text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    out.append(Text, pos, at - pos);
    const TTextPos place{line, int(at - lineStart) + 1};
    const std::size_t close = Text.find('}', at);
    const std::size_t eol = Text.find('\n', at);
    if (close == std::string_view::npos || (eol != std::string_view::npos && eol < close))
      throw EFormError(FormFile, place, "picture reference {@...} is not closed with '}'");
    const std::string file = Trimmed(Text.substr(at + 2, close - at - 2));
    const std::string path =
        (!file.empty() && file[0] == '/') ? file : Directory(FormFile) + "/" + file;
    if (Pictures) Pictures->push_back(path);
    std::vector<char> bytes;
    std::ifstream f(path, std::ios::binary);
    if (f) bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (!f.is_open() || f.bad() || bytes.empty())
      throw EFormError(FormFile, place, "cannot read the picture \"" + file + "\" (" + path + ")");
    AppendBinary(out, bytes);
    pos = close + 1;
  }
  out.append(Text, pos, std::string_view::npos);
  return out;
}

}  // namespace lyth
