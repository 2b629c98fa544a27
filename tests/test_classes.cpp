// The alpha map pair and the shadow settings: sizes, drawing, notifications and form loading.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {
namespace {

// Counts notifications and remembers their senders.
struct TListener {
  // One entry per notification in order of arrival, so the size is the count.
  std::vector<TObject*> Senders;
  // The returned event holds a pointer to this listener, which must therefore stay in place while
  // the event can still be raised.
  TNotifyEvent Event() {
    return [this](TObject* Sender) { Senders.push_back(Sender); };
  }
};

// Expects a 24-bit bitmap: 3 bytes are written per pixel, so any padding at the end of a row is
// left alone.
void FillBytes(TBitmap& b, Byte value) {
  for (int y = 0; y < b.Height(); ++y)
    std::memset(b.ScanLine(y), value, std::size_t(b.Width()) * 3);
}

// --- TLythShadow ----------------------------------------------------------------------------

TEST(LythShadow, Defaults) {
  TLythShadow s;
  EXPECT_EQ(s.Blur(), 3);
  EXPECT_EQ(s.Color(), clBlack);
  EXPECT_EQ(s.OffsetX(), 4);
  EXPECT_EQ(s.OffsetY(), 4);
  EXPECT_EQ(s.Opacity(), 75);
  // An event with no handler tests as false; a new shadow has nobody to notify.
  EXPECT_FALSE(s.OnChange);
}

TEST(LythShadow, WritersNotifyOnceOnAChangeAndNeverForTheSameValue) {
  // In each row, same writes the default value, other writes a different one, and stored checks
  // that the latter arrived. A changed default in TLythShadow must be changed here too.
  const struct {
    const char* name;
    std::function<void(TLythShadow&)> same, other;
    std::function<bool(const TLythShadow&)> stored;
  } cases[] = {
      {"Blur", [](TLythShadow& s) { s.SetBlur(3); }, [](TLythShadow& s) { s.SetBlur(65535); },
       [](const TLythShadow& s) { return s.Blur() == 65535; }},
      {"Color", [](TLythShadow& s) { s.SetColor(clBlack); },
       [](TLythShadow& s) { s.SetColor(clBtnFace); },
       [](const TLythShadow& s) { return s.Color() == clBtnFace; }},
      {"OffsetX", [](TLythShadow& s) { s.SetOffsetX(4); }, [](TLythShadow& s) { s.SetOffsetX(-4); },
       [](const TLythShadow& s) { return s.OffsetX() == -4; }},
      {"OffsetY", [](TLythShadow& s) { s.SetOffsetY(4); }, [](TLythShadow& s) { s.SetOffsetY(6); },
       [](const TLythShadow& s) { return s.OffsetY() == 6; }},
      {"Opacity", [](TLythShadow& s) { s.SetOpacity(75); }, [](TLythShadow& s) { s.SetOpacity(0); },
       [](const TLythShadow& s) { return s.Opacity() == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each row, since same is only a repeated value while the defaults still
    // hold.
    TLythShadow s;
    TListener l;
    s.OnChange = l.Event();
    c.same(s);
    EXPECT_TRUE(l.Senders.empty());
    c.other(s);
    EXPECT_TRUE(c.stored(s));
    ASSERT_EQ(l.Senders.size(), 1u);
    EXPECT_EQ(l.Senders[0], &s);
    // The call that notified before is now a write of the current value, so the count must stay at
    // 1.
    c.other(s);  // now the stored value
    EXPECT_EQ(l.Senders.size(), 1u);

    TLythShadow silent;  // no OnChange: writes only store
    c.other(silent);
    EXPECT_TRUE(c.stored(silent));
  }
}

// --- TLythMap -------------------------------------------------------------------------------

TEST(LythMap, NewMapIsEmptyAndDrawsNothing) {
  TLythMap map;
  EXPECT_EQ(map.GetWidth(), 0);
  EXPECT_EQ(map.GetHeight(), 0);
  EXPECT_EQ(map.RGBMap()->PixelFormat(), pf24bit);
  EXPECT_EQ(map.AlphaMap()->PixelFormat(), pf24bit);
  TBitmap dest;
  dest.SetSize(4, 4);
  FillBytes(dest, 77);
  // With no area to draw, the call must return without touching the target: all 12 bytes (4
  // pixels) of each row keep the value 77.
  map.Draw(dest.Canvas(), 0, 0);
  for (int y = 0; y < 4; ++y)
    for (int i = 0; i < 12; ++i) ASSERT_EQ(dest.ScanLine(y)[i], 77);
}

TEST(LythMap, UnequalMapsDrawTheirCommonTopLeftPartOnly) {
  TLythMap map;
  TListener l;
  map.OnChange = l.Event();
  // Each bitmap is larger than the other in one direction, so width and height must be limited
  // separately: min(56, 50) = 50 and min(27, 30) = 27.
  map.RGBMap()->SetSize(56, 27);
  map.AlphaMap()->SetSize(50, 30);
  FillBytes(*map.RGBMap(), 200);
  FillBytes(*map.AlphaMap(), 128);
  EXPECT_EQ(map.GetWidth(), 50);
  EXPECT_EQ(map.GetHeight(), 27);

  TBitmap dest;
  dest.SetSize(100, 60);
  FillBytes(dest, 10);
  // Drops whatever the set-up above reported, so that only the drawing is observed.
  l.Senders.clear();
  const int X = 5, Y = 7;
  map.Draw(dest.Canvas(), X, Y);
  EXPECT_TRUE(l.Senders.empty());  // drawing does not notify
  // Worked through: 200 * 128 + 127 * 10 = 26870, and shifting right by 8 gives 104. The weights
  // add up to 255 but the shift divides by 256, so the result is rounded down, and the drawing
  // must match it exactly.
  const Byte blended = Byte((200 * 128 + (255 - 128) * 10) >> 8);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      // The drawn part covers x from 5 to 54 and y from 7 to 33; one pixel outside it must still
      // be 10.
      const bool inside = x >= X && x < X + 50 && y >= Y && y < Y + 27;
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(dest.ScanLine(y)[x * 3 + ch], inside ? blended : 10) << x << "," << y;
    }
}

TEST(LythMap, SetMapWithoutBitmapChangesNothing) {
  TLythMap map;
  map.RGBMap()->SetSize(3, 3);
  TListener l;
  map.OnChange = l.Event();
  // Index 0 is the colour bitmap and 1 the alpha bitmap. A null picture is ignored for both: it
  // neither clears the bitmap nor notifies.
  map.SetMap(0, nullptr);
  map.SetMap(1, nullptr);
  EXPECT_TRUE(l.Senders.empty());
  EXPECT_EQ(map.RGBMap()->Width(), 3);
}

TEST(LythMap, SetMapCopiesAnEightBitPictureAsTwentyFourBit) {
  TBitmap b;
  b.SetSize(3, 2);
  // The values run up to 40 * 8 + 90 = 410 and wrap to a byte, which gives 154 there.
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 9; ++i) b.ScanLine(y)[i] = Byte(40 * i + 90 * y);
  b.SetPixelFormat(pf8bit);
  // A snapshot of the source, compared at the end to show that SetMap converts its copy and not
  // the caller's bitmap.
  const std::vector<Byte> before = b.SaveToBytes();
  TBitmap expected;
  // Made from the 8-bit picture, not the first pixels, because going down to 8 bits may already
  // have altered the colours.
  expected.Assign(&b);
  expected.SetPixelFormat(pf24bit);

  TLythMap map;
  TListener l;
  map.OnChange = l.Event();
  map.SetMap(1, &b);

  EXPECT_EQ(map.AlphaMap()->PixelFormat(), pf24bit);
  ASSERT_EQ(map.AlphaMap()->Width(), 3);
  ASSERT_EQ(map.AlphaMap()->Height(), 2);
  // 9 bytes are the 3 pixels of a row; padding is not compared.
  for (int y = 0; y < 2; ++y)
    EXPECT_EQ(std::memcmp(map.AlphaMap()->ScanLine(y), expected.ScanLine(y), 9), 0) << y;
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  EXPECT_EQ(b.SaveToBytes(), before);
  // The copy may be reported in more than one step, so only a minimum is fixed. Each report must
  // name the map, not its inner bitmap.
  ASSERT_GE(l.Senders.size(), 1u);
  for (TObject* sender : l.Senders) EXPECT_EQ(sender, &map);
  EXPECT_EQ(map.RGBMap()->Width(), 0);  // the other bitmap is untouched
}

TEST(LythMap, LoadingIntoABitmapDirectlyNotifiesTheMap) {
  TBitmap picture;
  picture.SetSize(2, 2);
  const std::vector<Byte> bmp = picture.SaveToBytes();
  TLythMap map;
  TListener l;
  map.OnChange = l.Event();
  // The load goes past SetMap straight to the inner bitmap. The map passes the change on once,
  // with itself as sender.
  map.RGBMap()->LoadFromBytes(bmp.data(), bmp.size(), "test picture");
  ASSERT_EQ(l.Senders.size(), 1u);
  EXPECT_EQ(l.Senders[0], &map);
}

// --- published properties -------------------------------------------------------------------

class THolder : public TComponent {
 public:
  explicit THolder(TComponent* AOwner) : TComponent(AOwner) {
    // The members below have their initializers run before this body, so both objects exist when
    // the handlers are attached. The handlers capture this, and the holder owns the objects that
    // keep them.
    map_->OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, map_.get());
      ++MapChanges;
    };
    shadow_->OnChange = [this](TObject*) { ++ShadowChanges; };
  }
  TLythMap* Map() const { return map_.get(); }
  TLythShadow* Shadow() const { return shadow_.get(); }
  int MapChanges = 0;
  int ShadowChanges = 0;

 private:
  std::unique_ptr<TLythMap> map_ = std::make_unique<TLythMap>(this);
  std::unique_ptr<TLythShadow> shadow_ = std::make_unique<TLythShadow>();
};

class THolderForm : public TComponent {
 public:
  THolderForm() : TComponent(nullptr) {}
};

TEST(LythClassesRegistration, FormSetsShadowAndMapData) {
  RegisterLythClasses();
  RegisterLythClasses();  // any number of calls
  // The registry lasts for the whole process, so the test classes are registered only if an
  // earlier run of this test has not done so.
  if (!FindClass("THolder")) {
    // Both properties have only a reader: the form reader fetches the existing object and sets its
    // properties in place.
    RegisterClass<THolder, TComponent>("THolder")
        .Property("Map", &THolder::Map)
        .Property("Shadow", &THolder::Shadow);
    RegisterClass<THolderForm, TComponent>("THolderForm");
  }
  const auto props = FindClass("TLythShadow")->Properties();
  std::vector<std::string> names;
  for (const TPropInfo* p : props) names.push_back(p->Name);
  // The order matters as well as the names: it is the order in which the properties were
  // registered.
  EXPECT_EQ(names, (std::vector<std::string>{"Blur", "Color", "OffsetX", "OffsetY", "Opacity"}));

  TBitmap picture;
  picture.SetSize(3, 1);
  std::vector<Byte> bmp = picture.SaveToBytes();
  std::string hex;
  const auto n = std::uint32_t(bmp.size());
  // Binary form data starts with the length of the picture file in 4 bytes, lowest first. n is
  // taken before the insertion, so it does not count these 4 bytes.
  bmp.insert(bmp.begin(), {Byte(n), Byte(n >> 8), Byte(n >> 16), Byte(n >> 24)});
  // Two digits per byte, the upper half first: 0x3A becomes "3A".
  for (Byte b : bmp) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];

  THolderForm form;
  ReadForm(&form,
           R"(object Form: THolderForm
  object Holder1: THolder
    Map.RGBMap.Data = {)" +
               hex + R"(}
    Shadow.Blur = 3
    Shadow.Color = clBlue
    Shadow.OffsetX = -4
    Shadow.OffsetY = 4
    Shadow.Opacity = 35
  end
end)",
           "holder.lfm");
  // The cast also fails on a null result, so one assertion covers both a missing component and one
  // of the wrong class.
  auto* holder = dynamic_cast<THolder*>(form.FindComponent("Holder1"));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Map()->RGBMap()->Width(), 3);
  // The whole picture arrives as one change, not one for its size and another for its pixels.
  EXPECT_EQ(holder->MapChanges, 1);
  EXPECT_EQ(holder->Shadow()->Color(), clBlue);
  EXPECT_EQ(holder->Shadow()->OffsetX(), -4);
  EXPECT_EQ(holder->Shadow()->Opacity(), 35);
  EXPECT_EQ(holder->ShadowChanges, 3);  // Blur and OffsetY were unchanged
}

}  // namespace
}  // namespace lyth
