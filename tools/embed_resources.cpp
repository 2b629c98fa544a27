// Build-time resource compiler: writes a C++ source holding the bytes of each input file and a
// static object that registers them in the program's resource table at start-up.
//
//   lyth_embed_resources OUTPUT.cpp (TYPE NAME FILE)...
//   lyth_embed_resources --help | --version
//
// Type and name are stored as given; lookup at run time ignores case, so two resources whose
// type and name differ only in case are rejected here. Each array carries one extra zero byte
// (not counted in the size) so that text resources can also be read as C strings.
//
// A FORM resource may name picture files instead of carrying their bytes: a property value
// written {@path/to/picture.bmp} (the path relative to the form file) stays in the text as it is,
// and the file is embedded beside the text as the form syntax's binary data (its 4-byte
// little-endian length followed by its bytes) under the path as written (TResourcePicture), which
// the form reader takes in binary: the form's source stays readable, and nobody writes or reads
// the pictures as hex digits.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lyth/platform/base/Version.h"
#include "lyth/platform/components/FormPictures.h"
#include "lyth/platform/components/FormReader.h"

namespace {

struct Input {
  std::string Type, Name, File;
  std::vector<unsigned char> Bytes;
  // A FORM's pictures: the path as written, and the binary data (shared by paths naming one file).
  std::vector<std::pair<std::string, std::shared_ptr<const std::vector<lyth::Byte>>>> Pictures;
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

// A string as a C++ literal's characters.
std::string Escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || c == '?') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u > 0x7E) {
      const char octal[] = {'\\', char('0' + (u >> 6)), char('0' + ((u >> 3) & 7)),
                            char('0' + (u & 7)), 0};
      out += octal;
    } else {
      out += c;
    }
  }
  return out;
}

// Reads the picture files each {@file} of a form text names (the platform's reading of form
// pictures, every folder allowed). Returns false (after saying which form, line and file) when a
// file cannot be read or the text's syntax is wrong.
bool CollectPictures(Input& in) {
  try {
    lyth::TFormPictureRules rules;
    rules.FormFile = in.File;
    rules.OutsideFolder = true;
    lyth::TFormPictureFiles files(in.File, rules);
    lyth::ParseFormPictures(
        std::string_view(reinterpret_cast<const char*>(in.Bytes.data()), in.Bytes.size()), in.File,
        [&](const lyth::TFormPictureRef& Ref) {
          auto bytes = files.Read(Ref);
          const bool known = std::any_of(in.Pictures.begin(), in.Pictures.end(),
                                         [&](const auto& p) { return p.first == Ref.Path; });
          if (!known) in.Pictures.emplace_back(Ref.Path, bytes);
          return bytes;
        });
    return true;
  } catch (const lyth::EFormError& e) {
    std::cerr << e.Source() << ":" << e.Line() << ":" << e.Column() << ": " << e.Reason() << "\n";
    return false;
  }
}

void WriteBytes(std::ostringstream& s, const std::string& Name, const unsigned char* Bytes,
                std::size_t Size) {
  s << "alignas(8) const unsigned char " << Name << "[] = {";
  for (std::size_t k = 0; k < Size; ++k) {
    if (k % 20 == 0) s << "\n   ";
    s << ' ' << unsigned(Bytes[k]) << ',';
  }
  s << "\n    0};\n";
}

}  // namespace

constexpr const char* kUsage =
    "usage: lyth_embed_resources OUTPUT.cpp (TYPE NAME FILE)...\n"
    "  writes OUTPUT.cpp, a C++ source that registers each FILE as the program's resource NAME of\n"
    "  type TYPE (FORM, BITMAP, ICON ...); a FORM's {@picture} files are embedded beside it\n";

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "lyth_embed_resources (Lyth Pack) " LYTH_VERSION_STRING "\n";
    return 0;
  }
  if (argc < 2 || (argc - 2) % 3 != 0 || argv[1][0] == '-') {
    std::cerr << kUsage;
    return 2;
  }
  const std::string output = argv[1];
  std::vector<Input> inputs;
  std::set<std::string> seen;
  for (int i = 2; i < argc; i += 3) {
    Input in{argv[i], argv[i + 1], argv[i + 2], {}, {}};
    if (!ValidName(in.Type) || !ValidName(in.Name)) {
      std::cerr << "lyth_embed_resources: invalid resource type or name \"" << in.Type << "\" \""
                << in.Name << "\" (printable characters without quotes or backslashes)\n";
      return 1;
    }
    if (!seen.insert(Upper(in.Type) + '\n' + Upper(in.Name)).second) {
      std::cerr << "lyth_embed_resources: resource \"" << in.Name << "\" (" << in.Type
                << ") given twice (names ignore case)\n";
      return 1;
    }
    std::ifstream f(in.File, std::ios::binary);
    if (!f) {
      std::cerr << "lyth_embed_resources: cannot open \"" << in.File << "\" for resource \""
                << in.Name << "\"\n";
      return 1;
    }
    in.Bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (f.bad()) {
      std::cerr << "lyth_embed_resources: cannot read \"" << in.File << "\"\n";
      return 1;
    }
    if (Upper(in.Type) == "FORM" && !CollectPictures(in)) return 1;
    inputs.push_back(std::move(in));
  }

  std::ostringstream s;
  s << "// Generated by lyth_embed_resources at build time; do not edit.\n"
       "#include \"lyth/platform/graphics/Resources.h\"\n\n"
       "namespace {\n";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Input& in = inputs[i];
    s << "\n/* " << in.Type << " " << in.Name << ": " << CommentSafe(in.File) << ", "
      << in.Bytes.size() << " bytes */\n";
    WriteBytes(s, "kResource" + std::to_string(i), in.Bytes.data(), in.Bytes.size());
    if (in.Pictures.empty()) continue;
    // Each file once, however many paths name it.
    std::vector<std::string> arrays;
    for (std::size_t k = 0; k < in.Pictures.size(); ++k) {
      const auto& bytes = in.Pictures[k].second;
      std::size_t first = 0;
      while (in.Pictures[first].second != bytes) ++first;
      if (first < k) {
        arrays.push_back(arrays[first]);
        continue;
      }
      arrays.push_back("kResource" + std::to_string(i) + "Picture" + std::to_string(k));
      s << "/* picture " << CommentSafe(in.Pictures[k].first) << ", " << bytes->size()
        << " bytes */\n";
      WriteBytes(s, arrays.back(), bytes->data(), bytes->size());
    }
    s << "const lyth::TResourcePicture kResource" << i << "Pictures[] = {\n";
    for (std::size_t k = 0; k < in.Pictures.size(); ++k)
      s << "    {\"" << Escaped(in.Pictures[k].first) << "\", " << arrays[k] << ", "
        << in.Pictures[k].second->size() << "u},\n";
    s << "};\n";
  }
  s << "\nstruct TRegistration {\n  TRegistration() {\n";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Input& in = inputs[i];
    s << "    lyth::RegisterResource({\"" << in.Name << "\", \"" << in.Type << "\", kResource" << i
      << ", " << in.Bytes.size() << "u";
    if (!in.Pictures.empty())
      s << ", nullptr, false, kResource" << i << "Pictures, " << in.Pictures.size() << "u";
    s << "});\n";
  }
  s << "  }\n};\n\nconst TRegistration registration;\n\n}  // namespace\n";

  const std::string text = s.str();
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "lyth_embed_resources: cannot write \"" << output << "\"\n";
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
