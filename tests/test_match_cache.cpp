// The face matcher's cache file: a start whose file holds answers every name it has seen from the
// file without starting fontconfig, with the faces fontconfig gives (their tables read from the
// file: no font file is opened until a glyph is loaded), and knows the advances of the glyphs
// loaded before without loading them (they are loaded when drawn, as FreeType draws them, or
// take the pixels FreeType drew in the earlier run); a file that is missing,
// truncated, altered, foreign or stale (the environment, a configuration file, an included file
// that appears, a matched font file) is not used and is written anew; no file is written where
// its folder cannot be made or written; writing leaves nothing but the file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "lyth/platform/text/FaceMatcher.h"
#include "lyth/platform/text/GlyphCache.h"
#include "lyth/platform/text/MatchCache.h"

namespace lyth {
namespace {

// The demo's fonts, a name nothing has, no name at all; cell and em heights.
const TFontRequest kRequests[] = {
    {"Times New Roman", -70, {fsBold, fsItalic, fsUnderline}},
    {"Impact", 25, {fsItalic}},
    {"Bookman Old Style", -19, {fsBold}},
    {"Times New Roman", -32, {}},
    {"Arial", -26, {}},
    {"Arial Black", -70, {}},
    {"Arial Narrow", -42, {fsBold}},
    {"MS Sans Serif", -11, {}},
    {"No Such Family 4711", -13, {fsItalic}},
    {"", 0, {}},
};

struct TAnswer {
  std::string Name, File;
  int Index = 0;
  unsigned Synth = 0;
  int Ppem = 0, Ascent = 0, Descent = 0;
  int UnderlineTop = 0, UnderlineThickness = 0, StrikeoutTop = 0, StrikeoutThickness = 0;
  bool Latin = false, Bold = false, Italic = false, Symbol = false;
  std::vector<unsigned> GlyphOf;
  friend bool operator==(const TAnswer&, const TAnswer&) = default;
};

std::vector<TAnswer> Answers(text::TFaceMatcher& Matcher) {
  std::vector<TAnswer> out;
  for (const TFontRequest& r : kRequests) {
    const text::TInstance& in = Matcher.Get(r);
    const text::TFace& f = *in.Face;
    out.push_back({f.Name, f.File, f.Index, in.Synth, in.Ppem, in.Ascent, in.Descent,
                   in.UnderlineTop, in.UnderlineThickness, in.StrikeoutTop, in.StrikeoutThickness,
                   f.Latin, f.Bold, f.Italic, f.Symbol,
                   std::vector<unsigned>(f.GlyphOf.begin(), f.GlyphOf.end())});
  }
  return out;
}

std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
}

std::vector<std::string> Entries(const std::string& Dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(Dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

// A mtime one hour back, so that a change is seen even on file systems with coarse times.
void Touch(const std::string& Path) {
  timeval times[2];
  gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(utimes(Path.c_str(), times), 0) << Path;
}

class MatchCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/lyth-match-cache-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/cache/font-matches";
    text::TFaceMatcher plain("");
    reference_ = Answers(plain);
  }
  void TearDown() override {
    unsetenv("FONTCONFIG_FILE");
    unsetenv("FC_LANG");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // A matcher on the cache file: its answers, whether fontconfig started and how many names the
  // file answered. The file is written when the matcher ends.
  // The advances of a text's glyphs in every requested font, taken as a caption's measure takes
  // them (known advances suffice), and how many glyphs FreeType loaded for them.
  struct TRun {
    std::vector<TAnswer> Answers;
    bool FontConfig = false;
    std::uint64_t Cached = 0;
    std::vector<int> Advances;
    std::uint64_t Loads = 0;
    std::uint64_t FaceLoads = 0;
  };
  TRun Run(const std::string& Path) {
    text::TFaceMatcher m(Path);
    text::TGlyphCache glyphs;
    glyphs.OnLoaded = [&m](const text::TFace& Face, unsigned Synth, int Ppem, FT_UInt Gi,
                           int Advance) { m.RememberAdvance(Face, Synth, Ppem, Gi, Advance); };
    TRun r;
    r.Answers = Answers(m);
    for (const TFontRequest& request : kRequests) {
      text::TInstance& in = m.Get(request);
      for (char c : std::string("Lyth Pack 100% &")) {
        const FT_UInt gi = text::TFaceMatcher::GlyphIndexOf(*in.Face, char32_t(c));
        r.Advances.push_back(glyphs.Glyph(*in.Face, in.Synth, in.Ppem, gi, false, true).Advance);
      }
    }
    r.Loads = glyphs.Renders();
    r.FaceLoads = m.FaceLoads();
    r.FontConfig = m.FontConfigStarted();
    r.Cached = m.CachedResolutions();
    return r;
  }
  // A cold start writes the file; the next start answers everything from it, and loads no glyph
  // for the advances.
  void ExpectColdThenWarm(const std::string& What, const std::vector<TAnswer>& Expected) {
    SCOPED_TRACE(What);
    const TRun plain = Run("");
    EXPECT_EQ(plain.Answers, Expected);
    const TRun cold = Run(path_);
    EXPECT_EQ(cold.Answers, Expected);
    EXPECT_TRUE(cold.FontConfig);
    EXPECT_EQ(cold.Cached, 0u);
    EXPECT_EQ(cold.Advances, plain.Advances);
    EXPECT_EQ(cold.Loads, plain.Loads);
    const TRun warm = Run(path_);
    EXPECT_EQ(warm.Answers, Expected);
    EXPECT_FALSE(warm.FontConfig);
    EXPECT_EQ(warm.Cached, std::size(kRequests));
    EXPECT_EQ(warm.Advances, plain.Advances);
    EXPECT_EQ(warm.Loads, 0u);
    // No font file opened either: the faces' tables came from the file too.
    EXPECT_GT(cold.FaceLoads, 0u);
    EXPECT_EQ(warm.FaceLoads, 0u);
  }

  std::string Conf() {
    const std::string conf = dir_ + "/conf";
    mkdir(conf.c_str(), 0700);
    return conf;
  }

  std::string dir_, path_;
  std::vector<TAnswer> reference_;
};

TEST_F(MatchCacheTest, AWarmStartAnswersFromTheFileWithoutFontConfig) {
  ExpectColdThenWarm("first start", reference_);
  // Only the file is left in its folder (the temporary file was renamed over it).
  EXPECT_EQ(Entries(dir_ + "/cache"), std::vector<std::string>{"font-matches"});

  // A name the file lacks starts fontconfig, and is answered from the file next time.
  {
    text::TFaceMatcher m(path_);
    EXPECT_EQ(Answers(m), reference_);
    EXPECT_EQ(m.Get({"DejaVu Serif", -12, {fsBold}}).Face->Name, "DejaVu Serif Bold");
    EXPECT_TRUE(m.FontConfigStarted());
  }
  text::TFaceMatcher m(path_);
  EXPECT_EQ(m.Get({"DejaVu Serif", -12, {fsBold}}).Face->Name, "DejaVu Serif Bold");
  EXPECT_EQ(Answers(m), reference_);
  EXPECT_FALSE(m.FontConfigStarted());

  // A character past U+00FF is looked up in the face itself: its file is opened then.
  text::TInstance& in = m.Get({"Arial", -12, {}});
  text::TFaceMatcher plain("");
  const std::uint64_t opened = m.FaceLoads();
  const FT_UInt quote = text::TFaceMatcher::GlyphIndexOf(*in.Face, U'\u2019');
  EXPECT_NE(quote, 0u);
  EXPECT_EQ(quote,
            text::TFaceMatcher::GlyphIndexOf(*plain.Get({"Arial", -12, {}}).Face, U'\u2019'));
  EXPECT_EQ(m.FaceLoads(), opened + 1);
  // A character no face of the font has needs fontconfig's ranking: it is started then.
  m.FallbackSlot(in, U'\u65e5', 0);
  EXPECT_TRUE(m.FontConfigStarted());
}

TEST_F(MatchCacheTest, UnusableFilesAreIgnoredAndWrittenAnew) {
  ExpectColdThenWarm("first start", reference_);
  const std::string good = ReadAll(path_);
  ASSERT_GT(good.size(), 100u);
  const std::size_t middle = good.size() / 2;
  std::string flipped = good;
  flipped[middle] = char(flipped[middle] ^ 0x01);
  std::string sameLength = good;  // a digit changed and the checksum line kept
  const std::size_t digit = sameLength.find_first_of("0123456789", middle);
  sameLength[digit] = sameLength[digit] == '9' ? '8' : '9';
  const struct {
    const char* What;
    std::string Text;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, middle)},
      {"its last byte missing", good.substr(0, good.size() - 1)},
      {"a bit flipped", flipped},
      {"a digit changed", sameLength},
      {"doubled", good + good},
      {"foreign", "[Desktop Entry]\nName=Something else\n"},
      {"binary", std::string(4, '\0') + "\x01\xff\xfe lyth font matches 1\n"},
      {"past the size limit", std::string(text::TMatchCache::kMaxFileBytes + 1, 'x')},
  };
  for (const auto& c : cases) {
    WriteAll(path_, c.Text);
    ExpectColdThenWarm(c.What, reference_);
    EXPECT_EQ(ReadAll(path_), good) << c.What;
  }
  // A folder in the file's place.
  std::remove(path_.c_str());
  ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
  const TRun blocked = Run(path_);
  EXPECT_EQ(blocked.Answers, reference_);
  EXPECT_TRUE(blocked.FontConfig);
}

// An answer the file holds that is not a usable face (the file is still as recorded): none of
// the file's answers is used, fontconfig answers, and the file is written anew.
TEST_F(MatchCacheTest, AnAnswerThatIsNoFaceIsNotTrusted) {
  ExpectColdThenWarm("first start", reference_);
  const std::string notAFont = dir_ + "/not-a-font.ttf";
  WriteAll(notAFont, "no font here");
  text::TMatchCache cache(path_, "");
  {
    // The file's own key: the matcher's versions are read back from the file's first line.
    const std::string text = ReadAll(path_);
    const std::size_t from = text.find(':') + 1, to = text.find('\n', from);
    cache = text::TMatchCache(path_, text.substr(from, to - from));
  }
  ASSERT_TRUE(cache.Load());
  std::string key = "Arial";
  key += '\0';
  key += '0';
  cache.Add(key, {notAFont, 0, 80, 0});
  ASSERT_TRUE(cache.Write());
  const TRun r = Run(path_);
  EXPECT_EQ(r.Answers, reference_);
  EXPECT_TRUE(r.FontConfig);
  // The names before "Arial" were answered by the file, none after it; the file written holds
  // only what fontconfig answered, so those are matched again once.
  EXPECT_EQ(r.Cached, 4u);
  const TRun again = Run(path_);
  EXPECT_EQ(again.Answers, reference_);
  EXPECT_EQ(again.Cached, std::size(kRequests) - 4);
  const TRun warm = Run(path_);
  EXPECT_EQ(warm.Answers, reference_);
  EXPECT_FALSE(warm.FontConfig);
  EXPECT_EQ(warm.Cached, std::size(kRequests));
}

TEST_F(MatchCacheTest, AStaleFileIsNotUsed) {
  // A configuration of our own that reads the system's, and names a file that is not there.
  // (In a folder of its own: the folder of a configuration file is part of the fingerprint.)
  const std::string conf = Conf() + "/fonts.conf", extra = Conf() + "/extra.conf";
  WriteAll(conf,
           "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
           "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
           "  <include ignore_missing=\"yes\">extra.conf</include>\n</fontconfig>\n");
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  ExpectColdThenWarm("own configuration", reference_);

  Touch(conf);
  ExpectColdThenWarm("the configuration file changed", reference_);

  WriteAll(extra, "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n");
  ExpectColdThenWarm("an included file appeared", reference_);

  setenv("FC_LANG", "de", 1);
  ExpectColdThenWarm("the environment changed", reference_);
  unsetenv("FC_LANG");
  unsetenv("FONTCONFIG_FILE");
  ExpectColdThenWarm("the system's configuration again", reference_);
}

TEST_F(MatchCacheTest, AMatchedFontFileThatChangedMakesTheFileStale) {
  // A configuration with one font folder: a copy of one face is all there is to match.
  const std::string fonts = dir_ + "/fonts", font = fonts + "/Only.ttf";
  ASSERT_EQ(mkdir(fonts.c_str(), 0700), 0);
  WriteAll(font, ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const std::string conf = Conf() + "/fonts.conf";
  WriteAll(conf, "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + fonts + "</dir>\n  <cachedir>" +
                     dir_ + "/fc-cache</cachedir>\n</fontconfig>\n");
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  std::vector<TAnswer> only;
  {
    text::TFaceMatcher plain("");
    only = Answers(plain);
  }
  for (const TAnswer& a : only) EXPECT_EQ(a.File, font);
  ExpectColdThenWarm("one font", only);
  Touch(font);
  ExpectColdThenWarm("the font file changed", only);
}

// A glyph whose advance was known is loaded when it is drawn (or rasterised), and its pixels and
// metrics are those of a glyph loaded and drawn at once; once drawn, its pixels are known too, and
// the next run draws it without loading it.
TEST_F(MatchCacheTest, GlyphsOfKnownAdvancesAreDrawnAsFreeTypeDrawsThem) {
  ExpectColdThenWarm("first start", reference_);
  text::TFaceMatcher plainMatcher("");
  text::TGlyphCache plain;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "advances known" : "pixels known");
    text::TFaceMatcher m(path_);
    text::TGlyphCache known;
    known.OnDrawn = [&m](const text::TGlyph& G) {
      m.RememberPixels(*G.Face, G.Synth, G.Ppem, G.Gi, G.Known());
    };
    int drawn = 0;
    for (const TFontRequest& request : kRequests) {
      SCOPED_TRACE(request.Name + " " + std::to_string(request.Height));
      text::TInstance& p = plainMatcher.Get(request);
      text::TInstance& k = m.Get(request);
      for (char c : std::string("Lyth Pack 100% &")) {
        const FT_UInt gi = text::TFaceMatcher::GlyphIndexOf(*k.Face, char32_t(c));
        const text::TGlyph& want = plain.Glyph(*p.Face, p.Synth, p.Ppem, gi);
        const std::uint64_t loads = known.Renders();
        text::TGlyph& g = known.Glyph(*k.Face, k.Synth, k.Ppem, gi, false, true);
        EXPECT_EQ(g.Advance, want.Advance);
        EXPECT_EQ(known.Renders(), loads);
        // Every other glyph drawn through Glyph, the others rasterised as a layout does.
        if (++drawn % 2) {
          known.Rasterise(g);
        } else {
          known.Glyph(*k.Face, k.Synth, k.Ppem, gi);
        }
        const text::TGlyph& got = known.Glyph(*k.Face, k.Synth, k.Ppem, gi);
        EXPECT_EQ(got.Advance, want.Advance);
        EXPECT_EQ(got.Left, want.Left);
        EXPECT_EQ(got.Top, want.Top);
        EXPECT_EQ(got.Width, want.Width);
        EXPECT_EQ(got.Rows, want.Rows);
        EXPECT_EQ(got.Bits, want.Bits);
        EXPECT_LE(known.Renders(), loads + (round == 0 ? 1 : 0));
      }
    }
    if (round == 0) {
      EXPECT_GT(known.Renders(), 0u);
    } else {
      EXPECT_EQ(known.Renders(), 0u);
    }
    EXPECT_FALSE(m.FontConfigStarted());
  }
}

TEST_F(MatchCacheTest, NothingIsWrittenWhereTheFolderCannotBeWritten) {
  const std::string file = dir_ + "/a-file";
  WriteAll(file, "x");
  for (const std::string& path : {file + "/cache/font-matches", std::string("/proc/lyth/m")}) {
    SCOPED_TRACE(path);
    for (int round = 0; round < 2; ++round) {
      const TRun r = Run(path);
      EXPECT_EQ(r.Answers, reference_);
      EXPECT_TRUE(r.FontConfig);
    }
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0);
  }
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"a-file"});
}

TEST(MatchCacheDefault, ThePathFollowsTheCacheFolder) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const std::string saved = xdg ? xdg : "";
  unsetenv("LYTH_FONT_CACHE");
  setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
  EXPECT_EQ(text::TMatchCache::DefaultPath(),
            "/somewhere/cache/lyth/font-matches-test_match_cache");
  setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') {
    EXPECT_EQ(text::TMatchCache::DefaultPath(),
              std::string(home) + "/.cache/lyth/font-matches-test_match_cache");
  }
  setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
  for (const char* off : {"off", "0"}) {
    setenv("LYTH_FONT_CACHE", off, 1);
    EXPECT_EQ(text::TMatchCache::DefaultPath(), "") << off;
  }
  setenv("LYTH_FONT_CACHE", "on", 1);
  EXPECT_NE(text::TMatchCache::DefaultPath(), "");
  unsetenv("LYTH_FONT_CACHE");
  if (xdg)
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace lyth
