// Build-time resource compiler: writes a C++ source holding the bytes of each input file and a
// static object that registers them in the program's resource table at start-up.
//
//   embed_resources <output.cpp> (<TYPE> <NAME> <FILE>)...
//
// Type and name are stored as given; lookup at run time ignores case, so two resources whose
// type and name differ only in case are rejected here. Each array carries one extra zero byte
// (not counted in the size) so that text resources can also be read as C strings.
//
// A FORM resource may name picture files instead of carrying their bytes: a property value
// written {@path/to/picture.bmp} (the path relative to the form file) is replaced by the form
// syntax's binary data for it, {hex digits} of a 4-byte little-endian length followed by the
// file's bytes, so that the form's source stays readable.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Input {
  std::string Type, Name, File;
  std::vector<unsigned char> Bytes;
};

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

bool ValidName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < 0x21 || c > 0x7E || c == '"' || c == '\\') return false;
  return true;
}

// A path inside a comment: "*/" would end the comment early.
std::string CommentSafe(std::string s) {
  for (std::size_t i = 0; (i = s.find("*/", i)) != std::string::npos;) s.replace(i, 2, "*_");
  return s;
}

std::string Directory(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Replaces each {@file} of a form text by the file's bytes as form binary data. Returns false
// (after saying which form, line and file) when a file cannot be read or the brace is not closed.
bool SplicePictures(Input& in) {
  const std::string text(in.Bytes.begin(), in.Bytes.end());
  std::string out;
  std::size_t pos = 0;
  for (std::size_t at; (at = text.find("{@", pos)) != std::string::npos;) {
    out.append(text, pos, at - pos);
    const int line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
    const std::size_t close = text.find('}', at);
    const std::size_t eol = text.find('\n', at);
    if (close == std::string::npos || (eol != std::string::npos && eol < close)) {
      std::cerr << in.File << ":" << line << ": picture reference {@...} is not closed with '}'\n";
      return false;
    }
    std::string file = text.substr(at + 2, close - at - 2);
    while (!file.empty() && file.back() == ' ') file.pop_back();
    while (!file.empty() && file.front() == ' ') file.erase(0, 1);
    const std::string path = (!file.empty() && file[0] == '/') ? file : Directory(in.File) + "/" + file;
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
    if (!f.good() && !f.eof()) bytes.clear();
    if (!f.is_open() || bytes.empty()) {
      std::cerr << in.File << ":" << line << ": cannot read the picture \"" << file << "\" ("
                << path << ")\n";
      return false;
    }
    const std::size_t n = bytes.size();
    std::vector<unsigned char> data = {static_cast<unsigned char>(n & 0xFF),
                                       static_cast<unsigned char>((n >> 8) & 0xFF),
                                       static_cast<unsigned char>((n >> 16) & 0xFF),
                                       static_cast<unsigned char>((n >> 24) & 0xFF)};
    data.insert(data.end(), bytes.begin(), bytes.end());
    static const char kHex[] = "0123456789ABCDEF";
    out += '{';
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (i % 32 == 0) out += "\n      ";
      out += kHex[data[i] >> 4];
      out += kHex[data[i] & 15];
    }
    out += '}';
    pos = close + 1;
  }
  out.append(text, pos, std::string::npos);
  in.Bytes.assign(out.begin(), out.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc - 2) % 3 != 0) {
    std::cerr << "usage: embed_resources <output.cpp> (<TYPE> <NAME> <FILE>)...\n";
    return 2;
  }
  const std::string output = argv[1];
  std::vector<Input> inputs;
  std::set<std::string> seen;
  for (int i = 2; i < argc; i += 3) {
    Input in{argv[i], argv[i + 1], argv[i + 2], {}};
    if (!ValidName(in.Type) || !ValidName(in.Name)) {
      std::cerr << "embed_resources: invalid resource type or name \"" << in.Type << "\" \""
                << in.Name << "\" (printable characters without quotes or backslashes)\n";
      return 1;
    }
    if (!seen.insert(Upper(in.Type) + '\n' + Upper(in.Name)).second) {
      std::cerr << "embed_resources: resource \"" << in.Name << "\" (" << in.Type
                << ") given twice (names ignore case)\n";
      return 1;
    }
    std::ifstream f(in.File, std::ios::binary);
    if (!f) {
      std::cerr << "embed_resources: cannot open \"" << in.File << "\" for resource \"" << in.Name
                << "\"\n";
      return 1;
    }
    in.Bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (f.bad()) {
      std::cerr << "embed_resources: cannot read \"" << in.File << "\"\n";
      return 1;
    }
    if (Upper(in.Type) == "FORM" && !SplicePictures(in)) return 1;
    inputs.push_back(std::move(in));
  }

  std::ostringstream s;
  s << "// Generated by embed_resources at build time; do not edit.\n"
       "#include \"platform/graphics/Resources.h\"\n\n"
       "namespace {\n";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Input& in = inputs[i];
    s << "\n/* " << in.Type << " " << in.Name << ": " << CommentSafe(in.File) << ", "
      << in.Bytes.size() << " bytes */\n"
      << "alignas(8) const unsigned char kResource" << i << "[] = {";
    for (std::size_t k = 0; k < in.Bytes.size(); ++k) {
      if (k % 20 == 0) s << "\n   ";
      s << ' ' << unsigned(in.Bytes[k]) << ',';
    }
    s << "\n    0};\n";
  }
  s << "\nstruct TRegistration {\n  TRegistration() {\n";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Input& in = inputs[i];
    s << "    lyth::RegisterResource({\"" << in.Name << "\", \"" << in.Type << "\", kResource" << i
      << ", " << in.Bytes.size() << "u});\n";
  }
  s << "  }\n};\n\nconst TRegistration registration;\n\n}  // namespace\n";

  const std::string text = s.str();
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "embed_resources: cannot write \"" << output << "\"\n";
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
