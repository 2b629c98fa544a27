// The face matcher's answers kept between runs: what each font name and style resolved to, with a
// fingerprint of everything fontconfig's answer depends on, checked before any answer is used.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lyth::text {

// What a name and style resolved to: the face's file and index in it, and the weight and slant
// the rules asked for (what the face lacks of them is synthesised, as the face's tables say).
struct TCachedMatch {
  std::string File;
  int Index = 0;
  int WantWeight = 0;
  int WantSlant = 0;
  friend bool operator==(const TCachedMatch&, const TCachedMatch&) = default;
};

// A file or folder as stat finds it: absent, or its identity, size and change times.
struct TPathState {
  std::string Path;
  int State = 0;  // 0 absent, 1 present, 2 not readable (another error)
  std::uint64_t Device = 0, Inode = 0, Size = 0, Mode = 0;
  std::int64_t ModifiedSec = 0, ModifiedNsec = 0, ChangedSec = 0, ChangedNsec = 0;
  friend bool operator==(const TPathState&, const TPathState&) = default;
  static TPathState Of(const std::string& Path);
};

// What fontconfig's answers depend on: the program's environment and the versions and rules
// (Key), and the configuration files, the folders they include (present or not), the font and
// cache folders, and the matched font files, as they were when fontconfig was set up.
struct TMatchFingerprint {
  std::string Key;
  std::vector<TPathState> Paths;
  friend bool operator==(const TMatchFingerprint&, const TMatchFingerprint&) = default;
};

// What FreeType gave for a glyph of a face in an earlier run: its hinted advance and, once it
// was drawn, its monochrome pixels (one byte a pixel, 0 or 1, Width bytes a row).
struct TKnownGlyph {
  int Advance = 0;
  bool Drawn = false;
  int Left = 0, Top = 0, Width = 0, Rows = 0;
  std::vector<std::uint8_t> Bits;
};
// What a face's tables say that text layout needs, as it was read when the face was first opened:
// a face made from it is opened by FreeType only when a glyph is loaded from it.
struct TFaceRecord {
  std::string Name;
  bool Symbol = false, Latin = false, Bold = false, Italic = false;
  int UnitsPerEm = 0, WinAscent = 0, WinDescent = 0;
  int UnderlinePosition = 0, UnderlineThickness = 0, StrikeoutPosition = 0, StrikeoutSize = 0;
  std::vector<unsigned> GlyphOf;  // U+0000..U+00FF
  friend bool operator==(const TFaceRecord&, const TFaceRecord&) = default;
};

// A face's known glyphs, by AdvanceKey.
using TKnownGlyphs = std::unordered_map<std::uint64_t, TKnownGlyph>;

// The answers of one program (the file is named after it, as fontconfig's rules may be), and
// the advances of the glyphs it loaded (valid while the font file, FreeType's library file and
// version and its properties are as recorded). Not
// thread-safe: the matcher guards it. Every failure to read (no file, a truncated, corrupt or
// foreign one, one whose fingerprint no longer holds) leaves the cache empty; writing goes to a
// temporary file beside the cache that is then renamed over it, and does nothing where the
// folder cannot be made or written.
class TMatchCache {
 public:
  // Path: the cache file; empty: nothing is read or written. Versions: the text engine's part
  // of the key (library versions, the built-in rules).
  TMatchCache(std::string Path, std::string Versions);

  // $XDG_CACHE_HOME/lyth (else ~/.cache/lyth) and the program's name: empty without a home,
  // and when LYTH_FONT_CACHE is "off" or "0" (a run that keeps nothing for the next one).
  static std::string DefaultPath();
  // The key of this process: Versions, the program's name and the environment fontconfig reads.
  static std::string KeyOf(const std::string& Versions);
  // 16 hex digits of Text's 64-bit FNV-1a hash: the file's checksum, and the engine's rules in
  // the key.
  static std::string Digest(std::string_view Text);
  // The fingerprint of a configuration that has been set up and built.
  static TMatchFingerprint FingerprintOf(FcConfig* Config, const std::string& Versions);

  // Reads the file; true when it held answers that hold now (their fingerprint matches this
  // process and every path is as recorded). Otherwise the cache is empty.
  bool Load();
  const TCachedMatch* Find(const std::string& Key) const;

  static std::uint64_t AdvanceKey(unsigned Synth, int Ppem, unsigned Glyph) {
    return (std::uint64_t(Synth) << 48) | (std::uint64_t(std::uint32_t(Ppem)) << 16) |
           std::uint64_t(Glyph & 0xFFFF);
  }
  // The glyphs known for a face (nullptr: none).
  const TKnownGlyphs* GlyphsOf(const std::string& File, int Index) const;
  // The record of a face (nullptr: none), and a face's record kept (at most kMaxFaces).
  const TFaceRecord* FaceOf(const std::string& File, int Index) const;
  bool AddFace(const std::string& File, int Index, const TFaceRecord& Face);
  // Records a glyph's advance (at most kMaxGlyphs in all); true when it was new.
  bool AddAdvance(const std::string& File, int Index, std::uint64_t Key, int Advance);
  // Records a drawn glyph's advance and pixels (pixels of at most kMaxPixelBytes in all, each
  // 0 or 1); true when something was new.
  bool AddPixels(const std::string& File, int Index, std::uint64_t Key, const TKnownGlyph& Glyph);
  // Records the state of a font file as it is when it is opened, to be written with the
  // answers and advances taken from it (a state read from the file is kept).
  void NoteFile(const std::string& File);
  // Records the text library's own file (FreeType's), written with every file: the advances it
  // gave are not used once it changed.
  void NoteLibrary(const std::string& File);
  // Sets the versions part of the key (before Load).
  void SetVersions(std::string Versions) { versions_ = std::move(Versions); }
  // Records an answer found through fontconfig (after SetFingerprint).
  void Add(const std::string& Key, const TCachedMatch& Match);
  // Drops every answer and advance (one of them turned out not to hold).
  void Forget();
  // The fingerprint of this process's set-up; answers loaded under another one are dropped.
  void SetFingerprint(TMatchFingerprint Fingerprint);
  bool HasFingerprint() const { return hasFingerprint_; }
  // Writes the answers with the fingerprint and the matched font files' states; false when
  // nothing was written.
  bool Write() const;

  const std::string& Path() const { return path_; }
  std::size_t Size() const { return matches_.size(); }
  // The text Write writes (for tests of the reader).
  std::string Serialise() const;

  static constexpr std::size_t kMaxMatches = 512;
  static constexpr std::size_t kMaxGlyphs = 16384;
  static constexpr std::size_t kMaxFaces = 256;
  static constexpr std::size_t kMaxPixelBytes = std::size_t(256) << 10;
  static constexpr std::size_t kMaxFileBytes = std::size_t(2) << 20;

 private:
  bool Parse(const std::string& Text);

  std::string path_;
  std::string versions_;
  bool hasFingerprint_ = false;
  bool loaded_ = false;  // the answers came from a file whose fingerprint held
  TMatchFingerprint fingerprint_;
  std::map<std::string, TCachedMatch> matches_;
  std::map<std::pair<std::string, int>, TKnownGlyphs> glyphs_;
  std::map<std::pair<std::string, int>, TFaceRecord> faces_;
  std::size_t glyphCount_ = 0;
  std::size_t pixelBytes_ = 0;
  std::map<std::string, TPathState> files_;  // font files (and FreeType's) as noted or read
  std::string library_;
};

}  // namespace lyth::text
