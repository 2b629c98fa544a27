// The face matcher's answers kept between runs, with the fingerprint that decides whether they
// still hold.
#include "lyth/platform/text/MatchCache.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace lyth::text {

namespace {

// Everything fontconfig reads from the environment that can change an answer, and what the
// paths of its configuration are resolved with.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE",
                                        "FONTCONFIG_PATH",
                                        "FONTCONFIG_SYSROOT",
                                        "HOME",
                                        "XDG_CONFIG_HOME",
                                        "XDG_DATA_HOME",
                                        "XDG_CACHE_HOME",
                                        "FC_LANG",
                                        "LC_ALL",
                                        "LC_CTYPE",
                                        "LANG",
                                        "LANGUAGE",
                                        "XDG_CURRENT_DESKTOP"};

// Serialise writes this line first and Parse compares all of it, number and newline included. The
// number therefore has to change whenever the layout of the text does, so that a file in another
// layout is refused and not misread.
constexpr const char* kMagic = "lyth font matches 4\n";

// Unset and empty both come back as an empty string. KeyOf has to tell the two apart, so it calls
// getenv itself.
std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

// The name fontconfig's rules know the program by: the file name of the running executable.
std::string ProgramName() {
  char buf[PATH_MAX + 1];
  // readlink does not end the name with a NUL, so the string below is built from the returned
  // length.
  const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "program";
  const std::string exe(buf, std::size_t(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

// "fonts.conf" gives ".", "/fonts.conf" gives "/" and "/etc/fonts/fonts.conf" gives "/etc/fonts".
std::string Dirname(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Path.substr(0, slash);
}

// Reads the whole file or fails. A file of exactly Limit bytes still passes. After a failed read
// Out may hold the part read so far, so callers must look at the result first.
bool ReadSmallFile(const std::string& Path, std::size_t Limit, std::string& Out) {
  const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Out.clear();
  char buf[16384];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The size is checked before the append, so Out never grows past Limit, even if the file grows
    // while it is being read.
    if (n < 0 || Out.size() + std::size_t(std::max<ssize_t>(n, 0)) > Limit) {
      ok = false;
      break;
    }
    if (n == 0) break;
    Out.append(buf, std::size_t(n));
  }
  close(fd);
  return ok;
}

// The paths a configuration file names in <include>, <dir> and <cachedir> elements, resolved
// every way fontconfig may resolve them: an absent one that appears later changes the answers.
void NamedPaths(const std::string& File, std::vector<std::string>& Out) {
  std::string text;
  // A file that cannot be read, or is over the limit, names no paths here. FingerprintOf has
  // already put the file itself on its list, so its state is still recorded.
  if (!ReadSmallFile(File, TMatchCache::kMaxFileBytes, text)) return;
  const std::string home = Env("HOME");
  const std::string sysroot = Env("FONTCONFIG_SYSROOT");
  // An XDG variable that is set but empty counts as unset and gives the default below the home
  // folder.
  const auto xdg = [&](const char* Name, const char* Default) {
    const std::string v = Env(Name);
    return !v.empty() ? v : home + Default;
  };
  const struct {
    const char* Tag;
    std::string XdgBase;
  } elements[] = {{"<include", xdg("XDG_CONFIG_HOME", "/.config")},
                  {"<dir", xdg("XDG_DATA_HOME", "/.local/share")},
                  {"<cachedir", xdg("XDG_CACHE_HOME", "/.cache")}};
  for (const auto& element : elements) {
    const std::size_t tagLength = std::strlen(element.Tag);
    // This is a plain text search and not an XML parse, so an element inside an XML comment is
    // found too and adds its path to the fingerprint.
    for (std::size_t at = text.find(element.Tag); at != std::string::npos;
         at = text.find(element.Tag, at + 1)) {
      // The character after the tag must end its name; otherwise "<dir" would also match a longer
      // element name that starts the same way.
      const char next = at + tagLength < text.size() ? text[at + tagLength] : '\0';
      if (next != '>' && next != ' ' && next != '\t' && next != '\n' && next != '\r') continue;
      const std::size_t close = text.find('>', at);
      if (close == std::string::npos) break;
      // Only the text of the opening tag is searched for the prefix, so a later element's
      // attribute is not taken for this one's.
      const std::string attributes = text.substr(at, close - at);
      const bool fromXdg = attributes.find("prefix=\"xdg\"") != std::string::npos ||
                           attributes.find("prefix='xdg'") != std::string::npos;
      const std::size_t end = text.find('<', close);
      if (end == std::string::npos) break;
      std::string value = text.substr(close + 1, end - close - 1);
      const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
      while (!value.empty() && blank(value.back())) value.pop_back();
      std::size_t first = 0;
      while (first < value.size() && blank(value[first])) ++first;
      value.erase(0, first);
      if (value.empty()) continue;
      std::vector<std::string> candidates;
      if (fromXdg) {
        candidates.push_back(element.XdgBase + "/" + value);
      } else if (value[0] == '~') {
        // Only the "~" is replaced: with HOME=/home/u, "~/.fonts" becomes "/home/u/.fonts".
        candidates.push_back(home + value.substr(1));
      } else if (value[0] == '/') {
        candidates.push_back(value);
      } else {
        // A relative path has several possible bases, and each is listed: the folder of the naming
        // file, every folder in FONTCONFIG_PATH and /etc/fonts. "conf.d" named in
        // /etc/fonts/fonts.conf gives /etc/fonts/conf.d twice; FingerprintOf drops the repeat.
        candidates.push_back(Dirname(File) + "/" + value);
        const std::string path = Env("FONTCONFIG_PATH");
        // Splits at colons and skips empty parts: "/a::/b" gives "/a" and "/b". After the last
        // part, from is one past the size, which ends the loop.
        for (std::size_t from = 0; from <= path.size();) {
          std::size_t colon = path.find(':', from);
          if (colon == std::string::npos) colon = path.size();
          if (colon > from) candidates.push_back(path.substr(from, colon - from) + "/" + value);
          from = colon + 1;
        }
        candidates.push_back("/etc/fonts/" + value);
      }
      for (const std::string& c : candidates) {
        // With a sysroot set, the path is listed both as it stands and below the sysroot, so a
        // change at either place is noticed.
        Out.push_back(c);
        if (!sysroot.empty()) Out.push_back(sysroot + c);
      }
    }
  }
}

// --- the file's text: length-prefixed strings and decimal numbers, a checksum at the end ------

void PutString(std::string& Out, const std::string& S) {
  // "abc" is written as "3:abc". Because the length comes first, nothing needs escaping, and a
  // string may hold spaces and newlines, as the fingerprint's key does.
  Out += std::to_string(S.size());
  Out += ':';
  Out += S;
}

// TReader::State reads the nine numbers back in this same order, so the two must be changed
// together. The unsigned fields go through a signed 64-bit number and are cast back on reading.
void PutState(std::string& Out, const TPathState& P) {
  PutString(Out, P.Path);
  for (const std::int64_t v :
       {std::int64_t(P.State), std::int64_t(P.Device), std::int64_t(P.Inode), std::int64_t(P.Size),
        std::int64_t(P.Mode), P.ModifiedSec, P.ModifiedNsec, P.ChangedSec, P.ChangedNsec}) {
    Out += ' ';
    Out += std::to_string(v);
  }
  Out += '\n';
}

// Reads the body from front to back, with at_ as the only position and never beyond the end of the
// text. It keeps a view, so the text must outlive the reader. Except in Literal, a failed read may
// leave at_ part of the way through a value, so Parse gives up at the first one.
class TReader {
 public:
  explicit TReader(std::string_view Text) : text_(Text) {}
  bool Literal(const char* S) {
    const std::size_t n = std::strlen(S);
    // A mismatch, or too little text left, leaves at_ where it was. Parse relies on that when it
    // tries for a space after a glyph's advance to learn whether pixels follow.
    if (text_.compare(at_, n, S) != 0) return false;
    at_ += n;
    return true;
  }
  bool Number(std::int64_t& Out) {
    const std::size_t start = at_;
    bool negative = false;
    if (at_ < text_.size() && text_[at_] == '-') {
      negative = true;
      ++at_;
    }
    std::uint64_t v = 0;
    const std::size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Nineteen digits fit in v, as 10^19 is below 2^64; a twentieth is refused before the
      // multiplication could overflow.
      if (at_ - digits >= 19) return false;
      v = v * 10 + std::uint64_t(text_[at_] - '0');
      ++at_;
    }
    if (at_ == digits || at_ - start > 20) return false;
    Out = negative ? -std::int64_t(v) : std::int64_t(v);
    return true;
  }
  bool Int(int& Out) {
    std::int64_t v = 0;
    if (!Number(v) || v < INT_MIN || v > INT_MAX) return false;
    Out = int(v);
    return true;
  }
  // Checks a count against its cap before the caller loops or allocates by it.
  bool Count(std::size_t& Out, std::size_t Max) {
    std::int64_t v = 0;
    if (!Number(v) || v < 0 || std::uint64_t(v) > Max) return false;
    Out = std::size_t(v);
    return true;
  }
  bool String(std::string& Out) {
    std::size_t n = 0;
    // The length is first held to the whole text and then, once the colon is passed, to what is
    // left of it, so the substring cannot run past the end.
    if (!Count(n, text_.size()) || !Literal(":") || text_.size() - at_ < n) return false;
    Out = text_.substr(at_, n);
    at_ += n;
    return true;
  }
  bool State(TPathState& P) {
    std::int64_t v[9];
    if (!String(P.Path)) return false;
    for (std::int64_t& x : v)
      if (!Literal(" ") || !Number(x)) return false;
    P.State = int(v[0]);
    P.Device = std::uint64_t(v[1]);
    P.Inode = std::uint64_t(v[2]);
    P.Size = std::uint64_t(v[3]);
    P.Mode = std::uint64_t(v[4]);
    P.ModifiedSec = v[5];
    P.ModifiedNsec = v[6];
    P.ChangedSec = v[7];
    P.ChangedNsec = v[8];
    return Literal("\n");
  }
  // Rows x RowBytes bytes as hex digits, unpacked to one byte a pixel (Width a row); the bits past
  // Width in a row's last byte must be 0.
  bool Bits(std::size_t Width, std::size_t Rows, std::size_t RowBytes,
            std::vector<std::uint8_t>& Out) {
    const std::size_t digits = Rows * RowBytes * 2;
    // Checking the full length once here is what lets the loop below index text_ without a test
    // for each digit. A glyph 10 wide and 2 high has 2 bytes a row and so needs 8 digits.
    if (text_.size() - at_ < digits) return false;
    Out.assign(Width * Rows, 0);
    // Only lower-case hex digits are taken, which is what Serialise writes; any other character
    // gives -1.
    const auto nibble = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    // A byte's eight pixels, the first the highest bit.
    static const auto kSpread = [] {
      // Built once, on first use, so that a whole byte is copied at a time: 0xA0 spreads to
      // 1,0,1,0,0,0,0,0.
      std::array<std::array<std::uint8_t, 8>, 256> t{};
      for (unsigned v = 0; v < 256; ++v)
        for (unsigned bit = 0; bit < 8; ++bit) t[v][bit] = (v >> (7 - bit)) & 1;
      return t;
    }();
    for (std::size_t y = 0; y < Rows; ++y) {
      std::uint8_t* row = Out.data() + y * Width;
      for (std::size_t b = 0; b < RowBytes; ++b) {
        const int hi = nibble(text_[at_]), lo = nibble(text_[at_ + 1]);
        if (hi < 0 || lo < 0) return false;
        at_ += 2;
        const unsigned byte = unsigned(hi << 4 | lo);
        // The last byte of a row may be only partly used. At width 10 the second byte has x = 8
        // and n = 2, and the mask 0xFF >> 2 = 0x3F covers the six bits that must be 0. Width - x
        // cannot wrap, because RowBytes is Width / 8 rounded up.
        const std::size_t x = b * 8, n = std::min<std::size_t>(8, Width - x);
        // Bits past the row's end must be 0.
        if (n < 8 && (byte & (0xFFu >> n))) return false;
        std::memcpy(row + x, kSpread[byte].data(), n);
      }
    }
    return true;
  }
  bool AtEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Bounds the number of path states and, separately, of font file states that Parse reads.
constexpr std::size_t kMaxPaths = 100000;

}  // namespace

// Uses stat, which follows symbolic links, so the state is that of the target and not of the link.
TPathState TPathState::Of(const std::string& Path) {
  TPathState s;
  s.Path = Path;
  struct stat st {};
  if (stat(Path.c_str(), &st) != 0) {
    // ENOTDIR means that a parent in the path is not a folder, so the path is absent just as with
    // ENOENT. The other fields stay 0 on failure, so two looks at the same missing path compare
    // equal.
    s.State = errno == ENOENT || errno == ENOTDIR ? 0 : 2;
    return s;
  }
  s.State = 1;
  s.Device = std::uint64_t(st.st_dev);
  s.Inode = std::uint64_t(st.st_ino);
  s.Size = std::uint64_t(st.st_size);
  s.Mode = std::uint64_t(st.st_mode);
  s.ModifiedSec = st.st_mtim.tv_sec;
  s.ModifiedNsec = st.st_mtim.tv_nsec;
  // The change time is kept beside the modification time because a program can set the latter
  // back, while the system moves the former on when it does.
  s.ChangedSec = st.st_ctim.tv_sec;
  s.ChangedNsec = st.st_ctim.tv_nsec;
  return s;
}

std::string TMatchCache::Digest(std::string_view Text) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (const char c : Text) {
    // The cast matters where char is signed: without it a byte above 127 would be sign-extended
    // and alter the upper bits of the hash.
    h ^= std::uint8_t(c);
    h *= 0x100000001b3ull;
  }
  char hex[17];
  // The padding to 16 digits keeps the checksum line at a fixed length, which Parse counts on.
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)h);
  return hex;
}

TMatchCache::TMatchCache(std::string Path, std::string Versions)
    : path_(std::move(Path)), versions_(std::move(Versions)) {}

std::string TMatchCache::DefaultPath() {
  // An empty path turns the cache off: Load and Write both return false for it.
  if (const std::string off = Env("LYTH_FONT_CACHE"); off == "0" || off == "off") return {};
  std::string base = Env("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is passed over as if it were unset, so the cache does not depend on
  // the current folder.
  if (base.empty() || base[0] != '/') {
    const std::string home = Env("HOME");
    if (home.empty() || home[0] != '/') return {};
    base = home + "/.cache";
  }
  std::string name = ProgramName();
  // "my app" becomes "my_app", so two programs can end up with one file name. KeyOf holds the name
  // unaltered, so neither accepts answers written by the other.
  for (char& c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '-' || c == '_'))
      c = '_';
  return base + "/lyth/font-matches-" + name;
}

std::string TMatchCache::KeyOf(const std::string& Versions) {
  std::string key = Versions;
  key += "\nprogram ";
  key += ProgramName();
  for (const char* name : kEnvironment) {
    key += '\n';
    key += name;
    // Unset and empty give different keys: "LANG unset" against "LANG=". Any difference in these
    // lines makes Parse refuse the file.
    if (const char* v = std::getenv(name)) {
      key += '=';
      key += v;
    } else {
      key += " unset";
    }
  }
  return key;
}

// Collects paths from the environment, from the configuration files and what they name, and from
// fontconfig's own lists, then takes the state of each distinct path once. The order matters,
// since fingerprints are compared element by element.
TMatchFingerprint TMatchCache::FingerprintOf(FcConfig* Config, const std::string& Versions) {
  TMatchFingerprint fp;
  fp.Key = KeyOf(Versions);
  std::vector<std::string> paths;
  // Copies the strings out before the list is released; a null list adds nothing.
  const auto take = [&paths](FcStrList* List) {
    if (!List) return;
    while (FcChar8* s = FcStrListNext(List)) paths.push_back(reinterpret_cast<const char*>(s));
    FcStrListDone(List);
  };
  // The file fontconfig starts from when one is named, also if it is missing.
  if (const std::string file = Env("FONTCONFIG_FILE"); !file.empty()) {
    paths.push_back(file);
    if (file[0] != '/') paths.push_back("/etc/fonts/" + file);
  }
  // Marks the part of paths that holds the configuration files. The loop below appends to the same
  // vector, and without these bounds it would go on to scan the folders it has just added.
  const std::size_t configFrom = paths.size();
  take(FcConfigGetConfigFiles(Config));
  const std::size_t configTo = paths.size();
  for (std::size_t i = configFrom; i < configTo; ++i) {
    // This has to be a copy: both calls below append to paths, and a reference into it would
    // dangle once the vector reallocates.
    const std::string file = paths[i];
    // The folder is recorded as well, because adding or removing a file in it changes its
    // modification time.
    paths.push_back(Dirname(file));
    NamedPaths(file, paths);
  }
  take(FcConfigGetConfigDirs(Config));
  take(FcConfigGetFontDirs(Config));
  take(FcConfigGetCacheDirs(Config));
  std::set<std::string> seen;
  for (const std::string& p : paths) {
    // Keeps the first occurrence of each path, so the same set-up yields the same order from one
    // run to the next.
    if (p.empty() || !seen.insert(p).second) continue;
    fp.Paths.push_back(TPathState::Of(p));
  }
  return fp;
}

bool TMatchCache::Load() {
  Forget();
  // library_ is not cleared here. When the file read holds no state for it, Serialise takes one at
  // writing time, unless NoteFile or NoteLibrary is called after the load.
  files_.clear();
  hasFingerprint_ = loaded_ = false;
  if (path_.empty()) return false;
  std::string text;
  // Parse changes nothing unless the whole file holds.
  if (!ReadSmallFile(path_, kMaxFileBytes, text) || !Parse(text)) {
    fingerprint_ = {};
    return false;
  }
  hasFingerprint_ = loaded_ = true;
  return true;
}

// Works in three stages: the checksum and key, then the sections in the order Serialise writes
// them, then the recorded states against the disk. Everything is read into locals, and the members
// are replaced only after the last check.
bool TMatchCache::Parse(const std::string& Text) {
  // The checksum line closes the file: a truncated or altered file fails here.
  const std::size_t end = Text.rfind("end ");
  // The closing line is exactly 21 characters: "end ", 16 hex digits and a newline.
  if (end == std::string::npos || Text.size() - end != 4 + 16 + 1 || Text.back() != '\n')
    return false;
  const std::string_view body = std::string_view(Text).substr(0, end);
  if (Text.compare(end + 4, 16, Digest(body)) != 0) return false;
  TReader r(body);
  TMatchFingerprint fp;
  std::size_t paths = 0, fonts = 0, matches = 0;
  if (!r.Literal(kMagic) || !r.Literal("key ") || !r.String(fp.Key) || !r.Literal("\npaths ") ||
      !r.Count(paths, kMaxPaths) || !r.Literal("\n"))
    return false;
  // The key is compared before any path is looked up, so a file from another environment is
  // refused without a single stat call.
  if (fp.Key != KeyOf(versions_)) return false;
  for (std::size_t i = 0; i < paths; ++i) {
    TPathState p;
    if (!r.State(p)) return false;
    fp.Paths.push_back(std::move(p));
  }
  if (!r.Literal("fonts ") || !r.Count(fonts, kMaxPaths) || !r.Literal("\n")) return false;
  std::vector<TPathState> fontStates;
  for (std::size_t i = 0; i < fonts; ++i) {
    TPathState p;
    if (!r.State(p)) return false;
    fontStates.push_back(std::move(p));
  }
  if (!r.Literal("matches ") || !r.Count(matches, kMaxMatches) || !r.Literal("\n")) return false;
  std::map<std::string, TCachedMatch> read;
  for (std::size_t i = 0; i < matches; ++i) {
    std::string key;
    TCachedMatch m;
    if (!r.String(key) || !r.Literal(" ") || !r.String(m.File) || !r.Literal(" ") ||
        !r.Int(m.Index) || !r.Literal(" ") || !r.Int(m.WantWeight) || !r.Literal(" ") ||
        !r.Int(m.WantSlant) || !r.Literal("\n"))
      return false;
    read[key] = std::move(m);
  }
  std::size_t records = 0;
  if (!r.Literal("faces ") || !r.Count(records, kMaxFaces) || !r.Literal("\n")) return false;
  std::map<std::pair<std::string, int>, TFaceRecord> faceRecords;
  for (std::size_t i = 0; i < records; ++i) {
    std::pair<std::string, int> face;
    TFaceRecord f;
    int flags[4];
    if (!r.String(face.first) || !r.Literal(" ") || !r.Int(face.second) || !r.Literal(" ") ||
        !r.String(f.Name))
      return false;
    for (int& v : flags)
      if (!r.Literal(" ") || !r.Int(v) || v < 0 || v > 1) return false;
    for (int* v : {&f.UnitsPerEm, &f.WinAscent, &f.WinDescent, &f.UnderlinePosition,
                   &f.UnderlineThickness, &f.StrikeoutPosition, &f.StrikeoutSize})
      if (!r.Literal(" ") || !r.Int(*v)) return false;
    // These are bounds the rest of the record does not show: the em size and ascent must be above
    // 0, while a descent of 0 is allowed.
    if (f.UnitsPerEm <= 0 || f.WinAscent <= 0 || f.WinDescent < 0) return false;
    f.Symbol = flags[0];
    f.Latin = flags[1];
    f.Bold = flags[2];
    f.Italic = flags[3];
    // One glyph number for each of U+0000 to U+00FF; AddFace insists on the same 256.
    f.GlyphOf.resize(256);
    for (unsigned& g : f.GlyphOf) {
      int v = 0;
      if (!r.Literal(" ") || !r.Int(v) || v < 0) return false;
      g = unsigned(v);
    }
    if (!r.Literal("\n")) return false;
    faceRecords[face] = std::move(f);
  }
  std::size_t faces = 0;
  if (!r.Literal("glyphs ") || !r.Count(faces, kMaxGlyphs) || !r.Literal("\n")) return false;
  std::map<std::pair<std::string, int>, TKnownGlyphs> glyphs;
  std::size_t total = 0, pixelBytes = 0;
  for (std::size_t i = 0; i < faces; ++i) {
    std::pair<std::string, int> face;
    std::size_t count = 0;
    // The cap is on glyphs over all faces, so each face may have only what earlier ones left.
    // total cannot pass kMaxGlyphs, so the subtraction does not wrap.
    if (!r.String(face.first) || !r.Literal(" ") || !r.Int(face.second) || !r.Literal(" ") ||
        !r.Count(count, kMaxGlyphs - total) || !r.Literal("\n"))
      return false;
    total += count;
    TKnownGlyphs& known = glyphs[face];
    for (std::size_t j = 0; j < count; ++j) {
      std::int64_t key = 0;
      TKnownGlyph g;
      if (!r.Number(key) || key < 0 || !r.Literal(" ") || !r.Int(g.Advance)) return false;
      // A newline straight after the advance means the glyph was measured but not drawn; a space
      // means that its position, size and pixels follow.
      if (r.Literal(" ")) {
        std::size_t width = 0, rows = 0;
        if (!r.Int(g.Left) || !r.Literal(" ") || !r.Int(g.Top) || !r.Literal(" ") ||
            !r.Count(width, kMaxPixelBytes) || !r.Literal(" ") || !r.Count(rows, kMaxPixelBytes) ||
            !r.Literal(" "))
          return false;
        const std::size_t rowBytes = (width + 7) / 8;
        // Dividing the remaining budget avoids a product that is too large. With 262000 of the
        // 262144 bytes used, 144 remain, so a glyph 12 wide may have 12 rows but not 13.
        if (width && rows > (kMaxPixelBytes - pixelBytes) / std::max<std::size_t>(width, 1))
          return false;
        pixelBytes += width * rows;
        if (!r.Bits(width, rows, rowBytes, g.Bits)) return false;
        g.Width = int(width);
        g.Rows = int(rows);
        g.Drawn = true;
      }
      if (!r.Literal("\n")) return false;
      known[std::uint64_t(key)] = std::move(g);
    }
  }
  // Text left over after the last glyph means that the counts and the content disagree, so the
  // file is refused.
  if (!r.AtEnd()) return false;
  // Every path as it was recorded: any change may change what fontconfig answers, and a font
  // file or FreeType that changed may change an advance.
  for (const std::vector<TPathState>* list : {&fp.Paths, &fontStates})
    for (const TPathState& p : *list)
      if (!(TPathState::Of(p.Path) == p)) return false;
  // A match, face or glyph set whose font file has no recorded state could not be checked for
  // changes, so its presence makes the whole file invalid.
  const auto recorded = [&](const std::string& File) {
    return std::any_of(fontStates.begin(), fontStates.end(),
                       [&](const TPathState& p) { return p.Path == File; });
  };
  for (const auto& [key, m] : read)
    if (!recorded(m.File)) return false;
  for (const auto& [face, known] : glyphs)
    if (!recorded(face.first)) return false;
  for (const auto& [face, record] : faceRecords)
    if (!recorded(face.first)) return false;
  fingerprint_ = std::move(fp);
  matches_ = std::move(read);
  glyphs_ = std::move(glyphs);
  faces_ = std::move(faceRecords);
  glyphCount_ = total;
  pixelBytes_ = pixelBytes;
  // Keeping the states as read means NoteFile will not replace them and the next Serialise writes
  // the same ones again.
  for (TPathState& p : fontStates) files_[p.Path] = std::move(p);
  return true;
}

// The pointer leads into the map: adding other answers leaves it valid, while Forget and Load end
// it.
const TCachedMatch* TMatchCache::Find(const std::string& Key) const {
  const auto it = matches_.find(Key);
  return it == matches_.end() ? nullptr : &it->second;
}

void TMatchCache::Add(const std::string& Key, const TCachedMatch& Match) {
  // When the cache is full, new keys are dropped without notice, but the answer to a known key can
  // still be replaced.
  if (matches_.size() >= kMaxMatches && !matches_.count(Key)) return;
  matches_[Key] = Match;
}

// The two counters must be reset along with glyphs_, as the Add methods test their limits against
// them. The fingerprint and the noted file states stay.
void TMatchCache::Forget() {
  matches_.clear();
  glyphs_.clear();
  faces_.clear();
  glyphCount_ = 0;
  pixelBytes_ = 0;
}

// The set found may be empty, since AddAdvance and AddPixels create a face's entry before they
// know whether the glyph will be kept.
const TKnownGlyphs* TMatchCache::GlyphsOf(const std::string& File, int Index) const {
  const auto it = glyphs_.find({File, Index});
  return it == glyphs_.end() ? nullptr : &it->second;
}

const TFaceRecord* TMatchCache::FaceOf(const std::string& File, int Index) const {
  const auto it = faces_.find({File, Index});
  return it == faces_.end() ? nullptr : &it->second;
}

bool TMatchCache::AddFace(const std::string& File, int Index, const TFaceRecord& Face) {
  // The first record of a face stays, and a later one is refused. A GlyphOf of another length
  // would be written without complaint but make Parse reject the whole file.
  if (faces_.size() >= kMaxFaces || Face.GlyphOf.size() != 256 || faces_.count({File, Index}))
    return false;
  faces_[{File, Index}] = Face;
  return true;
}

bool TMatchCache::AddAdvance(const std::string& File, int Index, std::uint64_t Key, int Advance) {
  TKnownGlyphs& known = glyphs_[{File, Index}];
  if (known.count(Key) || glyphCount_ >= kMaxGlyphs) return false;
  known[Key].Advance = Advance;
  ++glyphCount_;
  return true;
}

bool TMatchCache::AddPixels(const std::string& File, int Index, std::uint64_t Key,
                            const TKnownGlyph& Glyph) {
  // Negative sizes are raised to 0 for the product, so that they cannot wrap into a huge count;
  // the test below then refuses them.
  const std::size_t bytes =
      std::size_t(std::max(Glyph.Width, 0)) * std::size_t(std::max(Glyph.Rows, 0));
  if (Glyph.Width < 0 || Glyph.Rows < 0 || Glyph.Bits.size() != bytes ||
      std::any_of(Glyph.Bits.begin(), Glyph.Bits.end(), [](std::uint8_t b) { return b > 1; }))
    return false;
  TKnownGlyphs& known = glyphs_[{File, Index}];
  const auto it = known.find(Key);
  // A glyph known only by its advance goes on and gains its pixels; one already drawn stays as it
  // is.
  if (it != known.end() && it->second.Drawn) return false;
  if (it == known.end() && glyphCount_ >= kMaxGlyphs) return false;
  // Once the pixel budget is used up, a new glyph still has its advance recorded. One whose
  // advance is already known gains nothing, so the result is false.
  if (pixelBytes_ + bytes > kMaxPixelBytes)
    return it == known.end() && AddAdvance(File, Index, Key, Glyph.Advance);
  if (it == known.end()) ++glyphCount_;
  TKnownGlyph& g = known[Key];
  g = Glyph;
  // Set here whatever the caller passed. A glyph with no pixels counts as drawn too, so a later
  // run can tell it from one that was only measured.
  g.Drawn = true;
  pixelBytes_ += bytes;
  return true;
}

void TMatchCache::NoteFile(const std::string& File) {
  // The first state noted wins. Taking it again later could pair a changed file's state with
  // advances that came from the earlier content.
  if (!files_.count(File)) files_[File] = TPathState::Of(File);
}

void TMatchCache::NoteLibrary(const std::string& File) {
  library_ = File;
  NoteFile(File);
}

void TMatchCache::SetFingerprint(TMatchFingerprint Fingerprint) {
  // Answers read under another fingerprint than the set-up's own are not trusted further.
  if (loaded_ && !(Fingerprint == fingerprint_)) Forget();
  // Loaded answers are compared only once; after this they count as this process's own, and a
  // further call replaces the fingerprint without dropping them.
  loaded_ = false;
  fingerprint_ = std::move(Fingerprint);
  hasFingerprint_ = true;
}

std::string TMatchCache::Serialise() const {
  std::string out = kMagic;
  out += "key ";
  PutString(out, fingerprint_.Key);
  out += "\npaths " + std::to_string(fingerprint_.Paths.size()) + "\n";
  for (const TPathState& p : fingerprint_.Paths) PutState(out, p);
  // Gathers every file that a match, a glyph set or a face refers to, because Parse refuses a file
  // in which one of them has no state. The text library is added so that a change to it is noticed
  // as well.
  std::set<std::string> files;
  for (const auto& [key, m] : matches_) files.insert(m.File);
  for (const auto& [face, known] : glyphs_)
    if (!known.empty()) files.insert(face.first);
  for (const auto& [face, record] : faces_) files.insert(face.first);
  if (!library_.empty()) files.insert(library_);
  out += "fonts " + std::to_string(files.size()) + "\n";
  for (const std::string& f : files) {
    const auto noted = files_.find(f);
    // The noted state is preferred, as it dates from before the answers were taken. If the font
    // has changed since, the next Load sees the difference and starts empty.
    PutState(out, noted != files_.end() ? noted->second : TPathState::Of(f));
  }
  out += "matches " + std::to_string(matches_.size()) + "\n";
  for (const auto& [key, m] : matches_) {
    PutString(out, key);
    out += ' ';
    PutString(out, m.File);
    out += ' ' + std::to_string(m.Index) + ' ' + std::to_string(m.WantWeight) + ' ' +
           std::to_string(m.WantSlant) + '\n';
  }
  out += "faces " + std::to_string(faces_.size()) + "\n";
  for (const auto& [face, f] : faces_) {
    PutString(out, face.first);
    out += ' ' + std::to_string(face.second) + ' ';
    PutString(out, f.Name);
    // Parse reads the four flags first and then the seven measures, in this order.
    for (const int v : {int(f.Symbol), int(f.Latin), int(f.Bold), int(f.Italic), f.UnitsPerEm,
                        f.WinAscent, f.WinDescent, f.UnderlinePosition, f.UnderlineThickness,
                        f.StrikeoutPosition, f.StrikeoutSize})
      out += ' ' + std::to_string(v);
    for (const unsigned g : f.GlyphOf) out += ' ' + std::to_string(g);
    out += '\n';
  }
  std::size_t faces = 0;
  // Empty sets are left out of the count just as the loop below skips them; otherwise Parse would
  // expect faces that are not there.
  for (const auto& [face, known] : glyphs_) faces += known.empty() ? 0 : 1;
  out += "glyphs " + std::to_string(faces) + "\n";
  static const char kHex[] = "0123456789abcdef";
  for (const auto& [face, known] : glyphs_) {
    if (known.empty()) continue;
    PutString(out, face.first);
    out += ' ' + std::to_string(face.second) + ' ' + std::to_string(known.size()) + '\n';
    std::vector<std::uint64_t> keys;
    for (const auto& [key, g] : known) keys.push_back(key);
    // The glyphs sit in an unordered map, so sorting the keys makes the same content give the same
    // text.
    std::sort(keys.begin(), keys.end());
    for (const std::uint64_t key : keys) {
      const TKnownGlyph& g = known.at(key);
      out += std::to_string(key) + ' ' + std::to_string(g.Advance);
      if (g.Drawn) {
        out += ' ' + std::to_string(g.Left) + ' ' + std::to_string(g.Top) + ' ' +
               std::to_string(g.Width) + ' ' + std::to_string(g.Rows) + ' ';
        // Eight pixels a byte, the first the highest bit; rows whole bytes.
        for (int y = 0; y < g.Rows; ++y)
          for (int x = 0; x < g.Width; x += 8) {
            // A row of 10 covered pixels becomes the bytes 0xFF and 0xC0, written "ffc0". The bits
            // past the width stay 0, which TReader::Bits demands.
            unsigned byte = 0;
            for (int b = 0; b < 8; ++b)
              if (x + b < g.Width &&
                  g.Bits[std::size_t(y) * std::size_t(g.Width) + std::size_t(x + b)])
                byte |= 0x80u >> b;
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
          }
      }
      out += '\n';
    }
  }
  // Digest runs before the line is appended, so it covers everything up to "end ", the same span
  // that Parse hashes.
  out += "end " + Digest(out) + '\n';
  return out;
}

bool TMatchCache::Write() const {
  if (path_.empty() || !hasFingerprint_) return false;
  const std::string text = Serialise();
  // The folders up to the file, made for this user alone where missing.
  const std::string dir = Dirname(path_);
  // Goes through the path one folder at a time: for /home/u/.cache/lyth it tries /home, /home/u,
  // /home/u/.cache and then the whole. The search starts at 1 to skip the leading slash, and a
  // folder that already exists is no failure.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // The temporary file is in the same folder as the cache because rename replaces a file in one
  // step only within one file system. mkostemp fills in the X's, so temp holds the real name
  // afterwards.
  std::string temp = path_ + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    // write may take only part of the text, so the loop carries on from done; an interrupted call
    // is repeated.
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += std::size_t(n);
  }
  // close comes first in the expression so that it runs even after a failed write. Its own failure
  // counts too, as some write errors are reported only there.
  ok = close(fd) == 0 && ok;
  // Readers see the old file or the whole new one, never a part.
  ok = ok && rename(temp.c_str(), path_.c_str()) == 0;
  // Any failure after the temporary file was made removes it and leaves the previous cache file in
  // place.
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace lyth::text
