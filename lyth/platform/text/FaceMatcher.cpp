// Face matching: fontconfig with the platform's substitution rules first, faces opened by
// FreeType with their Windows-style metrics, fallback faces for characters a face lacks.
#include "lyth/platform/text/FaceMatcher.h"

#include FT_TRUETYPE_TABLES_H
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/HelperThread.h"
#include "lyth/platform/text/FontConfigText.h"

namespace lyth::text {

namespace {

constexpr int kDefaultEmPixels = 13;  // Height 0
constexpr int kMaxEmPixels = 2000;    // larger requests are drawn at this size
constexpr int kMaxCellPixels = 4000;  // the same bound for positive (cell) heights
constexpr std::size_t kMaxCachedRequests = 512;
constexpr std::size_t kMaxCachedFallbacks = 4096;  // font + character -> fallback face

bool IsLatinLetter(char32_t u) {
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

int RoundToInt(double v) {
  return int(std::lround(v));
}

// ceil(a * b / c) for non-negative a, b and positive c.
int CeilMulDiv(long long a, long long b, long long c) {
  return int((a * b + c - 1) / c);
}

int PatternInt(FcPattern* p, const char* object, int fallback) {
  int i = 0;
  if (FcPatternGetInteger(p, object, 0, &i) == FcResultMatch) return i;
  double d = 0;
  if (FcPatternGetDouble(p, object, 0, &d) == FcResultMatch) return int(d);
  return fallback;
}

std::string PatternString(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) == FcResultMatch && s)
    return reinterpret_cast<const char*>(s);
  return {};
}

bool PatternHasLatin(FcPattern* p) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  for (char32_t c = 'A'; c <= 'z'; ++c)
    if (IsLatinLetter(c) && !FcCharSetHasChar(cs, FcChar32(c))) return false;
  return true;
}

bool PatternIsOutline(FcPattern* p) {
  FcBool b = FcTrue;
  if (FcPatternGetBool(p, FC_OUTLINE, 0, &b) == FcResultMatch) return b != FcFalse;
  return true;
}

struct TPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using TPatternPtr = std::unique_ptr<FcPattern, TPatternDeleter>;

struct TFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using TFontSetPtr = std::unique_ptr<FcFontSet, TFontSetDeleter>;

}  // namespace

std::size_t TFaceMatcher::TRequestHash::operator()(const TFontRequest& R) const {
  std::size_t h = std::hash<std::string>()(R.Name);
  h ^= std::size_t(std::uint32_t(R.Height)) * 0x9E3779B97F4A7C15ull;
  h ^= std::size_t(R.Style.Bits()) << 40;
  return h;
}

namespace {

// The libraries' versions and our own rules: answers kept under other ones are not used.
std::string Versions() {
  return "fontconfig " + std::to_string(FcGetVersion()) + " freetype " +
         std::to_string(FREETYPE_MAJOR) + "." + std::to_string(FREETYPE_MINOR) + "." +
         std::to_string(FREETYPE_PATCH) + " rules " + TMatchCache::Digest(kLythFontsConf);
}

}  // namespace

TFaceMatcher::TFaceMatcher() : TFaceMatcher(TMatchCache::DefaultPath()) {}

TFaceMatcher::TFaceMatcher(std::string CachePath)
    : cachePath_(std::move(CachePath)), versions_(Versions()), cache_(cachePath_, versions_) {
  // A thread costs address space (its stack, and the C library's arena for its allocations:
  // 72 MB): under a ceiling on the address space, or without a thread to be had, the cache file
  // is read now, and fontconfig is set up and every name matched on the program's thread.
  thread_ = StartHelperThread([this] { Work(); });
  if (!thread_.joinable()) Start();
}

TFaceMatcher::~TFaceMatcher() {
  {
    std::lock_guard<std::mutex> l(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) {
    thread_.join();
  } else {
    std::unique_lock<std::mutex> l(lock_);
    WriteCache(l);
  }
  for (auto& [key, m] : expected_) Free(m);
}

void TFaceMatcher::Start() {
  std::exception_ptr error;
  bool holds = false;
  if (FT_Init_FreeType(&library_.Lib) != 0) {
    library_.Lib = nullptr;
    error = std::make_exception_ptr(EPlatformError("text: FreeType could not be initialised"));
  } else {
    // FreeType's own version and library file: the advances it gave hold while they are the same.
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library_.Lib, &major, &minor, &patch);
    versions_ += " loaded freetype " + std::to_string(major) + "." + std::to_string(minor) + "." +
                 std::to_string(patch);
    cache_.SetVersions(versions_);
    holds = cache_.Load();
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&FT_Init_FreeType), &library) && library.dli_fname &&
        library.dli_fname[0] == '/')
      cache_.NoteLibrary(library.dli_fname);
  }
  std::lock_guard<std::mutex> l(lock_);
  started_ = true;
  startError_ = error;
  // Without answers that hold, fontconfig is needed at once.
  if (!holds) wantSetUp_ = true;
  changed_.notify_all();
}

void TFaceMatcher::SetUpFontConfig() {
  std::exception_ptr error;
  try {
    SetUp();
    // The configuration files as they were read; the rest of the fingerprint, which reads them
    // again, is taken once the names waiting have been matched (Fingerprint).
    FcStrList* files = FcConfigGetConfigFiles(config_.Config);
    while (FcChar8* f = files ? FcStrListNext(files) : nullptr)
      setUpFiles_.push_back(TPathState::Of(reinterpret_cast<const char*>(f)));
    if (files) FcStrListDone(files);
  } catch (...) {
    error = std::current_exception();
  }
  std::lock_guard<std::mutex> l(lock_);
  setUpError_ = error;
  setUpDone_ = true;
  changed_.notify_all();
}

void TFaceMatcher::Fingerprint() {
  if (fingerprinted_) return;
  fingerprinted_ = true;
  TMatchFingerprint fp;
  {
    std::lock_guard<std::mutex> f(fc_);
    fp = TMatchCache::FingerprintOf(config_.Config, versions_);
  }
  // A configuration file changed since fontconfig read it: the answers of this run are not
  // written, since the fingerprint would not be the one they were found under.
  for (const TPathState& was : setUpFiles_) {
    const auto now = std::find_if(fp.Paths.begin(), fp.Paths.end(),
                                  [&](const TPathState& p) { return p.Path == was.Path; });
    if (now == fp.Paths.end() || !(*now == was)) return;
  }
  std::lock_guard<std::mutex> l(lock_);
  cache_.SetFingerprint(std::move(fp));
}

void TFaceMatcher::WriteCache(std::unique_lock<std::mutex>& L) {
  if (additions_ == written_) return;
  if (cachePath_.empty()) {
    written_ = additions_;
    return;
  }
  if (setUpDone_ && !setUpError_ && !fingerprinted_) {
    L.unlock();
    Fingerprint();
    L.lock();
  }
  if (!cache_.HasFingerprint()) {
    written_ = additions_;  // nothing to write before fontconfig has been set up
    return;
  }
  const std::uint64_t additions = additions_;
  const TMatchCache snapshot = cache_;
  L.unlock();
  snapshot.Write();
  L.lock();
  written_ = additions;
}

void TFaceMatcher::Work() {
  Start();
  std::unique_lock<std::mutex> l(lock_);
  if (startError_) return;
  // The first write a moment after the answers stopped coming (a program's first frame is
  // drawn by then); later ones, of a program that keeps drawing new text, at most every 5 s.
  constexpr auto kWriteDelay = std::chrono::milliseconds(50);
  constexpr auto kWriteInterval = std::chrono::seconds(5);
  std::chrono::steady_clock::time_point lastWrite{};
  bool wroteOnce = false;
  for (;;) {
    // The program's own calls of fontconfig go first: the next name waits while one is made.
    const auto work = [this] {
      return stop_ || (wantSetUp_ && !setUpDone_) || (!queue_.empty() && wanting_ == 0);
    };
    changed_.wait(l, [&] { return work() || additions_ != written_; });
    if (stop_) break;
    if (wantSetUp_ && !setUpDone_) {
      l.unlock();
      SetUpFontConfig();
      l.lock();
      continue;
    }
    if (!queue_.empty() && wanting_ == 0) {
      working_ = std::move(queue_.front());
      queue_.pop_front();
      // A name the cache file answers needs no fontconfig; the others need it set up.
      if (cache_.Find(working_) || (setUpDone_ && setUpError_)) {
        working_.clear();
        changed_.notify_all();
        continue;
      }
      if (!setUpDone_) {
        l.unlock();
        SetUpFontConfig();
        l.lock();
        if (setUpError_) {
          working_.clear();
          changed_.notify_all();
          continue;
        }
      }
      l.unlock();
      TMatched m;
      {
        const int bits = working_.back() - '0';
        const bool bold = bits & 1, italic = bits & 2;
        std::lock_guard<std::mutex> f(fc_);
        m = Substitute(working_.substr(0, working_.size() - 2), bold, italic);
      }
      l.lock();
      expected_[working_] = m;
      working_.clear();
      changed_.notify_all();
      continue;
    }
    // New answers: written once they have stopped coming for a moment.
    const std::uint64_t seen = additions_;
    auto due = std::chrono::steady_clock::now() + kWriteDelay;
    if (wroteOnce) due = std::max(due, lastWrite + kWriteInterval);
    if (changed_.wait_until(l, due, [&] { return work() || additions_ != seen; })) continue;
    WriteCache(l);
    lastWrite = std::chrono::steady_clock::now();
    wroteOnce = true;
  }
  WriteCache(l);
}

void TFaceMatcher::SetUp() {
  config_.Config = FcConfigCreate();
  if (!config_.Config) throw EPlatformError("text: fontconfig could not create a configuration");
  fallback_ = std::make_unique<TFontFallback>(config_.Config);
  // Our substitution rules come first, so they see the names before the system's rules do.
  if (!FcConfigParseAndLoadFromMemory(config_.Config,
                                      reinterpret_cast<const FcChar8*>(kLythFontsConf), FcTrue))
    throw EPlatformError("text: the built-in font rules (lyth-fonts.conf) could not be parsed");
  // The system configuration (FONTCONFIG_FILE or the default fonts.conf): font directories,
  // caches and the distribution's rules.
  FcConfigParseAndLoad(config_.Config, nullptr, FcFalse);
  if (!FcConfigBuildFonts(config_.Config))
    throw EPlatformError("text: fontconfig could not build the font list");
  // Without a usable system configuration, scan the usual font directories directly.
  FcFontSet* fonts = FcConfigGetFonts(config_.Config, FcSetSystem);
  if (!fonts || fonts->nfont == 0) {
    for (const char* dir : {"/usr/share/fonts", "/usr/local/share/fonts"})
      FcConfigAppFontAddDir(config_.Config, reinterpret_cast<const FcChar8*>(dir));
  }
}

void TFaceMatcher::Started() {
  std::unique_lock<std::mutex> l(lock_);
  changed_.wait(l, [this] { return started_; });
  if (startError_) std::rethrow_exception(startError_);
}

void TFaceMatcher::Ready() {
  Started();
  {
    std::unique_lock<std::mutex> l(lock_);
    if (!setUpDone_ && thread_.joinable()) {
      wantSetUp_ = true;
      changed_.notify_all();
      changed_.wait(l, [this] { return setUpDone_; });
    }
  }
  if (!thread_.joinable() && !setUpDone_) SetUpFontConfig();
  std::lock_guard<std::mutex> l(lock_);
  if (setUpError_) std::rethrow_exception(setUpError_);
}

void TFaceMatcher::Added() {
  // The thread writes a moment after the last addition; it is woken only for the first.
  if (additions_++ == written_) changed_.notify_all();
}

void TFaceMatcher::RememberAdvance(const TFace& Face, unsigned Synth, int Ppem, unsigned Glyph,
                                   int Advance) {
  if (cachePath_.empty()) return;
  std::lock_guard<std::mutex> l(lock_);
  if (cache_.AddAdvance(Face.File, Face.Index, TMatchCache::AdvanceKey(Synth, Ppem, Glyph),
                        Advance))
    Added();
}

void TFaceMatcher::RememberPixels(const TFace& Face, unsigned Synth, int Ppem, unsigned Glyph,
                                  const TKnownGlyph& Pixels) {
  if (cachePath_.empty()) return;
  std::lock_guard<std::mutex> l(lock_);
  if (cache_.AddPixels(Face.File, Face.Index, TMatchCache::AdvanceKey(Synth, Ppem, Glyph), Pixels))
    Added();
}

unsigned long long TFaceMatcher::FallbackSorts() const {
  std::lock_guard<std::mutex> l(lock_);
  return setUpDone_ && fallback_ ? fallback_->Sorts() : 0;
}

bool TFaceMatcher::FontConfigStarted() const {
  std::lock_guard<std::mutex> l(lock_);
  return setUpDone_ && !setUpError_;
}

std::string TFaceMatcher::MatchKey(const std::string& family, bool bold, bool italic) {
  std::string key = family;
  key += '\0';
  key += char('0' + (bold ? 1 : 0) + (italic ? 2 : 0));
  return key;
}

void TFaceMatcher::Expect(const std::vector<std::pair<std::string, TFontStyles>>& Fonts) {
  std::size_t queued = 0;
  std::lock_guard<std::mutex> l(lock_);
  if (!thread_.joinable() || setUpError_ || startError_) return;
  for (const auto& [name, style] : Fonts) {
    if (name.empty() || queued == kMaxExpected) continue;
    const bool bold = style.Contains(fsBold), italic = style.Contains(fsItalic);
    std::string key = MatchKey(name, bold, italic);
    if (choices_.count(key) || expected_.count(key) || key == working_ ||
        (started_ && cache_.Find(key)) ||
        std::find(queue_.begin(), queue_.end(), key) != queue_.end())
      continue;
    // Names expected and never asked for (a form read again and again, with other fonts each
    // time) must not pile up: at most kMaxExpected are held, the answers first given up.
    while (queue_.size() + expected_.size() >= kMaxExpected && !expected_.empty()) {
      Free(expected_.begin()->second);
      expected_.erase(expected_.begin());
    }
    if (queue_.size() >= kMaxExpected) break;
    queue_.push_back(std::move(key));
    ++queued;
  }
  if (queued) changed_.notify_all();
}

bool TFaceMatcher::TakeExpected(const std::string& key, TMatched& out) {
  std::unique_lock<std::mutex> l(lock_);
  if (const auto q = std::find(queue_.begin(), queue_.end(), key); q != queue_.end()) {
    queue_.erase(q);  // not begun: the caller is quicker doing it now
    return false;
  }
  changed_.wait(l, [&] { return working_ != key; });
  const auto it = expected_.find(key);
  if (it == expected_.end()) return false;
  out = it->second;
  expected_.erase(it);
  return true;
}

TFaceMatcher::TFontConfigTurn::TFontConfigTurn(TFaceMatcher& Matcher) : matcher_(Matcher) {
  {
    std::lock_guard<std::mutex> l(matcher_.lock_);
    ++matcher_.wanting_;
  }
  matcher_.fc_.lock();
}

TFaceMatcher::TFontConfigTurn::~TFontConfigTurn() {
  matcher_.fc_.unlock();
  {
    std::lock_guard<std::mutex> l(matcher_.lock_);
    --matcher_.wanting_;
  }
  matcher_.changed_.notify_all();
}

void TFaceMatcher::Free(TMatched& m) {
  if (m.Pattern) FcPatternDestroy(m.Pattern);
  if (m.Best) FcPatternDestroy(m.Best);
  m = {};
}

FT_Face TFace::Open() {
  if (Face || OpenFailed) return Face;
  if (FT_New_Face(Library, File.c_str(), Index, &Face) != 0) {
    Face = nullptr;
    OpenFailed = true;
    return nullptr;
  }
  if (Loads) ++*Loads;
  // The character map the face was read with.
  if (Symbol)
    FT_Select_Charmap(Face, FT_ENCODING_MS_SYMBOL);
  else
    FT_Select_Charmap(Face, FT_ENCODING_UNICODE);
  return Face;
}

namespace {

TFaceRecord RecordOf(const TFace& f) {
  TFaceRecord r;
  r.Name = f.Name;
  r.Symbol = f.Symbol;
  r.Latin = f.Latin;
  r.Bold = f.Bold;
  r.Italic = f.Italic;
  r.UnitsPerEm = f.UnitsPerEm;
  r.WinAscent = f.WinAscent;
  r.WinDescent = f.WinDescent;
  r.UnderlinePosition = f.UnderlinePosition;
  r.UnderlineThickness = f.UnderlineThickness;
  r.StrikeoutPosition = f.StrikeoutPosition;
  r.StrikeoutSize = f.StrikeoutSize;
  r.GlyphOf.assign(f.GlyphOf.begin(), f.GlyphOf.end());
  return r;
}

void FillFrom(TFace& f, const TFaceRecord& r) {
  f.Name = r.Name;
  f.Symbol = r.Symbol;
  f.Latin = r.Latin;
  f.Bold = r.Bold;
  f.Italic = r.Italic;
  f.UnitsPerEm = r.UnitsPerEm;
  f.WinAscent = r.WinAscent;
  f.WinDescent = r.WinDescent;
  f.UnderlinePosition = r.UnderlinePosition;
  f.UnderlineThickness = r.UnderlineThickness;
  f.StrikeoutPosition = r.StrikeoutPosition;
  f.StrikeoutSize = r.StrikeoutSize;
  for (std::size_t c = 0; c < 256; ++c) f.GlyphOf[c] = FT_UInt(r.GlyphOf[c]);
}

// Reads what text layout needs from the face's file: false when it does not open or is no
// scalable face.
bool ReadTables(TFace& f) {
  if (!f.Open()) return false;
  FT_Face face = f.Face;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
  f.Name = face->family_name ? face->family_name : "";
  if (face->style_name && *face->style_name) f.Name += std::string(" ") + face->style_name;

  // Character map: Unicode, or a symbol map at U+F000 as the platform's symbol fonts use.
  bool unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  bool symbol = !unicode && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
  f.Symbol = symbol;
  f.Latin = true;
  for (int c = 0; c < 256; ++c) {
    char32_t u = char32_t(c);
    FT_UInt gi = FT_Get_Char_Index(face, symbol ? FT_ULong(0xF000 + c) : FT_ULong(u));
    f.GlyphOf[std::size_t(c)] = gi;
    if (IsLatinLetter(u) && gi == 0) f.Latin = false;
  }

  f.UnitsPerEm = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  bool os2Valid = os2 && os2->version != 0xFFFF;
  if (os2Valid && int(os2->usWinAscent) + int(os2->usWinDescent) > 0) {
    f.WinAscent = os2->usWinAscent;
    f.WinDescent = os2->usWinDescent;
  } else if (hhea && hhea->Ascender - hhea->Descender > 0) {
    f.WinAscent = hhea->Ascender;
    f.WinDescent = -hhea->Descender;
  } else if (face->ascender - face->descender > 0) {
    f.WinAscent = face->ascender;
    f.WinDescent = -face->descender;
  } else {
    f.WinAscent = f.UnitsPerEm * 4 / 5;
    f.WinDescent = f.UnitsPerEm / 5;
  }
  f.Bold = os2Valid && os2->usWeightClass > 0 ? os2->usWeightClass >= 600
                                              : (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  f.Italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  f.WinAscent = std::max(f.WinAscent, 1);
  f.WinDescent = std::max(f.WinDescent, 0);
  f.UnderlinePosition = face->underline_position;
  f.UnderlineThickness = face->underline_thickness;
  if (f.UnderlineThickness <= 0) f.UnderlineThickness = std::max(1, f.UnitsPerEm / 20);
  if (f.UnderlinePosition >= 0) f.UnderlinePosition = -f.UnitsPerEm / 10;
  if (os2Valid && os2->yStrikeoutSize > 0 && os2->yStrikeoutPosition > 0) {
    f.StrikeoutPosition = os2->yStrikeoutPosition;
    f.StrikeoutSize = os2->yStrikeoutSize;
  } else {
    f.StrikeoutPosition = f.UnitsPerEm * 3 / 10;
    f.StrikeoutSize = f.UnderlineThickness;
  }
  return true;
}

}  // namespace

TFace* TFaceMatcher::OpenFace(const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
  auto f = std::make_unique<TFace>();
  f->Library = library_.Lib;
  f->Loads = &faceLoads_;
  f->File = file;
  f->Index = index;
  bool recorded = false;
  {
    // A face the cache file knows is not opened until a glyph is loaded from it.
    std::lock_guard<std::mutex> l(lock_);
    if (const TFaceRecord* record = cache_.FaceOf(file, index)) {
      FillFrom(*f, *record);
      recorded = true;
    }
  }
  if (!recorded && !ReadTables(*f)) return nullptr;  // f closes the face
  f->Id = unsigned(faces_.size()) + 1;
  {
    std::lock_guard<std::mutex> l(lock_);
    cache_.NoteFile(file);
    if (const TKnownGlyphs* known = cache_.GlyphsOf(file, index)) f->Known = *known;
    if (!recorded && cache_.AddFace(file, index, RecordOf(*f))) Added();
  }
  TFace* result = f.get();
  faces_.emplace(key, std::move(f));
  return result;
}

// The face of a font pattern if it is usable: outline, Latin letters, opens in FreeType.
TFace* TFaceMatcher::UsableFace(FcPattern* font) {
  if (!PatternIsOutline(font) || !PatternHasLatin(font)) return nullptr;
  std::string file = PatternString(font, FC_FILE);
  if (file.empty()) return nullptr;
  TFace* face = OpenFace(file, PatternInt(font, FC_INDEX, 0));
  return face && face->Latin ? face : nullptr;
}

// What the face lacks of the wanted style is synthesised. The face's own tables decide, since
// fontconfig's matched pattern already reports a synthesised style as the face's.
TFaceChoice TFaceMatcher::Choose(TFace* face, int wantWeight, int wantSlant) {
  TFaceChoice c{face, 0};
  if (wantWeight >= FC_WEIGHT_DEMIBOLD && !face->Bold) c.Synth |= kSynthBold;
  if (wantSlant != FC_SLANT_ROMAN && !face->Italic) c.Synth |= kSynthItalic;
  return c;
}

TFaceMatcher::TMatched TFaceMatcher::Substitute(const std::string& family, bool bold, bool italic) {
  TMatched m;
  TPatternPtr pattern(FcPatternCreate());
  if (!pattern) return m;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(config_.Config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  // The rules may change the style (a black face asks for bold): synthesis follows them.
  m.WantWeight = PatternInt(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
  m.WantSlant = PatternInt(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcResult result = FcResultNoMatch;
  m.Best = FcFontMatch(config_.Config, pattern.get(), &result);
  m.Pattern = pattern.release();
  return m;
}

// Best face for the name and style, or nullptr when fontconfig offers nothing usable.
TFaceChoice TFaceMatcher::Match(const std::string& family, bool bold, bool italic,
                                TCachedMatch& found) {
  TMatched m;
  // After the set-up the thread is at the names queued; before it, it has begun none.
  Ready();
  if (!TakeExpected(MatchKey(family, bold, italic), m)) {
    const TFontConfigTurn turn(*this);
    m = Substitute(family, bold, italic);
  }
  const TPatternPtr pattern(m.Pattern), best(m.Best);
  if (!pattern) return {};
  found.WantWeight = m.WantWeight;
  found.WantSlant = m.WantSlant;
  if (best) {
    if (TFace* face = UsableFace(best.get())) return Choose(face, m.WantWeight, m.WantSlant);
  }
  // The best match is unusable (a symbol face, a bitmap face): walk the ranked list.
  const TFontConfigTurn turn(*this);
  FcResult sortResult = FcResultNoMatch;
  TFontSetPtr sorted(FcFontSort(config_.Config, pattern.get(), FcFalse, nullptr, &sortResult));
  if (sorted) {
    for (int i = 0; i < sorted->nfont; ++i) {
      if (TFace* face = UsableFace(sorted->fonts[i]))
        return Choose(face, m.WantWeight, m.WantSlant);
    }
  }
  return {};
}

TFaceChoice TFaceMatcher::Resolve(const std::string& name, TFontStyles style) {
  bool bold = style.Contains(fsBold);
  bool italic = style.Contains(fsItalic);
  std::string key = MatchKey(name, bold, italic);
  if (auto it = choices_.find(key); it != choices_.end()) return it->second;
  ++resolutions_;
  TFaceChoice choice;
  std::unique_lock<std::mutex> l(lock_);
  const TCachedMatch* known = cache_.Find(key);
  const TCachedMatch cached = known ? *known : TCachedMatch{};
  l.unlock();
  if (known) {
    // The file's answer, if the face is still what it was; otherwise none of its answers is
    // trusted and fontconfig answers.
    if (TFace* face = OpenFace(cached.File, cached.Index); face && face->Latin) {
      choice = Choose(face, cached.WantWeight, cached.WantSlant);
      ++cachedResolutions_;
    } else {
      l.lock();
      cache_.Forget();
      Added();
      l.unlock();
    }
  }
  if (!choice.Face) {
    TCachedMatch found;
    if (!name.empty()) choice = Match(name, bold, italic, found);
    if (!choice.Face) choice = Match("sans-serif", bold, italic, found);
    if (!choice.Face)
      throw EPlatformError("text: no usable font (outline face with Latin letters) found for \"" +
                           name + "\"; is a font package such as fonts-dejavu-core installed?");
    found.File = choice.Face->File;
    found.Index = choice.Face->Index;
    l.lock();
    cache_.Add(key, found);
    Added();
  }
  if (choices_.size() >= kMaxCachedRequests) choices_.clear();
  choices_.emplace(std::move(key), choice);
  return choice;
}

TInstance& TFaceMatcher::Get(const TFontRequest& Request) {
  if (auto it = instances_.find(Request); it != instances_.end()) return it->second;
  Started();
  TFaceChoice choice = Resolve(Request.Name, Request.Style);
  const TFace& f = *choice.Face;
  TInstance in;
  in.Face = choice.Face;
  in.Synth = choice.Synth;
  const long long upem = f.UnitsPerEm;
  const long long cellUnits = f.WinAscent + f.WinDescent;
  if (Request.Height > 0) {
    // Cell height: the em follows from the cell, the cell is exactly what was asked.
    int cell = std::min(Request.Height, kMaxCellPixels);
    in.Ppem =
        std::clamp(RoundToInt(double(cell) * double(upem) / double(cellUnits)), 1, kMaxEmPixels);
    in.Ascent = RoundToInt(double(cell) * f.WinAscent / double(cellUnits));
    in.Descent = cell - in.Ascent;
  } else {
    long long em = Request.Height == 0 ? kDefaultEmPixels : -(long long)Request.Height;
    in.Ppem = int(std::clamp<long long>(em, 1, kMaxEmPixels));
    in.Ascent = CeilMulDiv(f.WinAscent, in.Ppem, upem);
    in.Descent = CeilMulDiv(f.WinDescent, in.Ppem, upem);
  }
  const double scale = double(in.Ppem) / double(upem);
  in.UnderlineThickness = std::max(1, RoundToInt(f.UnderlineThickness * scale));
  int top = RoundToInt(-f.UnderlinePosition * scale - in.UnderlineThickness / 2.0);
  in.UnderlineTop = std::clamp(top, 1, std::max(1, in.Descent - in.UnderlineThickness));
  in.StrikeoutThickness = std::max(1, RoundToInt(f.StrikeoutSize * scale));
  in.StrikeoutTop = -std::max(1, RoundToInt(f.StrikeoutPosition * scale));
  in.Slots.push_back(choice);
  in.Family = Request.Name.empty() ? "sans-serif" : Request.Name;
  in.Bold = Request.Style.Contains(fsBold);
  in.Italic = Request.Style.Contains(fsItalic);
  if (instances_.size() >= kMaxCachedRequests) {
    instances_.clear();
    ++generation_;
  }
  return instances_.emplace(Request, in).first->second;
}

int TFaceMatcher::FallbackSlot(TInstance& In, char32_t C, int Previous) {
  if (Previous > 0 && GlyphIndexOf(*In.Slots[std::size_t(Previous)].Face, C)) return Previous;
  std::string key = MatchKey(In.Family, In.Bold, In.Italic);
  key.append(reinterpret_cast<const char*>(&C), sizeof C);
  auto it = fallbackChoices_.find(key);
  if (it == fallbackChoices_.end()) {
    TFaceChoice found;
    Ready();
    const TFontConfigTurn turn(*this);
    fallback_->Find(In.Family, In.Bold, In.Italic, C, [&](const std::string& file, int index) {
      TFace* face = OpenFace(file, index);
      if (!face || !GlyphIndexOf(*face, C)) return false;
      found = Choose(face, In.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR,
                     In.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
      return true;
    });
    if (fallbackChoices_.size() >= kMaxCachedFallbacks) fallbackChoices_.clear();
    it = fallbackChoices_.emplace(std::move(key), found).first;
  }
  const TFaceChoice& choice = it->second;
  if (!choice.Face) return 0;
  for (std::size_t s = 1; s < In.Slots.size(); ++s)
    if (In.Slots[s].Face == choice.Face && In.Slots[s].Synth == choice.Synth) return int(s);
  In.Slots.push_back(choice);
  return int(In.Slots.size() - 1);
}

}  // namespace lyth::text
