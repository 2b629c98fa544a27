// The components made in code work as those read from a form file: the demo's window built by
// code alone (no form text, no form resource) shows the same pixels as the demo's form file at
// start, after each click on the check box and the radio buttons and with each hint balloon; its
// title bar drags the window and its exit button ends the program alike. The framework's own
// caption and font writers on a Lyth control reach what the control draws.
#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/platform/framework/Actions.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/DemoTest.h"
#include "tests/support/Headless.h"
#include "tests/support/WidgetTest.h"

namespace lyth {
namespace {

using lyth::testing::AdvanceClock;
using lyth::testing::CentreOf;

// What a user writes for one caption of the demo's form.
struct TLook {
  TColor Color;
  int Height;
  const char* Name;
  TFontStyles Style;
  bool AntiAlias;
  TOpacity Opacity;
  Word Blur;
  TColor ShadowColor;
  int OffsetX, OffsetY;
  TOpacity ShadowOpacity;
  TFontCharset Charset = ANSI_CHARSET;
};

void Apply(TLythCustomCaption* C, const TLook& L) {
  C->SetAntiAlias(L.AntiAlias);
  C->Font()->SetCharset(L.Charset);
  C->Font()->SetColor(L.Color);
  C->Font()->SetHeight(L.Height);
  C->Font()->SetName(L.Name);
  C->Font()->SetStyle(L.Style);
  C->SetOpacity(L.Opacity);
  C->Shadow()->SetBlur(L.Blur);
  C->Shadow()->SetColor(L.ShadowColor);
  C->Shadow()->SetOffsetX(L.OffsetX);
  C->Shadow()->SetOffsetY(L.OffsetY);
  C->Shadow()->SetOpacity(L.ShadowOpacity);
}

void LoadMap(TLythMap* Map, const std::string& Rgb, const std::string& Alpha) {
  TBitmap picture;
  picture.LoadFromFile(std::string(LYTH_SOURCE_DIR) + "/" + Rgb);
  Map->SetMap(0, &picture);
  picture.LoadFromFile(std::string(LYTH_SOURCE_DIR) + "/" + Alpha);
  Map->SetMap(1, &picture);
}

// The demo's window as a program would write it without a form file: every component made with
// new, owned by the form, in the form file's order; the handlers are lambdas.
class TCodeForm : public TForm {
 public:
  explicit TCodeForm(TComponent* AOwner) : TForm(AOwner) {
    SetLeft(133);
    SetTop(147);
    SetBorderStyle(bsNone);
    SetCaption("MainForm");
    SetClientHeight(344);
    SetClientWidth(375);

    Panel = new TLythPanel(this);
    Panel->SetParent(this);
    Panel->SetAlign(alClient);
    Panel->SetBevelWidth(5);
    TBitmap texture;
    texture.LoadFromFile(std::string(LYTH_SOURCE_DIR) + "/demo/pictures/Texture.bmp");
    Panel->SetTexture(&texture);

    TitleBar = new TLythTitleBar(this);
    TitleBar->SetParent(Panel);
    TitleBar->SetBounds(1, 1, 373, 32);
    TitleBar->SetHint("Read source code and see how to hide original form caption.");
    TitleBar->SetShowHint(true);
    TitleBar->Bar()->SetSideFade(5);
    TitleBar->Bar()->SetColor(clBlue);
    TitleBar->Bar()->SetHeight(15);
    TitleBar->Bar()->SetTop(8);
    TitleBar->Bar()->SetStartOpacity(75);
    TitleBar->Bar()->SetEndOpacity(0);
    Apply(TitleBar->Caption(),
          {clWhite, 25, "Impact", {fsItalic}, true, 100, 3, clBlack, 4, 4, 75, DEFAULT_CHARSET});
    TitleBar->SetCaption("Verane's Lyth Pack Demo");  // the framework's writer: the bar's text
    TitleBar->SetMoveObject(this);

    DefaultButton = new TLythButton(this);
    DefaultButton->SetParent(Panel);
    DefaultButton->SetBounds(264, 280, 56, 27);
    DefaultButton->SetHint("This is the default TLythButton");
    DefaultButton->SetShowHint(true);

    ExitButton = new TLythButton(this);
    ExitButton->SetParent(Panel);
    ExitButton->SetBounds(344, 6, 25, 25);
    ExitButton->SetHint("Exit");
    ExitButton->SetShowHint(true);
    LoadMap(ExitButton->ButtonMap(), "demo/pictures/ExitRGB.bmp", "demo/pictures/ExitAlpha.bmp");
    ExitButton->OnClick = [](TObject*) { Application->Terminate(); };

    Title = AddLabel(16, 32, "Translucent, anti-aliased text with a soft shadow");
    // The framework's caption and font writers, as a user coming from other toolkits writes.
    Title->SetCaption("Here is the Lyth Pack");
    TFont font;
    font.SetCharset(ANSI_CHARSET);
    font.SetColor(clNavy);
    font.SetHeight(-35);
    font.SetName("Times New Roman");
    font.SetStyle({fsBold, fsItalic, fsUnderline});
    Title->SetFont(&font);
    Title->Caption()->SetAntiAlias(true);
    Title->Caption()->Shadow()->SetOffsetX(5);
    Title->Caption()->Shadow()->SetOffsetY(5);

    Switched = AddLabel(32, 96, "");
    Apply(Switched->Caption(),
          {clWindowText, -19, "Bookman Old Style", {fsBold}, false, 100, 3, clBlack, 4, 4, 75});
    Switched->Caption()->SetText("Not Anti-Aliased");

    AntiAlias = new TLythCheckBox(this);
    AntiAlias->SetParent(Panel);
    AntiAlias->SetLeft(232);
    AntiAlias->SetTop(100);
    AntiAlias->SetHint("Here is an TLythCheckBox");
    AntiAlias->SetShowHint(true);
    Apply(AntiAlias->Caption(),
          {clWindowText, -16, "Times New Roman", {}, true, 100, 3, clBlack, 4, 4, 75});
    AntiAlias->SetCaption("Set Anti-Aliased");
    AntiAlias->OnClick = [this](TObject*) {
      Switched->Caption()->SetText(AntiAlias->Checked() ? "Anti-Aliased" : "Not Anti-Aliased");
      Switched->Caption()->SetAntiAlias(AntiAlias->Checked());
    };

    for (int i = 0; i < 5; ++i) {
      auto* radio = Opacities[i] = new TLythRadioButton(this);
      radio->SetParent(Panel);
      radio->SetTag(25 * i);
      radio->SetLeft(232);
      radio->SetTop(136 + 24 * i);
      radio->SetHint(i == 0 ? "Here are TLythRadioButtons, and you can set Caption.Opacity"
                            : "You can set Caption.Opacity");
      radio->SetShowHint(true);
      Apply(radio->Caption(), {clBlue, -13, "Arial", {}, true, 100, 3, clBlack, 4, 4, 75});
      radio->Caption()->SetText(std::to_string(25 * i) + "% Opacity");
      radio->OnClick = [this](TObject* Sender) {
        Faded->Caption()->SetOpacity(TOpacity(static_cast<TControl*>(Sender)->Tag()));
      };
    }
    Opacities[4]->SetChecked(true);

    Faded = AddLabel(48, 136, "Here disabled shadow, for easy to observe");
    Apply(Faded->Caption(), {clBlue, -35, "Arial Black", {}, true, 100, 0, clBlack, 0, 0, 0});
    Faded->Caption()->SetText("Opacity");

    struct TShadowLabel {
      int Left, Top;
      const char* Hint;
      TOpacity Opacity;
      Word Blur;
      TColor Color;
      int OffsetX, OffsetY;
      TOpacity ShadowOpacity;
    };
    const TShadowLabel shadows[] = {
        {32, 216, "Default shadow", 100, 3, clBlack, 4, 4, 75},
        {120, 216, "You can set shadow color", 100, 3, clBlue, 4, 4, 75},
        {32, 248, "You can set shadow blur", 100, 0, clBlack, 4, 4, 50},
        {120, 248, "Set Caption.Opacity to 0", 0, 1, clBlack, 4, 4, 50},
        {120, 280, "Shadow offset could be negative", 100, 1, clBlack, -4, -4, 75},
        {32, 280, "You can set shadow offset", 100, 2, clBlack, 5, 10, 100},
    };
    for (const TShadowLabel& s : shadows) {
      TLythLabel* label = AddLabel(s.Left, s.Top, s.Hint);
      Apply(label->Caption(), {clWindowText,
                               -21,
                               "Arial Narrow",
                               {fsBold},
                               true,
                               s.Opacity,
                               s.Blur,
                               s.Color,
                               s.OffsetX,
                               s.OffsetY,
                               s.ShadowOpacity});
      label->SetCaption("Shadow");
    }

    // Made in code, it shows every hint as a balloon at once.
    Hint = new TLythHint(this);
    Apply(Hint->Caption(), {clYellow, -16, "Impact", {}, true, 100, 3, clBlack, 4, 4, 75});

    OnCreate = [this](TObject*) { TitleBar->HideCaption(this); };
  }

  TLythLabel* AddLabel(int Left, int Top, const char* HintText) {
    auto* label = new TLythLabel(this);
    label->SetParent(Panel);
    label->SetLeft(Left);
    label->SetTop(Top);
    label->SetHint(HintText);
    label->SetShowHint(*HintText != '\0');
    return label;
  }

  TLythPanel* Panel = nullptr;
  TLythTitleBar* TitleBar = nullptr;
  TLythButton* DefaultButton = nullptr;
  TLythButton* ExitButton = nullptr;
  TLythLabel* Title = nullptr;
  TLythLabel* Switched = nullptr;
  TLythCheckBox* AntiAlias = nullptr;
  TLythRadioButton* Opacities[5] = {};
  TLythLabel* Faded = nullptr;
  TLythHint* Hint = nullptr;
};

// The controls a user session touches, the same in both forms.
struct TShowcase {
  TForm* Form;
  TControl* TitleBar;
  TControl* DefaultButton;
  TControl* ExitButton;
  TControl* Title;
  TControl* Switched;
  TControl* CheckBox;
  TControl* Radios[5];
  TControl* Faded;
  TControl* LastLabel;
};

class MadeInCodeTest : public lyth::testing::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    HintWindowClass = &CreateHintWindowOf<THintWindow>;
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    MainForm = nullptr;
  }

  TShowcase FromFormFile() {
    Application->Initialize();
    Application->CreateForm(MainForm);
    TMainForm* f = MainForm;
    return {f,
            f->TitleBar,
            f->LythButton1,
            f->LythButton2,
            f->LythLabel1,
            f->LythLabel2,
            f->LythCheckBox1,
            {f->LythRadioButton1, f->LythRadioButton2, f->LythRadioButton3, f->LythRadioButton4,
             f->LythRadioButton5},
            f->LythLabel3,
            f->LythLabel9};
  }

  TShowcase FromCode() {
    Application->Initialize();
    TCodeForm* f = nullptr;
    Application->CreateForm(f);
    TControl* last = f->Panel->Controls(f->Panel->ControlCount() - 1);
    return {f,
            f->TitleBar,
            f->DefaultButton,
            f->ExitButton,
            f->Title,
            f->Switched,
            f->AntiAlias,
            {f->Opacities[0], f->Opacities[1], f->Opacities[2], f->Opacities[3], f->Opacities[4]},
            f->Faded,
            last};
  }

  // The screen after each step of one user session: start, the check box twice, each radio
  // button, a balloon over each control with a hint, a drag by the title bar; then the exit
  // button. Each picture is named by its step.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Session(const TShowcase& S) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> shots;
    auto shoot = [&](const std::string& Step) {
      int w = 0, h = 0;
      shots.emplace_back(Step, headless->CaptureScreen(w, h));
    };
    auto click = [&](const TControl* C) {
      const TPoint p = CentreOf(C);
      headless->Click(p.X, p.Y);
      AdvanceClock(*headless, 1000);
      headless->MoveMouse(5, 5);  // away, so that no balloon is left over it
      AdvanceClock(*headless, 100);
    };
    S.Form->Show();
    Application->RunUntilIdle();
    shoot("start");
    click(S.CheckBox);
    shoot("check box on");
    click(S.CheckBox);
    shoot("check box off");
    for (int i = 0; i < 5; ++i) {
      click(S.Radios[i]);
      shoot("radio button " + std::to_string(i + 1));
    }
    for (const TControl* c : {S.TitleBar, S.DefaultButton, S.ExitButton, S.Title, S.Switched,
                              S.CheckBox, S.Radios[0], S.Radios[3], S.Faded, S.LastLabel}) {
      const TPoint p = CentreOf(c);
      headless->MoveMouse(p.X, p.Y);
      AdvanceClock(*headless, 600);
      if (!c->Hint().empty()) {
        EXPECT_NE(dynamic_cast<TLythHintWindow*>(Application->HintWindow()), nullptr)
            << "no balloon over " << c->Hint();
      }
      shoot("hint over " + c->Hint());
      headless->MoveMouse(5, 5);
      AdvanceClock(*headless, 100);
    }
    const TPoint band = S.TitleBar->ClientToScreen({100, 12});
    headless->MoveMouse(band.X, band.Y);
    headless->Press();
    headless->MoveMouse(band.X + 30, band.Y + 20);
    headless->Release();
    headless->MoveMouse(5, 5);
    AdvanceClock(*headless, 100);
    shoot("dragged by the title bar");

    const TPoint exit = CentreOf(S.ExitButton);
    headless->Click(exit.X, exit.Y);
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    return shots;
  }
};

TEST_F(MadeInCodeTest, TheDemoBuiltInCodeShowsWhatItsFormFileShows) {
  // Code first: nothing the form file's hint component installs is left for it.
  const auto code = Session(FromCode());
  Application->Reset();
  const auto file = Session(FromFormFile());
  ASSERT_EQ(code.size(), file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    ASSERT_EQ(code[i].first, file[i].first);
    EXPECT_TRUE(code[i].second == file[i].second) << "the screen differs: " << file[i].first;
  }
  // The session changed what it shows, and the balloons were there.
  EXPECT_NE(file[1].second, file[0].second);
  EXPECT_NE(file[8].second, file[0].second);
  EXPECT_NE(file[10].second, file[9].second);
}

// --- the framework's caption and font writers on the Lyth controls -----------------------------

template <typename T>
concept TakesCaptionText = requires(T* C) {
  C->SetCaption(std::string("x"));
};
template <typename T>
concept TakesFont = requires(T* C, TFont* F) {
  C->SetFont(F);
};

// Where a control shows text, the framework's writers reach its Lyth caption; where it shows
// none, they do not compile.
static_assert(TakesCaptionText<TLythLabel> && TakesFont<TLythLabel>);
static_assert(TakesCaptionText<TLythCheckBox> && TakesFont<TLythCheckBox>);
static_assert(TakesCaptionText<TLythRadioButton> && TakesFont<TLythRadioButton>);
static_assert(TakesCaptionText<TLythTitleBar> && TakesFont<TLythTitleBar>);
static_assert(!TakesCaptionText<TLythButton> && !TakesFont<TLythButton>);
static_assert(!TakesCaptionText<TLythPanel> && !TakesFont<TLythPanel>);
// Written through the framework's own type, they still are the framework's.
static_assert(TakesCaptionText<TControl> && TakesFont<TControl>);

class CaptionWritersTest : public lyth::testing::HeadlessTest {};

template <typename T>
void ExpectWritersReachTheCaption() {
  TForm form(nullptr);
  auto* byText = new T(&form);
  auto* byWriter = new T(&form);
  auto* byBase = new T(&form);
  TFont font;
  font.SetName("Arial Black");
  font.SetHeight(-21);
  font.SetColor(clMaroon);

  byText->Caption()->SetText("Hi");
  byText->Caption()->SetFont(&font);
  byWriter->SetCaption("Hi");
  byWriter->SetFont(&font);
  static_cast<TControl*>(byBase)->SetCaption("Hi");  // as the framework writes it (an action)
  byBase->SetFont(&font);

  for (T* c : {byWriter, byBase}) {
    EXPECT_EQ(c->Caption()->Text(), "Hi");
    EXPECT_EQ(c->Font(), c->Caption()->Font());  // one font: what the control draws with
    EXPECT_EQ(c->Font()->Name(), "Arial Black");
    EXPECT_EQ(c->Font()->Height(), -21);
    EXPECT_EQ(c->Font()->Color(), clMaroon);
    EXPECT_TRUE(lyth::testing::Pixels(*c->Caption()->TextMap()) ==
                lyth::testing::Pixels(*byText->Caption()->TextMap()));
    EXPECT_EQ(c->Width(), byText->Width());
    EXPECT_EQ(c->Height(), byText->Height());
  }
  // Font() changed in place changes the caption (a rebuild and a new size).
  const int width = byWriter->Caption()->GetWidth();
  byWriter->Font()->SetHeight(-42);
  EXPECT_EQ(byWriter->Caption()->Font()->Height(), -42);
  EXPECT_GT(byWriter->Caption()->GetWidth(), width);
}

TEST_F(CaptionWritersTest, SetCaptionAndSetFontOnALythControlSetItsCaption) {
  ExpectWritersReachTheCaption<TLythLabel>();
  ExpectWritersReachTheCaption<TLythCheckBox>();
  ExpectWritersReachTheCaption<TLythRadioButton>();
  ExpectWritersReachTheCaption<TLythTitleBar>();
}

TEST_F(CaptionWritersTest, AnActionsCaptionReachesTheLythCaption) {
  TForm form(nullptr);
  auto* box = new TLythCheckBox(&form);
  box->Caption()->SetText("Keep");
  auto* action = new TAction(&form);
  box->SetAction(action);  // an action without a caption leaves the text
  EXPECT_EQ(box->Caption()->Text(), "Keep");
  action->SetCaption("Remember me");
  EXPECT_EQ(box->Caption()->Text(), "Remember me");
  EXPECT_EQ(box->Width(), box->CheckedMap()->GetWidth() + box->Caption()->GetWidth());
}

}  // namespace
}  // namespace lyth
