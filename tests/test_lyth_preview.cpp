// lyth-preview as a designer runs it: the built program on form files, its pictures compared
// with the demo's own snapshot and with the demo driven headlessly in this process the way the
// showcase tests drive it, its reports of bad form files and bad command lines.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/platform/base/Version.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/graphics/Png.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Headless.h"

namespace lyth {
namespace {

using lyth::testing::AdvanceClock;
using lyth::testing::ReadFileText;
using lyth::testing::RunProgram;
using lyth::testing::TProgramResult;

// LYTH_SOURCE_DIR is fixed when the tests are built, so the path is absolute and does not depend
// on the folder the tests are started from.
const std::string kDemoForm = std::string(LYTH_SOURCE_DIR) + "/demo/Main.lfm";
// The demo's form names the components' own pictures in ../controls, outside its folder.
const std::string kOutside = "--allow-outside-pictures";

// Decoded pixels with their size. A default TPng is 0 x 0 with no bytes, which is also what Render
// returns when the tool fails.
struct TPng {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;  // red, green, blue, row after row
  // Compares the size as well as the bytes: a 2 x 3 and a 3 x 2 picture hold 18 bytes each but are
  // never equal. The != that EXPECT_NE needs is derived from this operator.
  bool operator==(const TPng&) const = default;
};

// The pixels are the return value; the width and height come back through the two reference
// arguments.
TPng LoadPng(const std::string& File) {
  TPng p;
  p.Rgb = LoadPngRgb(File, p.Width, p.Height);
  return p;
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. A check
// for exactly 1 therefore also fails on a message that lacks its newline.
int CountLines(const std::string& Text) {
  int n = 0;
  for (char c : Text) n += c == '\n';
  return n;
}

// The demo in this process on the headless backend, driven as tests/test_demo.cpp drives it.
class TShowcase {
 public:
  // The backend must be in place before the application is initialized and the form is created on
  // it. RunUntilIdle then works off what showing the form has queued, so that input and pixel
  // reads start from a settled window.
  TShowcase() {
    auto owned = std::make_unique<THeadlessBackend>();
    // The raw pointer is taken before the move, since owned is null afterwards.
    headless_ = owned.get();
    SetBackend(std::move(owned));
    Application->Initialize();
    Application->CreateForm(MainForm);
    MainForm->Show();
    Application->RunUntilIdle();
  }
  // Taken down in the reverse order of the constructor: the application is reset while its backend
  // is still there. MainForm is a global, so it is cleared for the next TShowcase to fill again.
  ~TShowcase() {
    Application->Reset();
    SetBackend(nullptr);
    MainForm = nullptr;
  }
  // The middle in client coordinates, turned into screen coordinates because the mouse calls take
  // those. The division rounds down: a control 25 wide is met at 12.
  static TPoint CentreOf(const TControl* C) {
    return C->ClientToScreen({C->Width() / 2, C->Height() / 2});
  }
  // Moves the backend's clock on by 1000 after the click, so that pixels read next show the state
  // reached by then and not the moment of the click.
  void ClickOn(const TControl* C) {
    const TPoint p = CentreOf(C);
    headless_->Click(p.X, p.Y);
    AdvanceClock(*headless_, 1000);
  }
  // The pointer first goes to (10, 10), which lies off the demo's window, so that reaching the
  // control is a fresh entry even when an earlier ClickOn left the pointer inside the window. The
  // wait of 600 afterwards gives the hint time to appear; AroundBalloon needs it on the screen.
  void HoverOn(const TControl* C) {
    headless_->MoveMouse(10, 10);
    AdvanceClock(*headless_, 100);
    const TPoint p = CentreOf(C);
    headless_->MoveMouse(p.X, p.Y);
    AdvanceClock(*headless_, 600);
  }
  // The window's pixels as last presented.
  TPng Window() const {
    const TPixelView v = headless_->PresentedPixels(MainForm->NativeWindow());
    return Cut(v, {0, 0, v.Width, v.Height});
  }
  // The screen around the window and the hint balloon.
  TPng AroundBalloon() const {
    // The smallest rectangle holding both windows: the lesser left and top, the greater right and
    // bottom. It can include desktop that belongs to neither window, which is why the pixels come
    // from the whole screen and not from the two surfaces.
    TRect r = MainForm->NativeWindow()->Bounds();
    const TRect b = Application->HintWindow()->NativeWindow()->Bounds();
    r = {std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
         std::max(r.Bottom, b.Bottom)};
    int w = 0, h = 0;
    std::vector<std::uint8_t> screen = headless_->CaptureScreen(w, h);
    // Wraps the captured bytes without copying them: rows of w * 3 bytes, 3 bytes a pixel. The
    // view points into screen, which must live until Cut returns.
    return Cut({screen.data(), w, h, std::ptrdiff_t(w) * 3, 3}, r);
  }

 private:
  // Copies the rectangle R out of V, right and bottom edges excluded. R is not clipped, so it has
  // to lie within the view.
  static TPng Cut(const TPixelView& V, const TRect& R) {
    TPng p;
    p.Width = R.Width();
    p.Height = R.Height();
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x) {
        // The view holds blue, green, red, while TPng holds red, green, blue; the order is turned
        // here so that the result can be compared with a loaded PNG. The bytes 0, 0, 255 become
        // 255, 0, 0.
        const std::uint8_t* px = V.At(x, y);
        p.Rgb.insert(p.Rgb.end(), {px[2], px[1], px[0]});
      }
    return p;
  }

  // Not owned: the backend was handed to SetBackend, and this pointer serves for driving it while
  // the showcase lives.
  THeadlessBackend* headless_ = nullptr;
};

// The demo's form with one piece of text replaced, its pictures named by absolute paths.
std::string DemoFormWith(const std::string& From, const std::string& To) {
  std::string text = ReadFileText(kDemoForm);
  const std::size_t at = text.find(From);
  // Replaces the first occurrence alone; text that does not contain From is left as it was.
  if (at != std::string::npos) text.replace(at, From.size(), To);
  const std::string dir = std::string(LYTH_SOURCE_DIR) + "/demo/";
  // Puts the demo's folder behind each "{@", so "{@pictures/a.bmp}" becomes
  // "{@<source>/demo/pictures/a.bmp}". Stepping on by 2 keeps find from meeting the same "{@"
  // again. The insertion adds no line, so places reported further down keep their line numbers.
  for (std::size_t i = 0; (i = text.find("{@", i)) != std::string::npos; i += 2)
    text.insert(i + 2, dir);
  return text;
}

// Gives each test a temporary folder of its own for forms, pictures and the error output, removed
// with its contents at the end. Render builds on Preview, and Preview on Run.
class LythPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "lyth_preview_XXXXXX";
    // mkdtemp writes the unique name over the six X's in place, which is why it gets the string's
    // own buffer; the finished path is then kept in dir_.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Forms a path and creates nothing. Name may hold a subfolder, which the test has to create
  // before writing into it.
  std::string File(const std::string& Name) const { return dir_ + "/" + Name; }
  // Binary mode keeps the bytes as given. The stream is a temporary, closed at the end of its
  // statement, so the file is complete before a program is started on it. An existing file of that
  // name is overwritten, which the loops over cases rely on.
  std::string Write(const std::string& Name, const std::string& Text) const {
    std::ofstream(File(Name), std::ios::binary) << Text;
    return File(Name);
  }
  // The program's path goes in front as the first argument. All runs of a test share one
  // stderr.txt, so a test reads an earlier run's messages from the returned result and not from
  // the file.
  TProgramResult Run(const std::string& Program, std::vector<std::string> Args) const {
    Args.insert(Args.begin(), Program);
    return RunProgram(Args, File("stderr.txt"));
  }
  TProgramResult Preview(std::vector<std::string> Args) const {
    return Run(LYTH_PREVIEW_PROGRAM, std::move(Args));
  }
  // The tool's picture of the demo's form with Args (and -o).
  TPng Render(std::vector<std::string> Args, const std::string& Name = "out.png") const {
    // The caller's options end up in the middle: Render({"--zoom", "3"}) runs the tool with the
    // form, the outside-pictures option, --zoom 3, then -o and the file.
    Args.insert(Args.begin(), {kDemoForm, kOutside});
    Args.insert(Args.end(), {"-o", File(Name)});
    const TProgramResult r = Preview(Args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The picture is loaded into memory at once, so a later Render may reuse the same file name.
    // The status check above is an EXPECT because a function that returns a value cannot use
    // ASSERT; the empty picture stands for a failed run.
    return r.Status == 0 ? LoadPng(File(Name)) : TPng{};
  }

  std::string dir_;
};

// Compares whole files and not just decoded pixels, so the way the PNG is written has to agree
// between the two programs as well.
TEST_F(LythPreview, TheDemosFormIsTheDemosSnapshotByteForByte) {
  const TProgramResult demo = Run(LYTH_DEMO_PROGRAM, {"--snapshot", File("demo.png")});
  ASSERT_EQ(demo.Status, 0) << demo.Err;
  const TProgramResult preview = Preview({kDemoForm, kOutside, "-o", File("preview.png")});
  ASSERT_EQ(preview.Status, 0) << preview.Err;
  EXPECT_EQ(preview.Err, "");
  const std::string expected = ReadFileText(File("demo.png"));
  // Without this, two empty files would pass as equal pictures.
  ASSERT_FALSE(expected.empty());
  // A plain == inside EXPECT_TRUE keeps a mismatch from printing two binary files into the test
  // log.
  EXPECT_TRUE(ReadFileText(File("preview.png")) == expected);
  // The same form elsewhere, naming its pictures by absolute paths.
  const TProgramResult moved =
      Preview({Write("moved.lfm", DemoFormWith("", "")), kOutside, "-o", File("moved.png")});
  ASSERT_EQ(moved.Status, 0) << moved.Err;
  EXPECT_TRUE(ReadFileText(File("moved.png")) == expected);
}

// Each case is carried out twice, by the built tool through its options and by a TShowcase in this
// process, and the two pictures must match to the pixel.
TEST_F(LythPreview, ClicksAndHoversGiveTheShowcasesPixels) {
  // Args are the tool's options; Expected performs the same steps in the same order on the
  // showcase and returns the picture to compare with. Clicks alone give the window, while a hover
  // gives the larger area that includes the balloon.
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    std::function<TPng(TShowcase&)> Expected;
  };
  const TCase cases[] = {
      {"check box",
       {"--click", "LythCheckBox1"},
       [](TShowcase& s) {
         s.ClickOn(MainForm->LythCheckBox1);
         return s.Window();
       }},
      {"two radio buttons",
       {"--click", "LythRadioButton2", "--click", "LythRadioButton4"},
       [](TShowcase& s) {
         s.ClickOn(MainForm->LythRadioButton2);
         s.ClickOn(MainForm->LythRadioButton4);
         return s.Window();
       }},
      {"hover on the button",
       {"--hover", "LythButton1"},
       [](TShowcase& s) {
         s.HoverOn(MainForm->LythButton1);
         return s.AroundBalloon();
       }},
      {"click, then hover on the title bar",
       {"--click", "LythCheckBox1", "--hover", "TitleBar"},
       [](TShowcase& s) {
         s.ClickOn(MainForm->LythCheckBox1);
         s.HoverOn(MainForm->TitleBar);
         return s.AroundBalloon();
       }},
  };
  const TPng start = Render({}, "start.png");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPng picture = Render(c.Args);
    TPng expected;
    {
      // A fresh showcase for every case, gone at the end of this block, so a box ticked in one
      // case is not still ticked in the next.
      TShowcase showcase;
      expected = c.Expected(showcase);
    }
    // Shows that the input had an effect. If the tool and the showcase both ignored it, their
    // pictures would still agree with each other.
    EXPECT_NE(picture, start);
    // The sizes are checked apart from the pixels so that a failure prints numbers; the comparison
    // of whole pictures below says no more than false.
    EXPECT_EQ(picture.Width, expected.Width);
    EXPECT_EQ(picture.Height, expected.Height);
    EXPECT_TRUE(picture == expected);
  }
}

TEST_F(LythPreview, ClickingTheCheckBoxTwiceRestoresTheStartPixels) {
  const TPng start = Render({}, "start.png");
  // The single click has to change the picture, otherwise the double click below would pass with
  // clicks that do nothing.
  EXPECT_NE(Render({"--click", "LythCheckBox1"}), start);
  EXPECT_TRUE(Render({"--click", "LythCheckBox1", "--click", "LythCheckBox1"}) == start);
}

// A missing hint is no error: the status stays 0, a note goes to the error output, and the picture
// falls back to the window alone, at the same size as without --hover.
TEST_F(LythPreview, HoverOverAControlWithoutHintIsNotedAndShowsTheWindow) {
  const TPng start = Render({}, "start.png");
  const TProgramResult r =
      Preview({kDemoForm, kOutside, "--hover", "LythLabel2", "-o", File("out.png")});
  EXPECT_EQ(r.Status, 0);
  EXPECT_NE(r.Err.find("--hover LythLabel2: no hint balloon"), std::string::npos) << r.Err;
  EXPECT_TRUE(LoadPng(File("out.png")) == start);
}

TEST_F(LythPreview, ZoomRepeatsEveryPixelWithoutSmoothing) {
  const TPng start = Render({}, "start.png");
  const TPng zoomed = Render({"--zoom", "3"});
  // Has to be an ASSERT: the loop below computes indexes into start.Rgb from the zoomed size and
  // would run past its end if the sizes did not fit.
  ASSERT_EQ(zoomed.Width, start.Width * 3);
  ASSERT_EQ(zoomed.Height, start.Height * 3);
  // Differing bytes are counted and checked once, since an expectation per byte could flood the
  // log. The pixel (7, 4) of the zoomed picture must equal (2, 1) of the start picture, as 7 / 3 =
  // 2 and 4 / 3 = 1, so each start pixel fills a block of 3 x 3.
  int wrong = 0;
  for (int y = 0; y < zoomed.Height; ++y)
    for (int x = 0; x < zoomed.Width; ++x)
      for (int k = 0; k < 3; ++k)
        wrong += zoomed.Rgb[std::size_t(y * zoomed.Width + x) * 3 + k] !=
                 start.Rgb[std::size_t((y / 3) * start.Width + x / 3) * 3 + k];
  EXPECT_EQ(wrong, 0);
}

TEST_F(LythPreview, SizeRendersTheWholeScreenWithTheWindowInIt) {
  const TPng start = Render({}, "start.png");
  const TPng x = Render({"--size", "640x480"}, "x.png");
  // The multiplication sign in UTF-8, accepted in place of the letter x. The literal is split
  // because a hex escape takes in all hex digits that follow: written in one piece, the 480 would
  // become part of \x97.
  const TPng times = Render({"--size",
                             "640\xC3\x97"
                             "480"},
                            "times.png");
  ASSERT_EQ(x.Width, 640);
  ASSERT_EQ(x.Height, 480);
  EXPECT_TRUE(x == times);
  // The demo's window stands at (133, 147); the screen's bottom cuts it.
  int wrong = 0;
  // 480 - 147 = 333 rows of the window fit on the screen. The window's first pixel is pixel 147 *
  // 640 + 133 = 94213 of the screen's picture, so its bytes start at 282639; i then walks over the
  // bytes of a row, three to a pixel.
  for (int y = 0; y < 480 - 147; ++y)
    for (int i = 0; i < start.Width * 3; ++i)
      wrong += x.Rgb[std::size_t((147 + y) * 640 + 133) * 3 + i] !=
               start.Rgb[std::size_t(y * start.Width) * 3 + i];
  EXPECT_EQ(wrong, 0);
}

TEST_F(LythPreview, BadFormFilesAreReportedAtTheirPlace) {
  const std::string picture = std::string(LYTH_SOURCE_DIR) + "/demo/pictures/ExitRGB.bmp";
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Place;   // line:column
    std::string Reason;  // a part of the reason
  };
  const TCase cases[] = {
      {"syntax error", "object F: TForm\n  Left = 10\n  Width = = 3\nend\n", "3:11",
       "value expected"},
      {"unknown class", "object F: TForm\n  object B: TNoSuchButton\n  end\nend\n", "2:13",
       "unknown class TNoSuchButton"},
      {"unknown property", "object F: TForm\n  Colour = clRed\nend\n", "2:3",
       "unknown property Colour"},
      {"a component as the form", "object F: TLythPanel\nend\n", "1:11",
       "TLythPanel is not a form class"},
      {"missing picture",
       "object F: TForm\n  object P: TLythPanel\n    Texture.Data = {@no-such.bmp}\n  end\nend\n",
       "3:20", "cannot read the picture \"no-such.bmp\""},
      {"picture reference not closed",
       "object F: TForm\n  object P: TLythPanel\n    Texture.Data = {@no-such.bmp\n  end\nend\n",
       "3:20", "is not closed"},
      {"error after a picture keeps its line",
       "object F: TForm\n  object P: TLythPanel\n    Texture.Data = {@" + picture +
           "}\n    Bevel = 3\n  end\nend\n",
       "4:5", "unknown property Bevel"},
      {"unknown event method of the demo's form",
       DemoFormWith("OnCreate = FormCreate", "OnCreate = NoSuchMethod"), "15:14",
       "unknown event method NoSuchMethod"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string form = Write("bad.lfm", c.Text);
    const TProgramResult r = Preview({form, kOutside, "-o", File("bad.png")});
    EXPECT_EQ(r.Status, 1);
    // rfind with position 0 can match at the very start alone, so this tests for a prefix: the
    // message has to begin with file, line and column.
    EXPECT_EQ(r.Err.rfind(form + ":" + c.Place + ": ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
    // A failed run must not leave a picture behind. This holds for every case in turn, so the name
    // can be shared.
    EXPECT_FALSE(std::filesystem::exists(File("bad.png")));
  }
}

// Picture references a form from elsewhere may hold: each ends in one line naming the place and
// the reason with status 1, without waiting on what it names; "{@" in a string is text.
TEST_F(LythPreview, HostilePictureReferencesEndInOneLineErrors) {
  std::filesystem::create_directories(File("adir.bmp"));
  // Nothing ever writes to this FIFO, and an ordinary open for reading waits for a writer. A tool
  // that opened it that way would hang here and not fail.
  ASSERT_EQ(mkfifo(File("fifo.bmp").c_str(), 0600), 0);
  const auto form = [](const std::string& Value) {
    return "object F: TForm\n  object P: TLythPanel\n    Texture.Data = " + Value +
           "\n  end\nend\n";
  };
  struct TCase {
    std::string Value;
    bool Outside;
    const char* Reason;
  };
  // All values stand at the same spot of the same form, so one expected place, 3:20, serves them
  // all. The cases that leave the folder with Outside set get past the folder rule and must be
  // turned down for what they name; /etc/hostname runs without it and meets that rule. In the last
  // case the control character has to be shown as the four characters \x01.
  const TCase cases[] = {
      {"{@}", false, "Is a directory"},
      {"{@/}", true, "Is a directory"},
      {"{@adir.bmp}", false, "Is a directory"},
      {"{@fifo.bmp}", false, "a FIFO, not a regular file"},
      {"{@/dev/zero}", true, "a character device, not a regular file"},
      {"{@/dev/urandom}", true, "a character device, not a regular file"},
      {"{@/etc/hostname}", false, "outside the form's folder"},
      {"{@x\x01y}", false, "\"x\\x01y\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    const std::string file = Write("hostile.lfm", form(c.Value));
    std::vector<std::string> args{file, "-o", File("out.png")};
    if (c.Outside) args.push_back(kOutside);
    const TProgramResult r = Preview(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(CountLines(r.Err), 1) << r.Err;
    EXPECT_EQ(r.Err.rfind(file + ":3:20: cannot read the picture", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err;
  }
  // Run without the outside-pictures option: if the text in the quotes were taken for references,
  // /etc/hostname would be refused and the status would be 1.
  const std::string text = Write("caption.lfm",
                                 "object F: TForm\n  object L: TLythLabel\n"
                                 "    Caption.Text = 'Mail me {@home} x{@/etc/hostname}'\n"
                                 "  end\nend\n");
  const TProgramResult r = Preview({text, "-o", File("out.png")});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
}

// The largest window and the largest screen the tool renders cost about twice their pixels:
// the window's surface and the backend's copy of it, the virtual screen's desktop and the screen
// composed over it; the picture is written from the backend's pixels. Under a ceiling of 768 MiB
// of address space both render (the old tool copied the pixels twice more and ran out of memory).
TEST_F(LythPreview, TheLargestWindowAndScreenRenderWithinTwiceTheirPixels) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory needs more address space than the ceiling";
#endif
  // 9458 x 9458 pixels of 3 bytes are 268,361,292 bytes, just under 256 MiB. Two copies take about
  // 512 MiB of the ceiling; a third would leave next to nothing for the program itself.
  const std::string window = Write("window.lfm",
                                   "object F: TForm\n  BorderStyle = bsNone\n  ClientWidth = 9458\n"
                                   "  ClientHeight = 9458\nend\n");
  const std::string small = Write("small.lfm", "object F: TForm\nend\n");
  struct TCase {
    const char* Name;
    std::string Arguments;
    int Width, Height;
  };
  const TCase cases[] = {
      {"a window of 9458 x 9458", "'" + window + "'", 9458, 9458},
      {"a screen of 9000 x 9000", "'" + small + "' --size 9000x9000", 9000, 9000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // ulimit -v counts in KiB: 786432 KiB are 768 MiB. The shell sets the limit for itself and
    // exec puts the tool in its place, so the limit holds for the tool and not for this test
    // process.
    const TProgramResult r =
        Run("/bin/sh", {"-c", "ulimit -v 786432; exec " + std::string(LYTH_PREVIEW_PROGRAM) + " " +
                                  c.Arguments + " -o '" + File("big.png") + "'"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // The size from the PNG's header: width and height, big-endian, at bytes 16 and 20.
    const std::string png = ReadFileText(File("big.png"));
    // The last byte read below is number 23, so at least 24 have to be there.
    ASSERT_GE(png.size(), 24u);
    // Each byte goes through uint8_t because char may be signed, and a byte of 128 or more would
    // then smear its sign over the higher bits. The width 9458 is stored as 0, 0, 36, 242, and 36
    // * 256 + 242 = 9458.
    const auto word = [&](std::size_t at) {
      return int(std::uint8_t(png[at])) << 24 | int(std::uint8_t(png[at + 1])) << 16 |
             int(std::uint8_t(png[at + 2])) << 8 | int(std::uint8_t(png[at + 3]));
    };
    EXPECT_EQ(word(16), c.Width);
    EXPECT_EQ(word(20), c.Height);
    // Removed so that the next case cannot be checked against the picture of this one.
    std::filesystem::remove(File("big.png"));
  }
}

// A picture file of 243 MB is held once while the form is read and decoded straight into the
// texture's pixels: two copies fit under a ceiling of 768 MiB of address space (the old reader
// decoded into a picture of its own and copied it into the bitmap, and ran out of memory).
TEST_F(LythPreview, APictureFileIsDecodedStraightIntoItsBitmap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory needs more address space than the ceiling";
#endif
  {
    // A 24-bit BMP of 9000 x 9000, its pixels zeros (a sparse file).
    const int side = 9000;
    // A row is 27000 bytes, already a multiple of 4, so the format asks for no padding: 27000 *
    // 9000 = 243,000,000 bytes of pixels, plus 54 of headers.
    const std::uint32_t pixels = std::uint32_t(side) * 3 * side, size = 54 + pixels;
    std::string header = "BM";
    // Appends v in the given number of bytes, lowest first, as BMP stores its numbers: put(54, 4)
    // adds 54, 0, 0, 0.
    const auto put = [&](std::uint32_t v, int bytes) {
      for (int k = 0; k < bytes; ++k) header += char((v >> (8 * k)) & 0xFF);
    };
    // The order and widths of these calls are the file's layout. With the two letters already
    // there they add up to 14 + 40 = 54 bytes, the offset at which the pixels start; a field left
    // out or of another width would shift all that follow.
    put(size, 4), put(0, 4), put(54, 4), put(40, 4), put(side, 4), put(side, 4), put(1, 2);
    put(24, 2), put(0, 4), put(pixels, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    Write("big.bmp", header);
    // Growing the file fills it with zeros, so the test need not hold or write 243 MB itself.
    std::filesystem::resize_file(File("big.bmp"), size);
  }
  const std::string form =
      Write("big.lfm",
            "object F: TForm\n  object P: TLythPanel\n    Texture.Data = {@big.bmp}\n  end\nend\n");
  const TProgramResult r =
      Run("/bin/sh", {"-c", "ulimit -v 786432; exec " + std::string(LYTH_PREVIEW_PROGRAM) + " '" +
                                form + "' -o '" + File("out.png") + "'"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
}

// The hostile forms of every kind, read by lyth-preview and by a program that reads the form at
// run time, under a memory ceiling of 2 GiB (not with AddressSanitizer, whose shadow memory
// takes more address space than that): each ends in one line naming the place, status 1. The
// forms that fill the pixel budget take seconds each: they run through lyth-preview only, and the
// 20 000 panels not under the sanitizers (the budget's own tests fill a lowered budget).
TEST_F(LythPreview, HostileFormsEndInOneLineAtTheirPlaceUnderTwoGiB) {
  // Creates form/ along with adir.bmp; the files below are written into it. The form lies in this
  // subfolder so that outside.bmp can lie next to it, outside the form's folder.
  std::filesystem::create_directories(File("form/adir.bmp"));
  ASSERT_EQ(mkfifo(File("form/fifo.bmp").c_str(), 0600), 0);
  {
    std::ofstream(File("form/huge.bmp"));
    // 300 * 2^20 = 314,572,800 bytes of zeros. The case expects the refusal to name the file's
    // size.
    std::filesystem::resize_file(File("form/huge.bmp"), std::uintmax_t(300) << 20);
    // The file exists, so the case that names it must fail for where it lies and not because it is
    // missing.
    std::ofstream(File("outside.bmp")) << "BM";
  }
  const auto panel = [](const std::string& Value) {
    return "object F: TForm\n  object P: TLythPanel\n    Texture.Data = " + Value +
           "\n  end\nend\n";
  };
  const auto panels = [](int Count, int Side, const std::string& Extra) {
    std::string s = "object F: TForm\n";
    for (int i = 0; i < Count; ++i)
      s += "  object P" + std::to_string(i) + ": TLythPanel\n    Width = " + std::to_string(Side) +
           "\n    Height = " + std::to_string(Side) + "\n" + Extra + "  end\n";
    return s + "end\n";
  };
  TBitmap texture;
  texture.SetSize(100, 100);
  texture.SaveToFile(File("form/tex.bmp"));
  struct TCase {
    const char* Name;
    std::string Text;
    bool Outside;
    int Line, Column;  // 0: a line past the first ten
    const char* Reason;
    // True unless a case says otherwise; false leaves the case to lyth-preview alone.
    bool RunTimeToo = true;
  };
  const TCase cases[] = {
    {"the form's folder", panel("{@}"), false, 3, 20, "Is a directory"},
    {"a folder", panel("{@adir.bmp}"), false, 3, 20, "Is a directory"},
    {"a FIFO", panel("{@fifo.bmp}"), false, 3, 20, "a FIFO"},
    {"/dev/zero", panel("{@/dev/zero}"), true, 3, 20, "a character device"},
    {"a file past the picture limit", panel("{@huge.bmp}"), false, 3, 20, "file too large"},
    {"outside the folder", panel("{@../outside.bmp}"), false, 3, 20, "outside the form's folder"},
    {"a 10 MB name",
     "object F: TForm\n  object P: T" + std::string(10'000'000, 'x') + "\n  end\nend\n", false, 2,
     13, "identifier longer than 255 characters"},
    {"200 panels of 8000 x 8000", panels(200, 8000, ""), false, 12, 14, "pixel budget exceeded",
     false},
#if !defined(__SANITIZE_ADDRESS__)
    {"20 000 textured panels", panels(20000, 100, "    Texture.Data = {@tex.bmp}\n"), false, 0, 0,
     "pixel budget exceeded", false},
#endif
  };
  const std::string form = File("form/hostile.lfm");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write("form/hostile.lfm", c.Text);
    for (const bool preview : {true, false}) {
      if (!preview && !c.RunTimeToo) continue;
      SCOPED_TRACE(preview ? "lyth-preview" : "run_time_form");
      // Both programs read the same form file; the run-time one gets no -o, as it is given nothing
      // to write.
      std::string command = preview ? std::string(LYTH_PREVIEW_PROGRAM) + " '" + form + "' -o '" +
                                          File("out.png") + "'"
                                    : std::string(LYTH_RUN_TIME_FORM_PROGRAM) + " '" + form + "'";
      if (c.Outside) command += " --allow-outside-pictures";
#if !defined(__SANITIZE_ADDRESS__)
      // 2097152 KiB are 2 GiB. As above, exec makes the limit apply to the program under test.
      command = "ulimit -v 2097152; exec " + command;
#endif
      const TProgramResult r = Run("/bin/sh", {"-c", command});
      EXPECT_EQ(r.Status, 1);
      // The message is cut to 300 characters in the log, since a report that repeated the 10 MB
      // name would fill it.
      EXPECT_EQ(CountLines(r.Err), 1) << r.Err.substr(0, 300);
      EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << r.Err.substr(0, 300);
      const std::string place = preview ? form + ":" : form + ", line ";
      ASSERT_EQ(r.Err.rfind(place, 0), 0u) << r.Err.substr(0, 300);
      // The ASSERT above guarantees that the text is at least as long as place, so the offset
      // stays inside it. atoi stops at the first character that is no digit.
      const int line = std::atoi(r.Err.c_str() + place.size());
      if (c.Line) {
        const std::string at =
            preview ? std::to_string(c.Line) + ":" + std::to_string(c.Column) + ": "
                    : std::to_string(c.Line) + ", column " + std::to_string(c.Column) + ": ";
        // The colon and blank after the column are compared too, so an expected column 20 does not
        // match a reported 201.
        EXPECT_EQ(r.Err.compare(place.size(), at.size(), at), 0) << r.Err.substr(0, 300);
      } else {
        EXPECT_GT(line, 10);
      }
      EXPECT_FALSE(std::filesystem::exists(File("out.png")));
    }
  }
}

// A binding that names a method is skipped with a note and the rest of the form still loads and
// renders. The whole error output is compared, so a note for the nil binding, or one caused by
// clicking the unbound button, would fail the test.
TEST_F(LythPreview, APlainFormsEventBindingsAreReportedAndLeftOut) {
  const std::string form = Write("plain.lfm",
                                 "object Form1: TForm\n"
                                 "  Left = 10\n"
                                 "  Top = 10\n"
                                 "  ClientWidth = 200\n"
                                 "  ClientHeight = 100\n"
                                 "  BorderStyle = bsNone\n"
                                 "  Color = clRed\n"
                                 "  OnCreate = FormCreate\n"
                                 "  OnCreate = nil\n"  // binds nothing: nothing to report
                                 "  object Button1: TLythButton\n"
                                 "    Left = 20\n"
                                 "    Top = 20\n"
                                 "    OnClick = Button1Click\n"
                                 "  end\n"
                                 "end\n");
  const TProgramResult r = Preview({form, "--click", "Button1", "-o", File("plain.png")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err,
            form + ":8:3: OnCreate = FormCreate ignored: a plain TForm has no event methods\n" +
                form +
                ":13:5: OnClick = Button1Click ignored: a plain TForm has no event methods\n");
  const TPng p = LoadPng(File("plain.png"));
  ASSERT_EQ(p.Width, 200);
  ASSERT_EQ(p.Height, 100);
  // The first pixel is the window's top left corner. The button starts at (20, 20), so the form's
  // own colour shows there; with no border the picture is just the client area of 200 x 100.
  EXPECT_EQ(std::vector<std::uint8_t>(p.Rgb.begin(), p.Rgb.begin() + 3),
            (std::vector<std::uint8_t>{255, 0, 0}));
}

// What the program says of Text as its form of class TForm: "file:line:column: reason", or "".
std::string ProgramsError(const std::string& Text, const std::string& Source) {
  RegisterMainForm();
  // The reader works in this process here, so a backend has to be in place before the form is
  // made.
  SetBackend(std::make_unique<THeadlessBackend>());
  std::string error;
  {
    // Lives in a block of its own so that it is destroyed before the application is reset and the
    // backend taken away.
    TForm form(nullptr);
    try {
      ReadForm(&form, Text, Source);
    } catch (const EFormError& e) {
      error = Source + ":" + std::to_string(e.Line()) + ":" + std::to_string(e.Column()) + ": " +
              e.Reason();
    }
  }
  Application->Reset();
  SetBackend(nullptr);
  return error;
}

// Skipping bindings must not hide real mistakes. The expected line is not written out but taken
// from reading the same text in this process with ReadForm, and the tool has to give exactly that
// line.
TEST_F(LythPreview, EventsAPlainFormCannotHaveAreTheProgramsErrors) {
  struct TCase {
    const char* Name;
    std::string Text;
  };
  const std::string button = "object Form1: TForm\n  object Button1: TLythButton\n";
  const TCase cases[] = {
      {"an event the form does not publish", "object Form1: TForm\n  OnFooBar = X\nend\n"},
      {"an event the form does not publish, unbound",
       "object Form1: TForm\n  OnFooBar = nil\nend\n"},
      {"an event the button does not publish",
       button + "    OnFooBar = Button1Click\n  end\nend\n"},
      {"an event of a property that is no object",
       button + "    Hint.OnChange = Button1Click\n  end\nend\n"},
      {"a string for a method", button + "    OnClick = 'Button1Click'\n  end\nend\n"},
      {"a bad line after a skipped binding",
       button + "    OnClick = Button1Click\n    Left = 'ten'\n  end\nend\n"},
      {"a form of the program's own class",
       "object ToolForm: TToolForm\n  OnFooBar = ToolFormFoo\nend\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string form = Write("events.lfm", c.Text);
    std::string asForm = c.Text;
    // ReadForm is given a plain TForm here, so the class name is swapped for it. The four blanks
    // make up the 9 characters of TToolForm, so nothing behind it on that line moves.
    if (const std::size_t at = asForm.find("TToolForm"); at != std::string::npos)
      asForm.replace(at, 9, "TForm    ");
    const std::string expected = ProgramsError(asForm, form);
    // The case has to be an error for ReadForm in the first place; otherwise there would be
    // nothing to compare with.
    ASSERT_NE(expected, "");
    const TProgramResult r = Preview({form, "-o", File("events.png")});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, expected + "\n");
    EXPECT_FALSE(std::filesystem::exists(File("events.png")));
  }
}

TEST_F(LythPreview, AFormOfAClassOfItsOwnIsShownAsAPlainForm) {
  struct TCase {
    const char* Class;
    const char* Column;  // of the class name
  };
  // Longer and shorter names than TForm.
  for (const TCase& c : {TCase{"TToolForm", "18"}, TCase{"TX", "18"}}) {
    SCOPED_TRACE(c.Class);
    const std::string form = Write("tool.lfm", std::string("object ToolForm: ") + c.Class +
                                                   "\n"
                                                   "  ClientWidth = 60\n"
                                                   "  ClientHeight = 40\n"
                                                   "  BorderStyle = bsNone\n"
                                                   "  Color = clBlue\n"
                                                   "  OnCreate = ToolFormCreate\n"
                                                   "end\n");
    const TProgramResult r = Preview({form, "-o", File("tool.png")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, form + ":1:" + c.Column + ": " + c.Class +
                         " is a class lyth-preview does not know: shown as a plain TForm\n" + form +
                         ":6:3: OnCreate = ToolFormCreate ignored: a plain TForm has no event "
                         "methods\n");
    const TPng p = LoadPng(File("tool.png"));
    ASSERT_EQ(p.Width, 60);
    ASSERT_EQ(p.Height, 40);
    EXPECT_EQ(std::vector<std::uint8_t>(p.Rgb.begin(), p.Rgb.begin() + 3),
              (std::vector<std::uint8_t>{0, 0, 255}));
  }
}

// The first name is not in the form at all; the second is, but belongs to a component that cannot
// be pointed at. The command line itself is well formed, so the status is 1, as for a bad form,
// and not 2.
TEST_F(LythPreview, NamesThatAreNoShowingControlAreErrors) {
  struct TCase {
    std::vector<std::string> Args;
    const char* Message;
  };
  const TCase cases[] = {
      {{"--click", "NoSuchControl"}, "--click NoSuchControl: the form has no component"},
      {{"--hover", "LythHint1"}, "--hover LythHint1: LythHint1 is a TLythHint, not a control"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = c.Args;
    args.insert(args.begin(), {kDemoForm, kOutside});
    args.insert(args.end(), {"-o", File("out.png")});
    const TProgramResult r = Preview(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
  }
}

TEST_F(LythPreview, BadCommandLinesGiveOneUsageLine) {
  // Status 2 is kept for command lines. The sides of 16384x16384 are within the limit, but at 3
  // bytes a pixel it needs 768 MiB. A form file that does not exist belongs here too, unlike one
  // that exists and has errors.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {kDemoForm},
      {kDemoForm, "-o", File("a.png"), "--frobnicate"},
      {File("no-such.lfm"), "-o", File("a.png")},
      {"--watch"},
      {"--watch", File("no-such.lfm")},
      {"--watch", kDemoForm, "-o", File("a.png")},
      {kDemoForm, "-o", File("a.png"), "--zoom", "0"},
      {kDemoForm, "-o", File("a.png"), "--zoom", "2x"},
      {kDemoForm, "-o", File("a.png"), "--size", "640"},
      {kDemoForm, "-o", File("a.png"), "--size", "0x480"},
      {kDemoForm, "-o", File("a.png"), "--zoom", "65"},           // at most 64 times
      {kDemoForm, "-o", File("a.png"), "--size", "16385x100"},    // at most 16384 a side
      {kDemoForm, "-o", File("a.png"), "--size", "16384x16384"},  // a screen past 256 MiB
      {kDemoForm, "-o", File("a.png"), "--hover", "LythButton1", "--hover", "LythButton2"},
      {"--watch", kDemoForm, "--zoom", "2"},
      {kDemoForm, "-o"},
      {kDemoForm, kDemoForm, "-o", File("a.png")},
      {"--classes", kDemoForm},
  };
  for (const auto& args : cases) {
    // The cases have no names, so the arguments themselves are shown when one fails.
    std::string shown;
    for (const std::string& a : args) shown += " " + a;
    SCOPED_TRACE(shown);
    const TProgramResult r = Preview(args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(CountLines(r.Err), 1) << r.Err;
    EXPECT_NE(r.Err.find("usage: lyth-preview FORM-FILE -o OUT.png"), std::string::npos) << r.Err;
  }
  // A size of the right form past the limits says which limit.
  const TProgramResult big =
      Preview({kDemoForm, kOutside, "-o", File("a.png"), "--size", "10000x10000"});
  // 10000 * 10000 * 3 = 300,000,000 bytes, more than the 268,435,456 of 256 MiB, although both
  // sides are allowed. The 9000 x 9000 used above needs 243,000,000 and fits.
  EXPECT_EQ(big.Status, 2);
  EXPECT_NE(big.Err.find("--size 10000x10000 is past the largest screen: at most 16384 pixels a "
                         "side and 256 MiB of 24-bit pixels"),
            std::string::npos)
      << big.Err;
  // Asked for, the usage is no error: it goes to standard output and the status is 0.
  const TProgramResult help = Preview({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Err, "");
}

// The version is defined twice, as three numbers and as one string; this fails when one is changed
// without the other.
TEST(Version, TheMacrosSpellTheVersionString) {
  EXPECT_EQ(std::to_string(LYTH_VERSION_MAJOR) + "." + std::to_string(LYTH_VERSION_MINOR) + "." +
                std::to_string(LYTH_VERSION_PATCH),
            LYTH_VERSION_STRING);
}

}  // namespace
}  // namespace lyth
