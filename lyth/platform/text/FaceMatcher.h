// Face matching: a font request (name, height, style) resolved through fontconfig, the platform's
// substitution rules first, to a face FreeType opens and a pixel size with Windows-style cell
// metrics; and, for a character that face lacks, the face fontconfig ranks best for it.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lyth/platform/base/FontStyles.h"
#include "lyth/platform/text/FontEngine.h"
#include "lyth/platform/text/FontFallback.h"
#include "lyth/platform/text/MatchCache.h"

namespace lyth::text {

// The style a face lacks and that its glyphs are given when they are loaded.
inline constexpr unsigned kSynthBold = 1;
inline constexpr unsigned kSynthItalic = 2;

// A face, with what text layout needs from its tables. Made from the cache file's record of it,
// it is opened by FreeType only when a glyph is loaded from it or a character past U+00FF is
// looked up (Open).
struct TFace {
  FT_Face Face = nullptr;
  FT_Library Library = nullptr;    // to open it with
  std::uint64_t* Loads = nullptr;  // counts the files opened
  bool OpenFailed = false;
  // The FreeType face, opened now if it is not yet; nullptr when the file does not open.
  FT_Face Open();
  unsigned Id = 0;
  std::string Name;  // "Family Style"
  std::string File;  // font file and face index in it
  int Index = 0;
  bool Symbol = false;                    // a symbol character map (codes at U+F000)
  std::array<FT_UInt, 256> GlyphOf = {};  // U+0000..U+00FF -> glyph index
  bool Latin = false;
  bool Bold = false;  // the face's own design, not what fontconfig reports after synthesis
  bool Italic = false;
  int UnitsPerEm = 1000;
  int WinAscent = 0;          // font units above the baseline
  int WinDescent = 0;         // font units below the baseline
  int UnderlinePosition = 0;  // centre of the stroke, font units, negative below the baseline
  int UnderlineThickness = 0;
  int StrikeoutPosition = 0;  // top of the stroke, font units above the baseline
  int StrikeoutSize = 0;
  int CurrentPpem = 0;  // pixel size last set on Face
  // Its glyphs known from an earlier run (TMatchCache::AdvanceKey).
  TKnownGlyphs Known;

  ~TFace() {
    if (Face) FT_Done_Face(Face);
  }
};

// The face a name and style resolve to, and the style the face lacks and must be synthesised
// (kSynthBold, kSynthItalic).
struct TFaceChoice {
  TFace* Face = nullptr;
  unsigned Synth = 0;
};

// A request resolved to a face at a pixel size.
struct TInstance {
  TFace* Face = nullptr;
  unsigned Synth = 0;
  int Ppem = 0;
  int Ascent = 0;
  int Descent = 0;
  int UnderlineTop = 0;  // rows below the baseline (positive = down)
  int UnderlineThickness = 1;
  int StrikeoutTop = 0;  // rows below the baseline (negative = above)
  int StrikeoutThickness = 1;
  // The faces text is drawn from: [0] is Face, the others fallback faces taken for characters
  // Face lacks, in the order they were first needed.
  std::vector<TFaceChoice> Slots;
  std::string Family;  // the name and style fallback faces are sorted for
  bool Bold = false, Italic = false;
};

// Owns FreeType, the fontconfig configuration and every face opened; the faces stay open (and
// their addresses valid) while the matcher exists. Raises EPlatformError when FreeType or
// fontconfig cannot start (at the first request that needs them), or when no usable font exists.
//
// Starting fontconfig (reading the system's configuration, loading its caches) takes
// milliseconds, and so does matching a name. The answers are kept between runs in a cache file
// (TMatchCache) with a fingerprint of everything they depend on: a start whose fingerprint still
// holds resolves the names it has seen before from the file and never starts fontconfig; a name
// the file lacks, a character no face of the font has, or a file that does not hold starts it.
// The work runs on a thread of the matcher's own, so that a program does the work that needs no
// font meanwhile: the constructor starts the thread, which reads the cache file and, when that
// does not hold, sets fontconfig up at once; Expect queues names and styles the file lacks to be
// matched there next; the first request waits for the cache file to be read, and a request whose
// name was queued takes the thread's result (waiting for it if the thread is at it; doing it
// itself if the thread has not begun it). New answers are written to the file by the thread a
// moment after the last one came, and when the matcher ends. Every call is made from one thread,
// the program's; the matcher's own thread only calls fontconfig and the file, under a lock the
// program's thread takes for its own fontconfig calls.
class TFaceMatcher {
 public:
  // The program's cache file (TMatchCache::DefaultPath), or CachePath (empty: none).
  TFaceMatcher();
  explicit TFaceMatcher(std::string CachePath);
  ~TFaceMatcher();
  // Names and styles the program will ask for soon, in the order it will: matched on the
  // matcher's thread (names already resolved are skipped; at most kMaxExpected are held, queued
  // or matched and not yet asked for, the oldest answers given up first).
  void Expect(const std::vector<std::pair<std::string, TFontStyles>>& Fonts);
  static constexpr std::size_t kMaxExpected = 64;
  TFaceMatcher(const TFaceMatcher&) = delete;
  TFaceMatcher& operator=(const TFaceMatcher&) = delete;

  // The request resolved. A name that matches nothing usable (an outline face with Latin
  // letters) falls back to a sans face. The resolved requests are cached, a bounded number:
  // the reference stays valid until Generation changes.
  TInstance& Get(const TFontRequest& Request);
  // Counts the times the cache of resolved requests was emptied to stay within its bound.
  std::uint64_t Generation() const { return generation_; }

  // Records a glyph's hinted advance, or its advance and pixels, as FreeType gave them, for the
  // cache file.
  void RememberAdvance(const TFace& Face, unsigned Synth, int Ppem, unsigned Glyph, int Advance);
  void RememberPixels(const TFace& Face, unsigned Synth, int Ppem, unsigned Glyph,
                      const TKnownGlyph& Pixels);

  // The glyph of C in Face, 0 when it has none.
  static FT_UInt GlyphIndexOf(TFace& Face, char32_t C) {
    if (C < 256) return Face.GlyphOf[C];
    if (Face.Symbol) return 0;
    FT_Face face = Face.Open();
    return face ? FT_Get_Char_Index(face, FT_ULong(C)) : 0;
  }
  // The slot of In to draw C from when the font's own face lacks it: the Previous character's
  // fallback face if it has C, otherwise the best face fontconfig sorts for the font and C (added
  // to In's slots when new); 0 (the font's face and its missing-glyph box) when no face has it.
  int FallbackSlot(TInstance& In, char32_t C, int Previous);

  // Names and styles matched through fontconfig, font files opened by FreeType, and fontconfig
  // sorts for characters a face lacks, so far.
  std::uint64_t Resolutions() const { return resolutions_; }
  std::uint64_t FaceLoads() const { return faceLoads_; }
  unsigned long long FallbackSorts() const;
  // Whether fontconfig was set up, and how many resolutions were answered by the cache file.
  bool FontConfigStarted() const;
  std::uint64_t CachedResolutions() const { return cachedResolutions_; }
  // The cache file's path (empty: none).
  const std::string& CachePath() const { return cachePath_; }

 private:
  // fontconfig's answer for a family and style: the pattern after substitution, its best
  // match, and the weight and slant the substituted pattern asks for.
  struct TMatched {
    FcPattern* Pattern = nullptr;  // owned
    FcPattern* Best = nullptr;     // owned
    int WantWeight = 0, WantSlant = 0;
  };
  static std::string MatchKey(const std::string& family, bool bold, bool italic);
  // Runs on the matcher's thread: the cache file, the set-up when needed, the queued names,
  // the cache file written.
  void Work();
  // FreeType started and the cache file read (lock_ not held).
  void Start();
  void SetUp();
  // SetUp, and the states of the configuration files it read (lock_ not held).
  void SetUpFontConfig();
  // The fingerprint of the configuration set up, for the cache file (lock_ not held; on the
  // thread that set fontconfig up, once).
  void Fingerprint();
  // Writes the answers if some are new; lock_ held by L, released while writing.
  void WriteCache(std::unique_lock<std::mutex>& L);
  // Counts an addition to cache_ (lock_ held) and wakes the thread when it was clean.
  void Added();
  // Waits for Start; raises its error.
  void Started();
  // Has fontconfig set up (on the thread, or here without one) and waits for it; raises its error.
  void Ready();
  // Calls fontconfig; fc_ held by the caller.
  TMatched Substitute(const std::string& family, bool bold, bool italic);
  // The thread's answer for a key it was given (waiting while it works at it), or false.
  bool TakeExpected(const std::string& key, TMatched& out);
  static void Free(TMatched& m);
  // The program's thread's turn at fontconfig: fc_ held, and no queued name begun meanwhile.
  class TFontConfigTurn {
   public:
    explicit TFontConfigTurn(TFaceMatcher& Matcher);
    ~TFontConfigTurn();
    TFontConfigTurn(const TFontConfigTurn&) = delete;
    TFontConfigTurn& operator=(const TFontConfigTurn&) = delete;

   private:
    TFaceMatcher& matcher_;
  };

  TFace* OpenFace(const std::string& file, int index);
  TFace* UsableFace(FcPattern* font);
  static TFaceChoice Choose(TFace* face, int wantWeight, int wantSlant);
  TFaceChoice Match(const std::string& family, bool bold, bool italic, TCachedMatch& found);
  TFaceChoice Resolve(const std::string& name, TFontStyles style);

  struct TRequestHash {
    std::size_t operator()(const TFontRequest& R) const;
  };

  // Declaration order is destruction order in reverse: faces go before the library.
  struct TLibrary {
    FT_Library Lib = nullptr;
    ~TLibrary() {
      if (Lib) FT_Done_FreeType(Lib);
    }
  } library_;
  struct TConfig {
    FcConfig* Config = nullptr;
    ~TConfig() {
      if (Config) FcConfigDestroy(Config);
    }
  } config_;
  std::unique_ptr<TFontFallback> fallback_;
  std::map<std::pair<std::string, int>, std::unique_ptr<TFace>> faces_;
  std::unordered_map<std::string, TFaceChoice> choices_;  // name + style -> face
  // Font name, style and character -> the fallback face drawn for it (no face: nobody has it).
  std::unordered_map<std::string, TFaceChoice> fallbackChoices_;
  std::unordered_map<TFontRequest, TInstance, TRequestHash> instances_;
  std::uint64_t generation_ = 0;
  std::uint64_t resolutions_ = 0;
  std::uint64_t faceLoads_ = 0;
  std::uint64_t cachedResolutions_ = 0;
  std::string cachePath_;
  std::string versions_;  // the libraries' versions and the built-in rules, for the cache's key

  // Between the program's thread and the matcher's: lock_ guards the state below it, fc_ every
  // call of fontconfig.
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::mutex fc_;
  bool started_ = false;  // FreeType started, cache_ read
  std::exception_ptr startError_;
  TMatchCache cache_;
  bool wantSetUp_ = false;       // the program's thread needs fontconfig
  std::uint64_t additions_ = 0;  // answers added to cache_ so far
  std::uint64_t written_ = 0;    // additions_ when the file was last written (or read)
  bool setUpDone_ = false;
  std::exception_ptr setUpError_;
  std::vector<TPathState> setUpFiles_;  // written before setUpDone_, read by Fingerprint
  bool fingerprinted_ = false;          // only on the thread that writes
  bool stop_ = false;
  int wanting_ = 0;                // the program's thread waits for fc_ or holds it
  std::deque<std::string> queue_;  // keys not begun
  std::string working_;            // the key being matched, or empty
  std::unordered_map<std::string, TMatched> expected_;  // keys matched, not yet taken
  std::thread thread_;
};

}  // namespace lyth::text
