// The platform's shared facts and process-wide state: SameText, the platform object's parts, the
// backend the program installs, and a backend that goes before its windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Platform.h"
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Resources.h"
#include "lyth/platform/headless/HeadlessBackend.h"

namespace lyth {
namespace {

TEST(SameText, ComparesAsciiLettersWithoutCase) {
  struct TCase {
    const char* A;
    const char* B;
    bool Same;
  };
  const TCase cases[] = {
      {"TLythLabel", "tlythlabel", true},
      {"", "", true},
      {"Caption.Font", "CAPTION.FONT", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"a_1", "A_1", true},
      // Only ASCII letters fold: Windows-1252 letters are compared as bytes.
      {"\xE9", "\xC9", false},
      {"[", "{", false},
      {"@", "`", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.A) + " / " + c.B);
    EXPECT_EQ(SameText(c.A, c.B), c.Same);
    EXPECT_EQ(SameText(c.B, c.A), c.Same);
  }
}

// Parts are made once, on first use, and go in reverse order of declaration whatever order they
// were made in: a later part may use an earlier one while it goes.
TEST(PlatformPart, MadeOnceAndDestroyedInReverseDeclarationOrder) {
  std::vector<std::string> log;
  struct TLogged {
    std::vector<std::string>& Log;
    std::string Name;
    ~TLogged() { Log.push_back(Name); }
  };
  {
    struct {
      TPlatform::TPart First;
      TPlatform::TPart Second;
    } parts;
    int made = 0;
    auto makeSecond = [&] {
      ++made;
      return new TLogged{log, "second"};
    };
    TLogged& second = parts.Second.Get<TLogged>(makeSecond);
    EXPECT_EQ(&parts.Second.Get<TLogged>(makeSecond), &second);
    EXPECT_EQ(made, 1);
    parts.First.Get<TLogged>([&] { return new TLogged{log, "first"}; });
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
}

TEST(Backend, TheProgramInstallsOneNoneIsMadeForIt) {
  Application->Reset();
  SetBackend(nullptr);
  EXPECT_FALSE(HasBackend());
  try {
    Backend();
    FAIL() << "Backend() without an installed backend";
  } catch (const EPlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("no window-system backend is installed"),
              std::string::npos);
  }
  EXPECT_THROW(Application->Initialize(), EPlatformError);
  EXPECT_FALSE(HasBackend());

  auto owned = std::make_unique<THeadlessBackend>(320, 200);
  THeadlessBackend* headless = owned.get();
  SetBackend(std::move(owned));
  EXPECT_EQ(&Backend(), headless);
  EXPECT_EQ(Screen->Width(), 320);
  EXPECT_EQ(Screen->Height(), 200);
  SetBackend(nullptr);
}

class TClient : public TNativeWindowClient {
 public:
  TPixelView NativeSurface() override { return {pixels.data(), 4, 4, 12, 3}; }
  void NativeMouseMove(TShiftState, int, int) override {}
  void NativeMouseDown(TMouseButton, TShiftState, int, int) override {}
  void NativeMouseUp(TMouseButton, TShiftState, int, int) override {}
  void NativeMouseLeave() override {}
  void NativeClose() override {}
  void NativeMoved(int, int) override {}
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(4 * 4 * 3, 0x80);
};

// A window may outlive the headless backend that made it: it then shows nothing and reports to
// nobody (under AddressSanitizer this reads no freed memory).
TEST(HeadlessBackend, AWindowOutlivingItsBackendDoesNothing) {
  TClient client;
  auto backend = std::make_unique<THeadlessBackend>(64, 48);
  TNativeWindowParams params;
  params.Bounds = {8, 8, 12, 12};
  std::unique_ptr<TNativeWindow> window = backend->CreateNativeWindow(client, params);
  window->SetVisible(true, true);
  window->Present({0, 0, 4, 4});
  EXPECT_EQ(backend->ScreenPixel(9, 9), RGB(0x80, 0x80, 0x80));
  backend.reset();
  window->SetBounds({0, 0, 4, 4});
  window->SetVisible(true, false);
  window->SetTopmost(true);
  window->SetDecorated(false);
  window->Present({0, 0, 4, 4});
  window->SetCapture(true);
  window->RunMoveLoop();
  EXPECT_EQ(window->Bounds(), Rect(0, 0, 4, 4));
  window.reset();
}

// A window shows black until it first presents; from then on it shows its client's surface
// itself, read when the screen or the window's pixels are asked for (no copy a present), the part
// of the window a smaller surface leaves black.
TEST(HeadlessBackend, AWindowShowsBlackUntilItPresentsThenItsClientsSurface) {
  THeadlessBackend backend(64, 48);
  TClient client;
  const struct {
    TRect Bounds;
    bool Same;  // the window's pixels are the client's
  } cases[] = {{{8, 8, 12, 12}, true}, {{20, 20, 26, 26}, false}};
  for (const auto& c : cases) {
    TNativeWindowParams params;
    params.Bounds = c.Bounds;
    params.Decorated = false;
    std::unique_ptr<TNativeWindow> window = backend.CreateNativeWindow(client, params);
    window->SetVisible(true, true);
    const int w = c.Bounds.Width(), h = c.Bounds.Height();
    const TPixelView black = backend.PresentedPixels(window.get());
    ASSERT_EQ(black.Width, w);
    ASSERT_EQ(black.Height, h);
    for (int y = 0; y < h; ++y)
      EXPECT_EQ(std::vector<std::uint8_t>(black.Row(y), black.Row(y) + 3 * w),
                std::vector<std::uint8_t>(std::size_t(3) * w, 0));
    EXPECT_EQ(backend.ScreenPixel(c.Bounds.Left + 1, c.Bounds.Top + 1), RGB(0, 0, 0));
    window->Present({0, 0, 4, 4});
    const TPixelView shown = backend.PresentedPixels(window.get());
    EXPECT_EQ(shown.Width, w);
    EXPECT_EQ(shown.Height, h);
    EXPECT_EQ(shown.Bits == client.pixels.data(), c.Same);
    client.pixels[3 * (4 * 1 + 1)] = 0x10;  // the client paints (1, 1) and presents it
    window->Present({1, 1, 2, 2});
    EXPECT_EQ(backend.ScreenPixel(c.Bounds.Left + 1, c.Bounds.Top + 1), RGB(0x80, 0x80, 0x10));
    EXPECT_EQ(backend.ScreenPixel(c.Bounds.Left + 2, c.Bounds.Top + 3), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(backend.ScreenPixel(c.Bounds.Right - 1, c.Bounds.Bottom - 1),
              c.Same ? RGB(0x80, 0x80, 0x80) : RGB(0, 0, 0));
    client.pixels[3 * (4 * 1 + 1)] = 0x80;
  }
}

// Reading a part of the screen while it is out of date composes just that part: it equals the
// same part of the whole screen composed, over a plain and a drawn desktop, with a decorated
// window and a topmost pop-up over it, in three and four bytes a pixel.
TEST(HeadlessBackend, APartOfTheScreenReadIsThatPartOfTheWholeScreen) {
  THeadlessBackend backend(64, 48);
  TClient lower, upper;
  for (std::size_t i = 0; i < upper.pixels.size(); ++i) upper.pixels[i] = std::uint8_t(i * 7);
  TNativeWindowParams params;
  params.Bounds = {20, 30, 24, 34};
  std::unique_ptr<TNativeWindow> decorated = backend.CreateNativeWindow(lower, params);
  params.Bounds = {22, 32, 26, 36};
  params.Popup = true;
  std::unique_ptr<TNativeWindow> popup = backend.CreateNativeWindow(upper, params);
  popup->SetTopmost(true);
  for (TNativeWindow* w : {decorated.get(), popup.get()}) {
    w->SetVisible(true, false);
    w->Present({0, 0, 4, 4});
  }
  const TRect areas[] = {
      {0, 0, 64, 48}, {18, 20, 30, 40}, {23, 33, 24, 34}, {60, 0, 64, 48}, {5, 5, 5, 9}};
  for (bool drawn : {false, true}) {
    if (drawn) {
      const TPixelView desktop = backend.Desktop();
      for (int y = 0; y < desktop.Height; ++y)
        for (int x = 0; x < 3 * desktop.Width; ++x) desktop.Row(y)[x] = std::uint8_t(x ^ y);
    }
    int w = 0, h = 0;
    const std::vector<std::uint8_t> whole = backend.CaptureScreen(w, h);
    for (const TRect& area : areas)
      for (int bytes : {3, 4}) {
        SCOPED_TRACE(::testing::Message() << area.Left << "," << area.Top << " " << bytes);
        backend.FillDesktop(RGB(0, 128, 128));  // out of date (and, drawn, the same pixels)
        if (drawn) {
          const TPixelView desktop = backend.Desktop();
          for (int y = 0; y < desktop.Height; ++y)
            for (int x = 0; x < 3 * desktop.Width; ++x) desktop.Row(y)[x] = std::uint8_t(x ^ y);
        }
        const int aw = area.Width(), ah = area.Height();
        std::vector<std::uint8_t> read(std::size_t(aw) * ah * bytes, 0xEE);
        backend.Screen().Read(area, {read.data(), aw, ah, std::ptrdiff_t(aw) * bytes, bytes});
        std::vector<std::uint8_t> expected;
        for (int y = area.Top; y < area.Bottom; ++y)
          for (int x = area.Left; x < area.Right; ++x) {
            const std::uint8_t* p = whole.data() + (std::size_t(y) * w + x) * 3;
            expected.insert(expected.end(), p, p + 3);
            if (bytes == 4) expected.push_back(0);
          }
        EXPECT_EQ(read, expected);
      }
  }
}

// This program carries no MAINICON resource (test_icon does): its forms show no icon, and
// nothing fails for the want of one.
TEST(Backend, AProgramWithoutAMainIconGivesItsFormsNone) {
  Application->Reset();
  auto owned = std::make_unique<THeadlessBackend>();
  THeadlessBackend& headless = *owned;
  SetBackend(std::move(owned));
  ASSERT_EQ(FindResource("ICON", "MAINICON"), nullptr);
  Application->Initialize();
  EXPECT_TRUE(Application->Icon()->Empty());
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  Application->ProcessMessages();
  ASSERT_NE(form->NativeWindow(), nullptr);
  EXPECT_EQ(headless.WindowIcon(form->NativeWindow()), nullptr);
  Application->Reset();
  SetBackend(nullptr);
}

// The familiar global names reach the platform object's parts.
TEST(Globals, ReachTheirPartsOfThePlatformObject) {
  EXPECT_EQ(static_cast<TApplication*>(Application), &ApplicationInstance());
  EXPECT_EQ(&*Screen, &ScreenInstance());
  EXPECT_EQ(Mouse.operator->(), &MouseInstance());
  const THintWindowClass before = HintWindowClass;
  THintWindowClass other = [](TComponent* AOwner) -> THintWindow* {
    return new THintWindow(AOwner);
  };
  HintWindowClass = other;
  EXPECT_EQ(static_cast<THintWindowClass>(HintWindowClass), other);
  HintWindowClass = before;
  EXPECT_EQ(static_cast<THintWindowClass>(HintWindowClass), before);
}

}  // namespace
}  // namespace lyth
