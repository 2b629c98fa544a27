// TLythLabel on the headless backend: sizing, placement, name following, painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lyth/controls/LythLabel.h"
#include "lyth/controls/LythSizes.h"
#include "lyth/platform/base/Errors.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/WidgetTest.h"

namespace lyth {
namespace {

using lyth::testing::Pixels;
using lyth::testing::TPatternForm;

// The label's own pattern to blend over.
class TLabelForm : public TPatternForm {
 public:
  explicit TLabelForm(TComponent* AOwner) : TPatternForm(AOwner, {7, 3, 200, 64, 100, 5}) {}
};

class LabelTest : public lyth::testing::HeadlessTest {
 protected:
  TLabelForm* MakeForm() {
    return lyth::testing::ShowBorderlessForm<TLabelForm>(100, 100, 200, 150);
  }
  TLythLabel* AddLabel(TWinControl* Parent, int X, int Y) {
    return lyth::testing::PlaceOn<TLythLabel>(Parent, X, Y);
  }
  // A caption whose extent is exactly W x H: an empty text, no blur, the rest made up by the
  // shadow offsets.
  static void GiveExtent(TLythCaption* Caption, int W, int H) {
    Caption->SetText("");
    Caption->Shadow()->SetBlur(0);
    Caption->Shadow()->SetOffsetX(W - Caption->GetTextWidth());
    Caption->Shadow()->SetOffsetY(H - Caption->GetTextHeight());
    ASSERT_EQ(Caption->GetWidth(), W);
    ASSERT_EQ(Caption->GetHeight(), H);
  }
};

TEST_F(LabelTest, StartsLeftTopAutoSizedWithAnEmptyCaptionAndKeepsTheInitialSize) {
  TControl plain(nullptr);
  TLythLabel label(nullptr);
  EXPECT_EQ(label.Alignment(), taLeftJustify);
  EXPECT_EQ(label.Layout(), tlTop);
  EXPECT_TRUE(label.AutoSize());
  EXPECT_EQ(label.Caption()->Text(), "");
  EXPECT_EQ(label.Caption()->GetTextWidth(), 0);
  EXPECT_EQ(label.Width(), plain.Width());
  EXPECT_EQ(label.Height(), plain.Height());
}

TEST_F(LabelTest, AutoSizeFollowsEveryCaptionChangeWidthFirst) {
  TLythLabel label(nullptr);
  std::vector<std::string> log;
  label.OnResize = [&](TObject*) {
    log.push_back(std::to_string(label.Width()) + "x" + std::to_string(label.Height()));
  };
  int changes = 0;
  label.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &label);
    ++changes;
  };
  label.Caption()->SetText("Shadow");
  const int w = label.Caption()->GetWidth(), h = label.Caption()->GetHeight();
  EXPECT_EQ(label.Width(), w);
  EXPECT_EQ(label.Height(), h);
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(log.size(), 2u);  // two separate size writes, width first
  EXPECT_EQ(log[0], std::to_string(w) + "x0");

  label.Caption()->Shadow()->SetOffsetX(-9);
  EXPECT_EQ(label.Width(), label.Caption()->GetWidth());
  EXPECT_EQ(label.Width(), w + 5);
  label.Caption()->SetText("");  // an empty text has the platform's measure of it
  EXPECT_EQ(label.Width(), label.Caption()->GetWidth());
  EXPECT_EQ(label.Height(), label.Caption()->GetHeight());
  EXPECT_EQ(changes, 3);
}

TEST_F(LabelTest, AutoSizeOnResizesAgainAndOffChangesNothing) {
  TForm* form = MakeForm();
  TLythLabel* label = AddLabel(form, 5, 5);
  label->Caption()->SetText("Text");
  Application->RunUntilIdle();
  int changes = 0;
  label->OnChange = [&](TObject*) { ++changes; };

  label->SetAutoSize(false);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(form->UpdateArea().IsEmpty());
  label->SetBounds(5, 5, 300, 3);
  Application->RunUntilIdle();
  label->Caption()->SetOpacity(50);  // a change still repaints, but keeps the size
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(label->Width(), 300);
  EXPECT_FALSE(form->UpdateArea().IsEmpty());
  Application->RunUntilIdle();

  label->SetAutoSize(true);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(label->Width(), label->Caption()->GetWidth());
  Application->RunUntilIdle();
  label->SetAutoSize(true);  // already on: re-sized and repainted again
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(form->UpdateArea().IsEmpty());
}

TEST_F(LabelTest, AlignmentAndLayoutToTheCurrentValueDoNotRepaint) {
  TForm* form = MakeForm();
  TLythLabel* label = AddLabel(form, 5, 5);
  label->Caption()->SetText("Text");
  Application->RunUntilIdle();
  int changes = 0;
  label->OnChange = [&](TObject*) { ++changes; };
  label->SetAlignment(taLeftJustify);
  label->SetLayout(tlTop);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(form->UpdateArea().IsEmpty());
  label->SetAlignment(taCenter);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(form->UpdateArea().IsEmpty());
  Application->RunUntilIdle();
  label->SetLayout(tlBottom);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(form->UpdateArea().IsEmpty());
}

TEST_F(LabelTest, AlignmentAndLayoutPlaceTheCaptionTruncatingTowardZero) {
  struct TCase {
    TAlignment Alignment;
    TTextLayout Layout;
    int Width, Height, CaptionWidth, CaptionHeight;
    TPoint Expected;
  };
  const TCase cases[] = {
      {taLeftJustify, tlTop, 10, 40, 15, 30, {0, 0}},
      {taCenter, tlTop, 10, 40, 15, 30, {-2, 0}},  // -5 / 2 is -2, not -3
      {taRightJustify, tlTop, 10, 40, 15, 30, {-5, 0}},
      {taLeftJustify, tlBottom, 10, 40, 15, 30, {0, 10}},
      {taLeftJustify, tlCenter, 10, 40, 15, 45, {0, -2}},
      {taCenter, tlCenter, 40, 40, 15, 30, {12, 5}},
      {taRightJustify, tlBottom, 40, 20, 15, 30, {25, -10}},
  };
  for (const TCase& c : cases) {
    TLythLabel label(nullptr);
    GiveExtent(label.Caption(), c.CaptionWidth, c.CaptionHeight);
    label.SetAutoSize(false);
    label.SetBounds(0, 0, c.Width, c.Height);
    label.SetAlignment(c.Alignment);
    label.SetLayout(c.Layout);
    EXPECT_EQ(label.CaptionOrigin(), c.Expected)
        << int(c.Alignment) << "/" << int(c.Layout) << " " << c.Width << "x" << c.Height;
  }
  // With AutoSize the label is the caption's extent: every placement gives (0, 0).
  TLythLabel label(nullptr);
  label.SetAlignment(taRightJustify);
  label.SetLayout(tlBottom);
  label.Caption()->SetText("Auto");
  EXPECT_EQ(label.CaptionOrigin(), Point(0, 0));
}

TEST_F(LabelTest, PaintDrawsTheCaptionInsideAtTheAlignedPlaceOverThePickedUpBackground) {
  TForm* form = MakeForm();
  Application->RunUntilIdle();
  struct TCase {
    TAlignment Alignment;
    TTextLayout Layout;
    int OffsetX, OffsetY;
  };
  const TCase cases[] = {
      {taLeftJustify, tlTop, 4, 4},
      {taCenter, tlCenter, -5, 2},  // DrawInside moves the caption right of the shadow
      {taRightJustify, tlBottom, 0, -3},
  };
  for (const TCase& c : cases) {
    const TRect bounds{20, 30, 20 + 150, 30 + 60};
    const std::vector<Byte> beneath = Pixels(form->Surface(), bounds);
    TLythLabel* label = AddLabel(form, bounds.Left, bounds.Top);
    label->Caption()->Font()->SetHeight(-20);
    label->Caption()->Font()->SetColor(clYellow);
    label->Caption()->Shadow()->SetOffsetX(c.OffsetX);
    label->Caption()->Shadow()->SetOffsetY(c.OffsetY);
    label->Caption()->SetText("Lyth");
    label->SetAutoSize(false);
    label->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    label->SetAlignment(c.Alignment);
    label->SetLayout(c.Layout);
    Application->RunUntilIdle();

    // What the label should show: the pixels beneath it, the caption drawn inside at its place.
    TBitmap expected;
    expected.SetSize(bounds.Width(), bounds.Height());
    TPixelView e = expected.Pixels();
    for (int y = 0; y < e.Height; ++y)
      std::copy_n(beneath.data() + 3 * y * e.Width, 3 * e.Width, e.Row(y));
    const TPoint at = label->CaptionOrigin();
    label->Caption()->DrawInside(expected.Canvas(), at.X, at.Y);
    EXPECT_EQ(Pixels(form->Surface(), bounds), Pixels(expected)) << int(c.Alignment);
    EXPECT_NE(Pixels(form->Surface(), bounds), beneath);

    // A repaint of the unchanged window gives the same pixels: nothing compounds.
    form->Invalidate();
    Application->RunUntilIdle();
    EXPECT_EQ(Pixels(form->Surface(), bounds), Pixels(expected));

    // Painted outside the window's paint, over the same background, the label gives the same
    // bytes and shows them at once.
    const TPixelView surface = form->Surface();
    for (int y = 0; y < bounds.Height(); ++y)
      std::copy_n(beneath.data() + 3 * y * bounds.Width(), 3 * bounds.Width(),
                  surface.At(bounds.Left, bounds.Top + y));
    const int presents = headless->PresentCount(form->NativeWindow());
    label->Paint();
    EXPECT_EQ(Pixels(form->Surface(), bounds), Pixels(expected)) << int(c.Alignment);
    EXPECT_EQ(headless->PresentCount(form->NativeWindow()), presents + 1);
    EXPECT_EQ(headless->LastPresented(form->NativeWindow()), bounds);
    delete label;
    Application->RunUntilIdle();
  }
}

TEST_F(LabelTest, WithoutAreaOrWhilePaintingNothingIsDrawnAndTheLockCountHolds) {
  auto* form = MakeForm();
  TLythLabel* label = AddLabel(form, 10, 10);
  label->Caption()->SetText("Lyth");
  Application->RunUntilIdle();
  const TRect area{0, 0, 200, 150};

  for (TSize size : {TSize{0, 20}, TSize{20, 0}}) {
    label->SetAutoSize(false);
    label->SetBounds(10, 10, size.cx, size.cy);
    label->Caption()->SetText("Changed while empty " + std::to_string(size.cx));
    Application->RunUntilIdle();
    const std::vector<Byte> before = Pixels(form->Surface(), area);
    const int locks = label->Canvas()->LockCount();
    label->Paint();
    EXPECT_EQ(label->Canvas()->LockCount(), locks);
    EXPECT_EQ(Pixels(form->Surface(), area), before);
  }
  label->SetAutoSize(true);
  Application->RunUntilIdle();

  // A paint request arriving while the label paints (here: from inside its background pick-up)
  // returns at once and leaves the lock count as it was.
  int nested = 0;
  form->onAcquire = [&] {
    if (nested++) return;
    const int locks = label->Canvas()->LockCount();
    EXPECT_EQ(locks, 1);
    label->Paint();
    EXPECT_EQ(label->Canvas()->LockCount(), locks);
  };
  label->Invalidate();
  Application->RunUntilIdle();
  EXPECT_EQ(nested, 1);  // the nested request reached no background pick-up of its own
  EXPECT_EQ(label->Canvas()->LockCount(), 0);
  form->onAcquire = nullptr;
}

TEST_F(LabelTest, TheCaptionFollowsTheNameWhileItsTextEqualsTheOldName) {
  struct TCase {
    std::string Name, Text, NewName, Expected;
  };
  const TCase cases[] = {
      {"LythLabel1", "LythLabel1", "Title", "Title"},
      {"LythLabel1", "Other", "Title", "Other"},
      {"LythLabel1", "lythlabel1", "Title", "lythlabel1"},  // case-sensitive
      {"", "", "LythLabel1", "LythLabel1"},                 // two empty strings are equal
      {"LythLabel1", "LythLabel1", "", ""},
  };
  for (const TCase& c : cases) {
    TLythLabel label(nullptr);
    label.SetName(c.Name);
    label.Caption()->SetText(c.Text);
    label.SetName(c.NewName);
    EXPECT_EQ(label.Name(), c.NewName);
    EXPECT_EQ(label.Caption()->Text(), c.Expected) << c.Name << " -> " << c.NewName;
  }
  // A rejected name leaves name and caption alone.
  TForm owner(nullptr);
  auto* other = new TLythLabel(&owner);
  other->SetName("Taken");
  auto* label = new TLythLabel(&owner);
  label->SetName("LythLabel1");
  EXPECT_THROW(label->SetName("1st"), EPlatformError);
  EXPECT_THROW(label->SetName("taken"), EPlatformError);
  EXPECT_EQ(label->Name(), "LythLabel1");
  EXPECT_EQ(label->Caption()->Text(), "LythLabel1");
}

TEST_F(LabelTest, AFormResourceNamesTheLabelFirstThenSetsItsPropertiesInOrder) {
  RegisterLythLabel();  // a program reading forms that name the class registers it first
  TForm form(nullptr);
  ReadForm(&form,
           "object Form1: TForm\n"
           "  object Named: TLythLabel\n"
           "    Left = 16\n"
           "    Top = 32\n"
           "    Width = 373\n"
           "    Height = 50\n"
           "    Alignment = taCenter\n"
           "    AutoSize = True\n"
           "    Caption.Font.Height = -20\n"
           "    Caption.Shadow.OffsetX = 6\n"
           "    Layout = tlBottom\n"
           "  end\n"
           "  object Texted: TLythLabel\n"
           "    Width = 5\n"
           "    AutoSize = False\n"
           "    Caption.Text = 'Stored'\n"
           "    Alignment = taRightJustify\n"
           "  end\n"
           "end\n",
           "label form");
  ASSERT_EQ(form.ControlCount(), 2);
  auto* named = dynamic_cast<TLythLabel*>(form.Controls(0));
  auto* texted = dynamic_cast<TLythLabel*>(form.Controls(1));
  ASSERT_TRUE(named && texted);
  EXPECT_EQ(named->Caption()->Text(), "Named");  // the name went into the empty caption
  EXPECT_EQ(named->Caption()->Shadow()->OffsetX(), 6);
  EXPECT_EQ(named->Alignment(), taCenter);
  EXPECT_EQ(named->Layout(), tlBottom);
  // The stored size gave way to the caption's extent.
  EXPECT_EQ(named->Width(), named->Caption()->GetWidth());
  EXPECT_EQ(named->Height(), named->Caption()->GetHeight());
  EXPECT_EQ(named->Left(), 16);
  EXPECT_EQ(texted->Caption()->Text(), "Stored");
  EXPECT_FALSE(texted->AutoSize());
  EXPECT_EQ(texted->Width(), 5);  // AutoSize was off when the stored text came
  EXPECT_EQ(texted->Alignment(), taRightJustify);
}

// The size a control takes for its content's extent: the extent itself within the platform's
// limits, else the largest control there is (each side at most kMaxControlSide, its 24-bit picture
// within kMaxBitmapBytes), so that the size write cannot be refused.
TEST(LythSizes, AnExtentPastThePlatformsLimitsGivesTheLargestControl) {
  const struct {
    int width, height, fitWidth, fitHeight;
  } cases[] = {
      {100, 50, 100, 50},
      {0, 0, 0, 0},
      {-5, -7, 0, 0},
      {70000, 10, 32767, 10},
      {1000, 65535, 1000, 32767},
      {32767, 32767, 32767, 2730},  // 98 304 bytes a row: 268 435 456 / 98 304 rows
      {10000, 40000, 10000, 8947},  // 30 000 bytes a row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const int w = FitControlWidth(c.width), h = FitControlHeight(w, c.height);
    EXPECT_EQ(w, c.fitWidth);
    EXPECT_EQ(h, c.fitHeight);
    EXPECT_LE(PictureBytes24(std::uint64_t(w), std::uint64_t(h)), kMaxBitmapBytes);
  }
}

}  // namespace
}  // namespace lyth
