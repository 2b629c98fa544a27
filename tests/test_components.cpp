// The component model (ownership, names), the class registry and the form reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/components/Component.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/NameIndex.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/graphics/Resources.h"
#include "lyth/platform/text/Utf8.h"

namespace {

using lyth::Byte;
using lyth::TComponent;
using lyth::TObject;
using lyth::TPersistent;
using lyth::Word;

// --- component model ------------------------------------------------------------------------

// Reports its destruction through a flag that outlives it.
class TTracked : public TComponent {
 public:
  TTracked(TComponent* AOwner, bool* destroyed) : TComponent(AOwner), destroyed_(destroyed) {}
  ~TTracked() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(Component, OwnerFreesWhatItOwns) {
  bool childGone = false, grandChildGone = false, strayGone = false;
  {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* child = new TTracked(owner.get(), &childGone);
    new TTracked(child, &grandChildGone);
    auto* stray = new TTracked(owner.get(), &strayGone);
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), child);
    EXPECT_EQ(child->Owner(), owner.get());
    // Deleting an owned component takes it out of its owner's list.
    std::unique_ptr<TComponent> taken = owner->RemoveComponent(stray);
    taken.reset();
    EXPECT_TRUE(strayGone);
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_FALSE(childGone);
  }
  EXPECT_TRUE(childGone);
  EXPECT_TRUE(grandChildGone);
}

TEST(Component, NamesAreIdentifiersUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  TComponent elsewhere(nullptr);
  auto* c = new TComponent(&elsewhere);

  const struct {
    const char* name;
    bool valid;
  } cases[] = {{"Button1", true}, {"_x9", true},  {"", true},   {"1abc", false},
               {"a b", false},    {"a-b", false}, {"Ä", false}, {"x.y", false}};
  for (const auto& t : cases) {
    if (t.valid) {
      EXPECT_NO_THROW(a->SetName(t.name)) << t.name;
      EXPECT_EQ(a->Name(), t.name);
    } else {
      EXPECT_THROW(a->SetName(t.name), lyth::EPlatformError) << t.name;
    }
  }
  a->SetName("Label1");
  EXPECT_NO_THROW(a->SetName("Label1"));  // the same name again
  try {
    b->SetName("LABEL1");  // names compare regardless of case
    ADD_FAILURE() << "duplicate accepted";
  } catch (const lyth::EPlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("LABEL1"), std::string::npos) << e.what();
  }
  EXPECT_EQ(b->Name(), "");
  EXPECT_NO_THROW(c->SetName("Label1"));  // another owner
  EXPECT_EQ(owner.FindComponent("label1"), a);
}

// FindComponent answers as a walk of the list in creation order would, through every way a name
// or a list changes: renames (case only, to empty, to another), removal, deletion, insertion of a
// component whose name is already held.
TEST(Component, FindComponentAnswersAsTheListInCreationOrder) {
  TComponent owner(nullptr);
  const auto walk = [&owner](const std::string& name) -> TComponent* {
    for (int i = 0; i < owner.ComponentCount(); ++i)
      if (!name.empty() && lyth::SameText(owner.Components(i)->Name(), name))
        return owner.Components(i);
    return nullptr;
  };
  std::vector<TComponent*> made;
  for (const char* name : {"Alpha", "Beta", "Gamma", ""}) {
    made.push_back(new TComponent(&owner));
    made.back()->SetName(name);
  }
  TComponent elsewhere(nullptr);
  auto* stranger = new TComponent(&elsewhere);
  stranger->SetName("BETA");
  const std::vector<std::function<void()>> steps = {
      [&] { made[0]->SetName("ALPHA"); },  // only the case
      [&] { made[1]->SetName(""); },       // unnamed
      [&] { made[3]->SetName("beta"); },   // a freed name taken again
      [&] { made[2]->SetName("Delta"); },  // renamed
      [&] { owner.InsertComponent(elsewhere.RemoveComponent(stranger)); },  // "BETA" twice now
      [&] { made[3]->SetName("Beta"); },                // the first of two changes case
      [&] { owner.RemoveComponent(made[3]).reset(); },  // the second one takes the name over
      [&] { made[0]->SetName("Epsilon"); },
      [&] { delete made[2]; },  // deleted directly
      [&] { made[1]->SetName("Alpha"); },
  };
  for (std::size_t k = 0; k < steps.size(); ++k) {
    steps[k]();
    for (const char* name : {"alpha", "ALPHA", "beta", "Beta", "gamma", "delta", "epsilon", ""})
      EXPECT_EQ(owner.FindComponent(name), walk(name)) << "after step " << k << ": " << name;
  }
  EXPECT_EQ(owner.FindComponent("beta"), stranger);
  EXPECT_THROW(made[1]->SetName("BETA"), lyth::EPlatformError);
  EXPECT_EQ(owner.FindComponent("Alpha"), made[1]);
}
// Two names have the same hash exactly when they differ only in the case of ASCII letters (as
// SameText has it), whatever byte stands where, at every place of names of every length around
// the hash's eight-byte steps.
TEST(Component, NameHashesAgreeWithSameText) {
  const std::string base = "abcDEFghiJKLmnoPQ";
  for (std::size_t length = 1; length <= base.size(); ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (int byte = 0; byte < 256; ++byte) {
        std::string a = base.substr(0, length), b = a;
        a[at] = char(byte);
        b[at] = char(byte ^ 0x20);
        ASSERT_EQ(lyth::SameText(a, b), lyth::TNameIndex::Hash(a) == lyth::TNameIndex::Hash(b))
            << length << " " << at << " " << byte;
        ASSERT_EQ(lyth::TNameIndex::Hash(a), lyth::TNameIndex::Hash(a));
      }
  EXPECT_NE(lyth::TNameIndex::Hash("Name"), lyth::TNameIndex::Hash("Name_"));
  EXPECT_EQ(lyth::TNameIndex::Hash("caption"), lyth::TNameIndex::Hash("CAPTION"));
}

// The index behind FindComponent against a plain map, through growth and every order of
// erasure: each name found under each case, only while it is in, and each entry erased only by
// its own component.
TEST(Component, TheNameIndexAnswersAsAMapOfUpperCasedNames) {
  constexpr int n = 1500;
  std::vector<std::unique_ptr<TComponent>> made;
  for (int i = 0; i < n; ++i) {
    made.push_back(std::make_unique<TComponent>(nullptr));
    made.back()->SetName((i % 2 ? "Name" : "name_") + std::to_string(i * 7919 % n));
  }
  const auto upper = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  lyth::TNameIndex index;
  std::map<std::string, TComponent*> reference;
  const auto check = [&](int step) {
    ASSERT_EQ(index.Size(), reference.size()) << step;
    for (int i = 0; i < n; i += step % 7 + 1) {
      const std::string& name = made[i]->Name();
      const auto it = reference.find(upper(name));
      TComponent* expected = it == reference.end() ? nullptr : it->second;
      ASSERT_EQ(index.Find(name), expected) << step << " " << name;
      ASSERT_EQ(index.Find(upper(name)), expected) << step << " " << name;
    }
    ASSERT_EQ(index.Find("nobody"), nullptr);
  };
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(index.Insert(made[i].get()));
    reference[upper(made[i]->Name())] = made[i].get();
    if (i % 97 == 0) check(i);
  }
  check(n);
  // A second component of a name (in another case) is refused, and cannot erase the first.
  TComponent twin(nullptr);
  twin.SetName(upper(made[5]->Name()));
  EXPECT_FALSE(index.Insert(&twin));
  EXPECT_FALSE(index.Erase(&twin, twin.Name()));
  EXPECT_EQ(index.Find(twin.Name()), made[5].get());
  // Erased in a scattered order, so that entries move back across freed slots.
  for (int k = 0; k < n; ++k) {
    const int i = k * 613 % n;
    ASSERT_TRUE(index.Erase(made[i].get(), upper(made[i]->Name())));
    ASSERT_FALSE(index.Erase(made[i].get(), made[i]->Name()));
    reference.erase(upper(made[i]->Name()));
    if (k % 89 == 0 || k > n - 20) check(k);
  }
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_TRUE(index.Insert(&twin));
  index.Clear();
  EXPECT_EQ(index.Find(twin.Name()), nullptr);
}

// --- notifications --------------------------------------------------------------------------

// Writes every notification it hears into a log that outlives it, as "<hearer> <+|-><subject>".
// Subjects are named through the log's own table: a component on its way out is not called.
struct TNoticeLog {
  std::vector<std::string> Lines;
  std::vector<std::pair<const TComponent*, std::string>> Labels;
  std::string LabelOf(const TComponent* C) const {
    // The latest first: a freed component's address may be given to a new one.
    for (auto it = Labels.rbegin(); it != Labels.rend(); ++it)
      if (it->first == C) return it->second;
    return "?";
  }
  std::string Take() {
    std::string all;
    for (const std::string& l : Lines) all += (all.empty() ? "" : ", ") + l;
    Lines.clear();
    return all;
  }
};

class TListener : public TComponent {
 public:
  TListener(TComponent* AOwner, TNoticeLog& Log, const std::string& Label)
      : TComponent(AOwner), log_(Log), label_(Label) {
    log_.Labels.emplace_back(this, Label);
  }
  // Runs inside the notification, with the subject.
  std::function<void(TComponent*, lyth::TOperation)> OnNotice;

 protected:
  void Notification(TComponent* AComponent, lyth::TOperation Operation) override {
    // The hearer is whole: its own members are still there.
    log_.Lines.push_back(label_ + (Operation == lyth::opInsert ? " +" : " -") +
                         log_.LabelOf(AComponent));
    if (OnNotice) OnNotice(AComponent, Operation);
  }

 private:
  TNoticeLog& log_;
  std::string label_;
};

TEST(ComponentNotification, TheOwnerHearsComponentsJoinAndLeave) {
  TNoticeLog log;
  auto owner = std::make_unique<TListener>(nullptr, log, "O");
  auto other = std::make_unique<TListener>(nullptr, log, "P");
  // From the constructor the subject is only a TComponent yet: the hearer sees its address only.
  auto* a = new TComponent(owner.get());
  log.Labels.emplace_back(a, "a");
  EXPECT_EQ(log.Take(), "O +?");
  other->InsertComponent(owner->RemoveComponent(a));
  EXPECT_EQ(log.Take(), "O -a, P +a");
  owner->InsertComponent(std::unique_ptr<TComponent>(new TComponent(nullptr)));
  log.Labels.emplace_back(owner->Components(0), "b");
  EXPECT_EQ(log.Take(), "O +?");
  other->InsertComponent(std::unique_ptr<TComponent>(owner->Components(0)));  // moves it over
  EXPECT_EQ(log.Take(), "O -b, P +b");
  delete a;  // an owned component deleted directly
  EXPECT_EQ(log.Take(), "P -a");
  // An owner being destroyed hears nothing of the components it frees.
  other.reset();
  EXPECT_EQ(log.Take(), "");
  EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST(ComponentNotification, AnOwnerThatRefusesANewComponentKeepsItsList) {
  TNoticeLog log;
  TListener owner(nullptr, log, "O");
  owner.OnNotice = [](TComponent*, lyth::TOperation Operation) {
    if (Operation == lyth::opInsert) throw lyth::EPlatformError("refused");
  };
  EXPECT_THROW(new TComponent(&owner), lyth::EPlatformError);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(ComponentNotification, WhicheverLinkedComponentGoesFirstTellsTheOthers) {
  // Three components, linked as listed, destroyed in the order given; each destruction tells the
  // living components linked to it and no one else (under the sanitizer a link left behind is a
  // use after free when its holder goes).
  struct TCase {
    const char* links;  // pairs: "ab" means a.FreeNotification(b)
    const char* order;
    const char* told;
  } cases[] = {
      {"ab", "ab", "b -a"},
      {"ab", "ba", "a -b"},
      {"ba", "ab", "b -a"},
      {"ab ba ab", "ab", "b -a"},  // asked again, from either side: one link
      {"ab bc", "bac", "c -b, a -b"},
      {"ab bc ca", "abc", "c -a, b -a, c -b"},
      {"ab bc ca", "cba", "a -c, b -c, a -b"},  // the latest link first
      {"ab ac", "bca", "a -b, a -c"},
      {"ab -ab", "ab", ""},  // "-ab": a.RemoveFreeNotification(b)
      {"ab -ba", "ba", ""},
      {"ab bc -ab", "bac", "c -b"},
      {"aa", "ab", ""},  // a component is not linked to itself
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.links) + " / " + c.order);
    TNoticeLog log;
    std::unique_ptr<TListener> made[3];
    for (int i = 0; i < 3; ++i)
      made[i] = std::make_unique<TListener>(nullptr, log, std::string(1, char('a' + i)));
    auto at = [&](char n) { return made[n - 'a'].get(); };
    for (const char* p = c.links; *p;) {
      if (*p == ' ') {
        ++p;
      } else if (*p == '-') {
        at(p[1])->RemoveFreeNotification(at(p[2]));
        p += 3;
      } else {
        at(p[0])->FreeNotification(at(p[1]));
        p += 2;
      }
    }
    for (const char* p = c.order; *p; ++p) made[*p - 'a'].reset();
    for (auto& m : made) m.reset();
    EXPECT_EQ(log.Take(), c.told);
  }
}

TEST(ComponentNotification, OwnerAndOwnedLinkedAreToldWhileWhole) {
  TNoticeLog log;
  // The owner goes: its linked child hears of it before being freed, and says nothing back.
  {
    auto owner = std::make_unique<TListener>(nullptr, log, "O");
    auto* child = new TListener(owner.get(), log, "c");
    EXPECT_EQ(log.Take(), "O +?");  // only a TComponent yet when the owner heard
    owner->FreeNotification(child);
    const TComponent* address = owner.get();
    child->OnNotice = [&](TComponent* Subject, lyth::TOperation) {
      // The subject is the owner, on its way out; the child itself is whole and still owned.
      EXPECT_EQ(Subject, address);
      EXPECT_EQ(child->Owner(), address);
    };
    owner.reset();
    EXPECT_EQ(log.Take(), "c -O");
  }
  // The child goes: the owner hears it twice, as linked and as owner.
  {
    TListener owner(nullptr, log, "O");
    auto* child = new TListener(&owner, log, "c");
    child->FreeNotification(&owner);
    log.Take();
    delete child;
    EXPECT_EQ(log.Take(), "O -c, O -c");
    EXPECT_EQ(owner.ComponentCount(), 0);
  }
  EXPECT_EQ(log.Take(), "");
}

// Asks its owner for a link from its destructor: by then the owner is being destroyed.
class TLinkingOnDestroy : public TComponent {
 public:
  TLinkingOnDestroy(TComponent* AOwner, TComponent* Other)
      : TComponent(AOwner), owner_(AOwner), other_(Other) {}
  ~TLinkingOnDestroy() override { owner_->FreeNotification(other_); }

 private:
  TComponent* owner_;
  TComponent* other_;
};

TEST(ComponentNotification, ListsChangedFromInsideNotificationsKeepNothingDangling) {
  TNoticeLog log;
  // A hearer frees another component linked to the one going: that one is not told, since the
  // component it would tell is being destroyed, and leaves its list.
  {
    auto going = std::make_unique<TListener>(nullptr, log, "g");
    auto first = std::make_unique<TListener>(nullptr, log, "f");
    auto second = std::make_unique<TListener>(nullptr, log, "s");
    going->FreeNotification(first.get());
    going->FreeNotification(second.get());
    second->OnNotice = [&](TComponent*, lyth::TOperation) { first.reset(); };
    going.reset();
    EXPECT_EQ(log.Take(), "s -g");
    EXPECT_EQ(first, nullptr);
  }
  // A link asked for while one side is being destroyed is not made.
  {
    auto other = std::make_unique<TListener>(nullptr, log, "x");
    auto owner = std::make_unique<TComponent>(nullptr);
    new TLinkingOnDestroy(owner.get(), other.get());
    owner.reset();
    other.reset();
    EXPECT_EQ(log.Take(), "");
  }
}

// --- test classes for the form reader -------------------------------------------------------

enum TTestAlign { tkNone, tkTop, tkClient };
enum TTestOption { toA, toB, toC };
using TTestOptions = lyth::TSet<TTestOption>;

class TTestInner : public TPersistent {
 public:
  int Depth() const { return depth_; }
  void SetDepth(int Value) { depth_ = Value; }

 private:
  int depth_ = 0;
};

class TTestSub : public TPersistent {
 public:
  TTestInner* Inner() const { return inner_.get(); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value) { text_ = Value; }

 private:
  std::unique_ptr<TTestInner> inner_ = std::make_unique<TTestInner>();
  std::string text_;
};

class TTestForm;

// A component with a property of every kind.
class TTestWidget : public TComponent {
 public:
  explicit TTestWidget(TComponent* AOwner);

  void SetName(const std::string& NewName) override;
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override { return parent_; }
  void Loaded() override;

  int8_t Small() const { return small_; }
  void SetSmall(int8_t v) { small_ = v; }
  int16_t Medium() const { return medium_; }
  void SetMedium(int16_t v) { medium_ = v; }
  int Left() const { return left_; }
  void SetLeft(int v);
  Byte Opacity() const { return opacity_; }
  void SetOpacity(Byte v) { opacity_ = v; }
  Word Size() const { return size_; }
  void SetSize(Word v) { size_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  lyth::TColor Color() const { return color_; }
  void SetColor(lyth::TColor v) { color_ = v; }
  TTestAlign Align() const { return align_; }
  void SetAlign(TTestAlign v) { align_ = v; }
  TTestOptions Options() const { return options_; }
  void SetOptions(TTestOptions v) { options_ = v; }
  lyth::TFont* Font() const { return font_.get(); }
  TTestSub* Sub() const { return sub_.get(); }
  lyth::TBitmap* Picture() const { return picture_.get(); }
  TComponent* MoveObject() const { return moveObject_; }
  void SetMoveObject(TComponent* v) { moveObject_ = v; }
  TTestWidget* Buddy() const { return buddy_; }
  void SetBuddy(TTestWidget* v) { buddy_ = v; }
  const lyth::TNotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(lyth::TNotifyEvent v) { onClick_ = std::move(v); }
  // A writer that finds the machine out of memory.
  int Greedy() const { return 0; }
  void SetGreedy(int) { throw std::bad_alloc(); }

  int Plain = 0;  // fields without writer
  lyth::TColor Tint = lyth::clBlack;
  std::unique_ptr<TTestSub> Extra = std::make_unique<TTestSub>();
  int PictureChanges = 0;
  bool LoadingWhileRead = false;
  bool ResolvedAtLoaded = false;  // references are resolved before Loaded

 private:
  void Log(const std::string& entry);

  TComponent* parent_ = nullptr;
  int8_t small_ = 0;
  int16_t medium_ = 0;
  int left_ = 0;
  Byte opacity_ = 0;
  Word size_ = 0;
  bool visible_ = false;
  std::string caption_;
  lyth::TColor color_ = lyth::clBlack;
  TTestAlign align_ = tkNone;
  TTestOptions options_;
  std::unique_ptr<lyth::TFont> font_ = std::make_unique<lyth::TFont>();
  std::unique_ptr<TTestSub> sub_ = std::make_unique<TTestSub>();
  std::unique_ptr<lyth::TBitmap> picture_ = std::make_unique<lyth::TBitmap>();
  TComponent* moveObject_ = nullptr;
  TTestWidget* buddy_ = nullptr;
  lyth::TNotifyEvent onClick_;
};

// A component whose construction finds the machine out of memory.
class TTestGreedy : public TComponent {
 public:
  explicit TTestGreedy(TComponent* AOwner) : TComponent(AOwner) { throw std::bad_alloc(); }
};

// The root: a form class with published methods, a component field and OnCreate.
class TTestForm : public TComponent {
 public:
  TTestForm() : TComponent(nullptr) {}

  // Reads the form like the platform's form class: the whole text, Loaded, then OnCreate.
  void Read(std::string_view Text) {
    lyth::ReadForm(this, Text, "test.lfm");
    if (OnCreate) OnCreate(this);
  }

  void Loaded() override {
    TComponent::Loaded();
    Log.push_back("loaded:" + Name());
  }
  void FormCreate(TObject*) { Log.push_back("FormCreate"); }
  void ButtonClick(TObject* Sender) {
    Log.push_back("ButtonClick:" + static_cast<TComponent*>(Sender)->Name());
  }

  lyth::TNotifyEvent OnCreate;
  TTestWidget* Widget1 = nullptr;
  std::vector<std::string> Log;
};

TTestWidget::TTestWidget(TComponent* AOwner) : TComponent(AOwner) {
  picture_->OnChange = [this](TObject* Sender) {
    EXPECT_EQ(Sender, picture_.get());
    ++PictureChanges;
    Log("picture");
  };
}

void TTestWidget::Log(const std::string& entry) {
  if (auto* form = dynamic_cast<TTestForm*>(Owner())) form->Log.push_back(entry);
}

void TTestWidget::SetName(const std::string& NewName) {
  TComponent::SetName(NewName);
  Log("name:" + NewName);
}

void TTestWidget::SetParentComponent(TComponent* Value) {
  parent_ = Value;
  Log("parent:" + Value->Name());
}

void TTestWidget::SetLeft(int v) {
  left_ = v;
  LoadingWhileRead = ComponentState().Contains(lyth::csLoading);
  Log(Name() + ".Left");
}

void TTestWidget::Loaded() {
  ResolvedAtLoaded = buddy_ != nullptr;
  TComponent::Loaded();
  Log("loaded:" + Name());
}

void RegisterTestClasses() {
  using namespace lyth;
  if (FindClass("TTestWidget")) return;
  RegisterEnum<TTestAlign>("TTestAlign",
                           {{"tkNone", tkNone}, {"tkTop", tkTop}, {"tkClient", tkClient}});
  RegisterEnum<TTestOption>("TTestOption", {{"toA", toA}, {"toB", toB}, {"toC", toC}});
  RegisterClass<TTestInner, TPersistent>("TTestInner")
      .Property("Depth", &TTestInner::Depth, &TTestInner::SetDepth);
  RegisterClass<TTestSub, TPersistent>("TTestSub")
      .Property("Inner", &TTestSub::Inner)
      .Property("Text", &TTestSub::Text, &TTestSub::SetText);
  RegisterClass<TTestWidget, TComponent>("TTestWidget")
      .Property("Small", &TTestWidget::Small, &TTestWidget::SetSmall)
      .Property("Medium", &TTestWidget::Medium, &TTestWidget::SetMedium)
      .Property("Left", &TTestWidget::Left, &TTestWidget::SetLeft)
      .Property("Opacity", &TTestWidget::Opacity, &TTestWidget::SetOpacity)
      .Property("Size", &TTestWidget::Size, &TTestWidget::SetSize)
      .Property("Visible", &TTestWidget::Visible, &TTestWidget::SetVisible)
      .Property("Caption", &TTestWidget::Caption, &TTestWidget::SetCaption)
      .Property("Color", &TTestWidget::Color, &TTestWidget::SetColor, ColorIdents())
      .Property("Align", &TTestWidget::Align, &TTestWidget::SetAlign)
      .Property("Options", &TTestWidget::Options, &TTestWidget::SetOptions)
      .Property("Font", &TTestWidget::Font)
      .Property("Sub", &TTestWidget::Sub)
      .Property("Picture", &TTestWidget::Picture)
      .Property("MoveObject", &TTestWidget::MoveObject, &TTestWidget::SetMoveObject)
      .Property("Buddy", &TTestWidget::Buddy, &TTestWidget::SetBuddy)
      .Property("OnClick", &TTestWidget::OnClick, &TTestWidget::SetOnClick)
      .Property("Greedy", &TTestWidget::Greedy, &TTestWidget::SetGreedy)
      .Property("Plain", &TTestWidget::Plain)
      .Property("Tint", &TTestWidget::Tint, ColorIdents())
      .Property("Extra", &TTestWidget::Extra);
  RegisterClass<TTestGreedy, TComponent>("TTestGreedy");
  RegisterClass<TTestForm, TComponent>("TTestForm")
      .Property("OnCreate", &TTestForm::OnCreate)
      .Method("FormCreate", &TTestForm::FormCreate)
      .Method("ButtonClick", &TTestForm::ButtonClick)
      .ComponentField("Widget1", &TTestForm::Widget1);
}

// A bitmap's form data: 4-byte little-endian length, then the BMP file, as hex lines.
std::string BitmapData(const lyth::TBitmap& bitmap) {
  std::vector<Byte> bmp = bitmap.SaveToBytes();
  const auto n = static_cast<std::uint32_t>(bmp.size());
  std::vector<Byte> data = {Byte(n), Byte(n >> 8), Byte(n >> 16), Byte(n >> 24)};
  data.insert(data.end(), bmp.begin(), bmp.end());
  std::string text = "{";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i % 32 == 0) text += "\n      ";
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", data[i]);
    text += hex;
  }
  return text + "}";
}

class FormReader : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }
  TTestForm form;
};

TEST_F(FormReader, RegistryListsInheritedPropertiesFirstAndCreatesByName) {
  const lyth::TClassInfo* widget = lyth::FindClass("ttestwidget");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget, lyth::ClassInfoOf<TTestWidget>());
  const auto props = widget->Properties();
  ASSERT_GE(props.size(), 4u);
  EXPECT_EQ(props[0]->Name, "Name");
  EXPECT_EQ(props[1]->Name, "Tag");
  EXPECT_EQ(props[2]->Name, "Small");
  EXPECT_EQ(widget->FindProperty("MOVEOBJECT")->Kind, lyth::TPropKind::Reference);
  EXPECT_EQ(widget->FindProperty("onclick")->Kind, lyth::TPropKind::Event);
  EXPECT_EQ(widget->FindProperty("Font")->Kind, lyth::TPropKind::Object);
  EXPECT_EQ(lyth::FindClass("TBitmap")->FindProperty("Data")->Kind, lyth::TPropKind::Binary);

  TComponent* created = widget->CreateComponent(form);
  EXPECT_NE(dynamic_cast<TTestWidget*>(created), nullptr);
  EXPECT_EQ(created->Owner(), &form);
  EXPECT_EQ(lyth::ClassNameOf(*created), "TTestWidget");
  EXPECT_FALSE(lyth::FindClass("TFont")->CanCreate());
}

// A class may be registered before its base; it is linked to the base once that comes, and so is
// a class derived from it.
class TTestLateBase : public lyth::TPersistent {
 public:
  int Depth() const { return 1; }
  void SetDepth(int) {}
};
class TTestEarly : public TTestLateBase {};
class TTestEarlier : public TTestEarly {};

TEST(ClassRegistry, AClassRegisteredBeforeItsBaseFindsItOnceItComes) {
  using namespace lyth;
  if (!FindClass("TTestEarly")) {
    RegisterClass<TTestEarly, TTestLateBase>("TTestEarly");
    RegisterClass<TTestEarlier, TTestEarly>("TTestEarlier");
    EXPECT_THROW(ClassInfoOf<TTestEarly>()->Parent(), EPlatformError);
    EXPECT_THROW(ClassInfoOf<TTestEarlier>()->FindProperty("Depth"), EPlatformError);
    RegisterClass<TTestLateBase, TPersistent>("TTestLateBase")
        .Property("Depth", &TTestLateBase::Depth, &TTestLateBase::SetDepth);
  }
  const TClassInfo* base = ClassInfoOf<TTestLateBase>();
  EXPECT_EQ(ClassInfoOf<TTestEarly>()->Parent(), base);
  EXPECT_EQ(ClassInfoOf<TTestEarlier>()->Parent(), ClassInfoOf<TTestEarly>());
  EXPECT_EQ(base->Parent(), ClassInfoOf<TPersistent>());
  EXPECT_EQ(ClassInfoOf<TTestEarlier>()->FindProperty("depth"), base->FindProperty("Depth"));
  EXPECT_TRUE(ClassInfoOf<TTestEarlier>()->InheritsFrom(*ClassInfoOf<TPersistent>()));
}

TEST_F(FormReader, LoadsEveryPropertyKind) {
  lyth::TBitmap picture;
  picture.SetSize(2, 1);
  picture.ScanLine(0)[0] = 0x11;  // blue of (0, 0)
  picture.ScanLine(0)[5] = 0x99;  // red of (1, 0)
  const std::string text = R"(object TestForm: TTestForm
  Tag = -7
  OnCreate = FormCreate
  object Widget1: TTestWidget
    Small = -128
    Medium = -32768
    Left = 2147483647
    Opacity = 255
    Size = $FFFF
    visible = TRUE
    Caption = 'It''s '#65#$42 +
      ' joined'#233#8364
    Color = clBtnFace
    Align = tkClient
    Options = [toA, toC]
    Font.Charset = ANSI_CHARSET
    Font.Color = clNavy
    Font.Height = -35
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold, FSITALIC]
    Sub.Text = ''
    sub.inner.depth = 3
    Picture.Data = )" + BitmapData(picture) +
                           R"(
    MoveObject = Owner
    Buddy = Widget2
    OnClick = ButtonClick
    Plain = 5
    Tint = clred
    Extra.Inner.Depth = -1
    object Widget2: TTestWidget
      Color = $FF000010
      Buddy = Widget1
      MoveObject = nil
      Left = 1
    end
  end
end
)";
  form.Read(text);

  EXPECT_EQ(form.Name(), "TestForm");
  EXPECT_EQ(form.Tag(), -7);
  ASSERT_NE(form.Widget1, nullptr);
  TTestWidget& w = *form.Widget1;
  EXPECT_EQ(w.Small(), -128);
  EXPECT_EQ(w.Medium(), -32768);
  EXPECT_EQ(w.Left(), 2147483647);
  EXPECT_EQ(w.Opacity(), 255);
  EXPECT_EQ(w.Size(), 65535);
  EXPECT_TRUE(w.Visible());
  // Strings are UTF-8: #233 and #8364 are the characters of those code points.
  EXPECT_EQ(w.Caption(), "It's AB joined\u00E9\u20AC");
  EXPECT_EQ(w.Color(), lyth::clBtnFace);
  EXPECT_EQ(w.Align(), tkClient);
  EXPECT_EQ(w.Options(), (TTestOptions{toA, toC}));
  EXPECT_EQ(w.Font()->Charset(), lyth::ANSI_CHARSET);
  EXPECT_EQ(w.Font()->Color(), lyth::clNavy);
  EXPECT_EQ(w.Font()->Height(), -35);
  EXPECT_EQ(w.Font()->Name(), "Times New Roman");
  EXPECT_EQ(w.Font()->Style(), (lyth::TFontStyles{lyth::fsBold, lyth::fsItalic}));
  EXPECT_EQ(w.Sub()->Inner()->Depth(), 3);
  // Picture data goes into the existing bitmap, which notifies once.
  EXPECT_EQ(w.PictureChanges, 1);
  ASSERT_EQ(w.Picture()->Width(), 2);
  ASSERT_EQ(w.Picture()->Height(), 1);
  EXPECT_EQ(w.Picture()->PixelFormat(), lyth::pf24bit);
  EXPECT_EQ(w.Picture()->ScanLine(0)[0], 0x11);
  EXPECT_EQ(w.Picture()->ScanLine(0)[5], 0x99);
  EXPECT_EQ(w.Plain, 5);
  EXPECT_EQ(w.Tint, lyth::clRed);
  EXPECT_EQ(w.Extra->Inner()->Depth(), -1);
  EXPECT_TRUE(w.ResolvedAtLoaded);
  // References, also forward ones, resolved after the whole form.
  ASSERT_EQ(form.ComponentCount(), 2);
  auto* w2 = dynamic_cast<TTestWidget*>(form.Components(1));
  ASSERT_NE(w2, nullptr);
  EXPECT_EQ(w.MoveObject(), &form);
  EXPECT_EQ(w.Buddy(), w2);
  EXPECT_EQ(w2->Buddy(), &w);
  EXPECT_EQ(w2->MoveObject(), nullptr);
  EXPECT_EQ(w2->Color(), lyth::TColor(0xFF000010u));
  // Nested objects are owned by the root, their parent is the enclosing object.
  EXPECT_EQ(w2->Owner(), &form);
  EXPECT_EQ(w2->GetParentComponent(), &w);
  EXPECT_EQ(w.GetParentComponent(), &form);
  // csLoading while reading, cleared by Loaded.
  EXPECT_TRUE(w.LoadingWhileRead);
  EXPECT_FALSE(w.ComponentState().Contains(lyth::csLoading));
  EXPECT_FALSE(form.ComponentState().Contains(lyth::csLoading));

  const std::vector<std::string> expected = {"parent:TestForm", "name:Widget1",    "Widget1.Left",
                                             "picture",         "parent:Widget1",  "name:Widget2",
                                             "Widget2.Left",    "loaded:TestForm", "loaded:Widget1",
                                             "loaded:Widget2",  "FormCreate"};
  EXPECT_EQ(form.Log, expected);

  // The bound event calls the form's method with the sender.
  ASSERT_TRUE(w.OnClick());
  w.OnClick()(&w);
  EXPECT_EQ(form.Log.back(), "ButtonClick:Widget1");
}

// The property at a dotted path of Object, and in Holder the object that holds it.
const lyth::TPropInfo* PropertyAt(lyth::TObject* Object, const std::string& Path,
                                  lyth::TObject** Holder = nullptr) {
  for (std::size_t from = 0;;) {
    const std::size_t dot = Path.find('.', from);
    const lyth::TPropInfo* prop =
        lyth::ClassInfoOf(*Object)->FindProperty(Path.substr(from, dot - from));
    if (!prop || dot == std::string::npos) {
      if (Holder) *Holder = Object;
      return prop;
    }
    Object = prop->GetObject(*Object);
    from = dot + 1;
  }
}

TEST_F(FormReader, EachValueReadsBackAsTheFormTextWritesIt) {
  struct TCase {
    const char* Path;
    const char* Type;
    std::string Written;  // on Widget1, then as the registry writes it
    std::string Read;
  };
  const TCase cases[] = {
      {"Small", "ShortInt", "-128", "-128"},
      {"Medium", "SmallInt", "$FFFF", "-1"},
      {"Left", "Integer", "2147483647", "2147483647"},
      {"Opacity", "Byte", "$FF", "255"},
      {"Size", "Word", "65535", "65535"},
      {"Visible", "Boolean", "true", "True"},
      {"Caption", "String", "'It''s '#65 + 'B'#233#8364", "'It''s AB\u00E9\u20AC'"},
      {"Caption", "String", "'a'#13#10'b'#9", "'a'#13#10'b'#9"},
      {"Caption", "String", "#13", "#13"},
      {"Caption", "String", "''", "''"},
      {"Color", "TColor", "clbtnface", "clBtnFace"},
      {"Color", "TColor", "$00123456", "$00123456"},
      {"Color", "TColor", "$FF000010", "clBtnShadow"},
      {"Color", "TColor", "$FF123456", "$FF123456"},
      {"Tint", "TColor", "255", "clRed"},
      {"Align", "TTestAlign", "TKCLIENT", "tkClient"},
      {"Options", "set of TTestOption", "[toC, toA]", "[toA, toC]"},
      {"Options", "set of TTestOption", "[]", "[]"},
      {"Font.Charset", "TFontCharset", "0", "ANSI_CHARSET"},
      {"Font.Style", "set of TFontStyle", "[fsItalic]", "[fsItalic]"},
      {"Sub.Inner.Depth", "Integer", "-3", "-3"},
      {"MoveObject", "TComponent", "Owner", "F"},
      {"Buddy", "TTestWidget", "nil", "nil"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Path) + " = " + c.Written);
    // What the registry writes is what was read, and reading it again changes nothing.
    std::string written = c.Written;
    for (int pass = 0; pass < 2; ++pass) {
      TTestForm f;
      f.Read("object F: TTestForm\n object Widget1: TTestWidget\n  " + std::string(c.Path) + " = " +
             written + "\n end\nend");
      lyth::TObject* holder = nullptr;
      const lyth::TPropInfo* prop = PropertyAt(f.Widget1, c.Path, &holder);
      ASSERT_NE(prop, nullptr);
      EXPECT_EQ(prop->TypeName(), c.Type);
      ASSERT_TRUE(prop->Read);
      written = prop->Read(*holder);
      EXPECT_EQ(written, c.Read);
    }
  }
  // Events, sub-objects and binary data have a type but no value to write.
  TTestWidget w(nullptr);
  for (const char* path : {"OnClick", "Font", "Picture.Data"}) {
    SCOPED_TRACE(path);
    ASSERT_NE(PropertyAt(&w, path), nullptr);
    EXPECT_FALSE(PropertyAt(&w, path)->Read);
  }
  EXPECT_EQ(PropertyAt(&w, "OnClick")->TypeName(), "std::function<void (lyth::TObject*)>");
  EXPECT_EQ(PropertyAt(&w, "Font")->TypeName(), "TFont");
  EXPECT_EQ(PropertyAt(&w, "Picture.Data")->TypeName(), "binary data");
}

TEST_F(FormReader, ReadsAFormResource) {
  lyth::ReadFormResource(&form, "TESTCOMPONENTS");
  ASSERT_NE(form.Widget1, nullptr);
  EXPECT_EQ(form.Widget1->Caption(), "from a resource");
  EXPECT_THROW(lyth::ReadFormResource(&form, "NOSUCHFORM"), lyth::EResNotFound);
}

// The form's source names a picture file; the build put the file's bytes in its place.
TEST_F(FormReader, PicturesNamedInTheFormSourceAreSplicedIn) {
  lyth::ReadFormResource(&form, "TESTSPLICED");
  ASSERT_NE(form.Widget1, nullptr);
  lyth::TBitmap expected;
  expected.LoadFromFile(LYTH_SOURCE_DIR "/tests/data/res_rgb24.bmp");
  lyth::TBitmap* picture = form.Widget1->Picture();
  ASSERT_EQ(picture->Width(), expected.Width());
  ASSERT_EQ(picture->Height(), expected.Height());
  EXPECT_EQ(form.Widget1->PictureChanges, 1);
  for (int y = 0; y < expected.Height(); ++y)
    EXPECT_TRUE(std::equal(expected.ScanLine(y), expected.ScanLine(y) + 3 * expected.Width(),
                           picture->ScanLine(y)));
}

// The build embeds a form's pictures beside its text in binary (the text keeps `{@...}`): the
// file's length in 4 little-endian bytes, then its bytes; a reference to a picture not embedded
// fails at its place.
TEST_F(FormReader, AFormResourceCarriesItsPicturesInBinaryBesideItsText) {
  const lyth::TResource* resource = lyth::FindResource("FORM", "TESTSPLICED");
  ASSERT_NE(resource, nullptr);
  const std::string text(reinterpret_cast<const char*>(resource->Data), resource->Size);
  EXPECT_NE(text.find("Picture.Data = {@../res_rgb24.bmp}"), std::string::npos) << text;
  ASSERT_EQ(resource->PictureCount, 1u);
  EXPECT_STREQ(resource->Pictures[0].Path, "../res_rgb24.bmp");
  std::ifstream in(LYTH_SOURCE_DIR "/tests/data/res_rgb24.bmp", std::ios::binary);
  const std::vector<Byte> file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  std::vector<Byte> data;
  for (int k = 0; k < 4; ++k) data.push_back(Byte((file.size() >> (8 * k)) & 0xFF));
  data.insert(data.end(), file.begin(), file.end());
  const lyth::TResourcePicture& picture = resource->Pictures[0];
  EXPECT_EQ(std::vector<Byte>(picture.Data, picture.Data + picture.Size), data);

  static const char kText[] =
      "object TestForm: TTestForm\n  object Widget1: TTestWidget\n"
      "    Picture.Data = {@../res_rgb24.bmp}\n    Tag = {@other.bmp}\n  end\nend\n";
  lyth::RegisterResource({"TESTNOTEMBEDDED", "FORM", reinterpret_cast<const unsigned char*>(kText),
                          sizeof kText - 1, nullptr, false, resource->Pictures, 1});
  try {
    lyth::ReadFormResource(&form, "TESTNOTEMBEDDED");
    ADD_FAILURE() << "a picture not embedded was read";
  } catch (const lyth::EFormError& e) {
    EXPECT_EQ(e.Line(), 4);
    EXPECT_EQ(e.Column(), 11);
    EXPECT_EQ(e.Reason(), "the picture \"other.bmp\" is not embedded with the form");
  }
  EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(FormReader, ErrorsNameThePlaceAndLeaveNothingBehind) {
  const struct {
    const char* what;
    std::string text;
    int line, column;
    const char* message;
  } cases[] = {
      {"unknown class", "object F: TTestForm\n  object W: TNoSuch\n  end\nend", 2, 13,
       "unknown class TNoSuch"},
      // A name of 10 MB is refused with its first characters only.
      {"long identifier",
       "object F: TTestForm\n  object W: T" + std::string(10'000'000, 'x') + "\n  end\nend", 2, 13,
       "identifier longer than 255 characters: \"Txxxxxxxxxxxxxxx"},
      {"unknown property",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Bogus = 1\n end\nend", 3, 3,
       "unknown property Bogus of class TTestWidget"},
      {"unknown sub-property",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Sub.Inner.Deep = 1\n end\nend", 3, 13,
       "unknown property Deep of class TTestInner"},
      {"property of a value",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Left.X = 1\n end\nend", 3, 8,
       "Left of class TTestWidget is not an object"},
      {"object given a value",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Font = 3\n end\nend", 3, 3,
       "Font of class TTestWidget is an object"},
      {"string for an integer",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Left = 'abc'\n end\nend", 3, 10,
       "property Left of Widget1: a number expected, found a string"},
      {"byte out of range",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Opacity = 256\n end\nend", 3, 13,
       "256 is out of range (0..255)"},
      {"int8 out of range",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Small = -129\n end\nend", 3, 11,
       "-129 is out of range (-128..127)"},
      {"integer out of range",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Left = 2147483648\n end\nend", 3, 10,
       "out of range"},
      {"number for a Boolean",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Visible = 1\n end\nend", 3, 13,
       "True or False expected"},
      {"unknown enum value",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Align = alClient\n end\nend", 3, 11,
       "alClient is not a TTestAlign value"},
      {"unknown set member",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Options = [toA, toX]\n end\nend", 3,
       19, "toX is not a TTestOption value"},
      {"unknown colour",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Color = clNoColour\n end\nend", 3, 11,
       "unknown identifier clNoColour"},
      {"unknown charset",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Font.Charset = 256\n end\nend", 3, 18,
       "out of range (0..255)"},
      {"unknown event method",
       "object F: TTestForm\n object Widget1: TTestWidget\n  OnClick = NoSuchMethod\n end\nend", 3,
       13, "unknown event method NoSuchMethod"},
      {"unresolved reference",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Buddy = Nobody\n end\nend", 3, 11,
       "unresolved reference Nobody"},
      {"reference of the wrong class",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Buddy = Owner\n end\nend", 3, 11,
       "Owner is a TTestForm, but property Buddy of Widget1 needs a TTestWidget"},
      {"duplicate name",
       "object F: TTestForm\n object Widget1: TTestWidget\n end\n object widget1: TTestWidget\n "
       "end\nend",
       4, 9, "already exists"},
      {"field of another class", "object F: TTestForm\n object Widget1: TComponent\n end\nend", 2,
       18, "the field TTestForm.Widget1 is a TTestWidget, not a TComponent"},
      {"component missing for a field",
       "object F: TTestForm\n object Widget2: TTestWidget\n end\nend", 1, 1,
       "no component Widget1 for the field TTestForm.Widget1"},
      {"class that is no component",
       "object F: TTestForm\n object Widget1: TTestWidget\n  object X: TFont\n  end\n end\nend", 3,
       13, "TFont is not a component class"},
      {"form of another class", "object F: TTestWidget\nend", 1, 11,
       "describes a TTestWidget, but the form is a TTestForm"},
      {"bad bitmap data",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Picture.Data = {05000000AABB}\n "
       "end\nend",
       3, 18, "its length says 5"},
      {"missing end", "object F: TTestForm\n object Widget1: TTestWidget\n  Left = 1\n end\n", 5, 1,
       "missing 'end' of object F (begun at line 1)"},
      {"unterminated string",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Caption = 'abc\n end\nend", 3, 13,
       "unterminated string"},
      {"bad hex digit",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Picture.Data = {\n    0A0G}\n "
       "end\nend",
       4, 8, "bad hex digit 'G'"},
      {"odd hex digits",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Picture.Data = {0A0}\n end\nend", 3,
       22, "odd number of hex digits"},
      {"unterminated hex data",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Picture.Data = {0A0B\n", 3, 18,
       "unterminated hex data"},
      {"missing =", "object F: TTestForm\n object Widget1: TTestWidget\n  Left 1\n end\nend", 3, 8,
       "'=' expected after the property name"},
      {"missing value", "object F: TTestForm\n object Widget1: TTestWidget\n  Left = ,\n end\nend",
       3, 10, "value expected"},
      {"string expected after +",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Caption = 'a' + 3\n end\nend", 3, 19,
       "string expected after '+'"},
      {"bad set",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Options = [toA toB]\n end\nend", 3, 18,
       "',' or ']' expected"},
      {"floating point",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Left = 1.5\n end\nend", 3, 11,
       "only integers"},
      {"text after the form", "object F: TTestForm\n object Widget1: TTestWidget\n end\nend\nend",
       5, 1, "text after the end of the form"},
      {"no object", "Left = 1", 1, 1, "'object' expected"},
      {"stray character", "object F: TTestForm\n  Tag = 1 ;\nend", 2, 11, "unexpected ';'"},
      {"memory running out in a writer",
       "object F: TTestForm\n object Widget1: TTestWidget\n  Greedy = 1\n end\nend", 3, 12,
       "property Greedy of Widget1: out of memory"},
      {"memory running out in a constructor",
       "object F: TTestForm\n object Widget1: TTestWidget\n end\n object G: TTestGreedy\n "
       "end\nend",
       4, 12, "out of memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTestForm root;
    try {
      root.Read(c.text);
      ADD_FAILURE() << "no error";
      continue;
    } catch (const lyth::EFormError& e) {
      const std::string message = e.what();
      EXPECT_EQ(e.Source(), "test.lfm");
      EXPECT_EQ(e.Line(), c.line) << message;
      EXPECT_EQ(e.Column(), c.column) << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << message.substr(0, 400);
      EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
      EXPECT_EQ(message.rfind("test.lfm, line " + std::to_string(c.line) + ", column " +
                                  std::to_string(c.column) + ": ",
                              0),
                0u)
          << message;
    }
    // Nothing half-built is left: no component, no field, no loading state, no OnCreate.
    EXPECT_EQ(root.ComponentCount(), 0);
    EXPECT_EQ(root.Widget1, nullptr);
    EXPECT_FALSE(root.ComponentState().Contains(lyth::csLoading));
    EXPECT_EQ(std::count(root.Log.begin(), root.Log.end(), "FormCreate"), 0);
  }
}

// References name components without regard to case, Owner and the form's own name too.
TEST_F(FormReader, OwnerAndTheFormsNameAreReferencesWhateverTheirCase) {
  for (const char* name : {"Owner", "OWNER", "owner", "F", "f", "widget1"}) {
    SCOPED_TRACE(name);
    TTestForm root;
    root.Read(std::string("object F: TTestForm\n object Widget1: TTestWidget\n  MoveObject = ") +
              name + "\n end\nend");
    ASSERT_NE(root.Widget1, nullptr);
    EXPECT_EQ(root.Widget1->MoveObject(),
              std::string(name) == "widget1" ? static_cast<TComponent*>(root.Widget1) : &root);
  }
}

TEST_F(FormReader, AFailedLoadKeepsTheComponentsTheRootOwnedBefore) {
  auto* before = new TComponent(&form);
  EXPECT_THROW(form.Read("object F: TTestForm\n object Widget1: TTestWidget\n  object W3: "
                         "TTestWidget\n   Left = x\n  end\n end\nend"),
               lyth::EFormError);
  ASSERT_EQ(form.ComponentCount(), 1);
  EXPECT_EQ(form.Components(0), before);
}

// Objects nested Depth deep (the form's own object is the first), one "object" line each.
std::string NestedForm(int Depth) {
  std::string text = "object F: TTestForm\n";
  for (int i = 1; i < Depth; ++i) {
    text += i == 1 ? "object Widget1" : "object W";
    if (i != 1) text += std::to_string(i);
    text += ": TTestWidget\n";
  }
  for (int i = 0; i < Depth; ++i) text += "end\n";
  return text;
}

TEST_F(FormReader, ObjectsNestAtMost256DeepAndDeeperTextIsAnErrorNotACrash) {
  TTestForm deepest;
  deepest.Read(NestedForm(256));
  EXPECT_EQ(deepest.ComponentCount(), 255);

  // The 257th object is refused where it begins, however deep the text goes on.
  for (int depth : {257, 100000}) {
    SCOPED_TRACE(depth);
    TTestForm root;
    try {
      root.Read(NestedForm(depth));
      ADD_FAILURE() << "no error";
    } catch (const lyth::EFormError& e) {
      EXPECT_EQ(e.Line(), 257);
      EXPECT_EQ(e.Column(), 1);
      EXPECT_NE(std::string(e.what()).find("objects nested more than 256 deep"), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(root.ComponentCount(), 0);
  }
}

TEST_F(FormReader, AByteOrderMarkAtTheStartIsSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  TTestForm root;
  root.Read(bom + "object F: TTestForm\n object Widget1: TTestWidget\n  Left = 7\n end\nend");
  ASSERT_NE(root.Widget1, nullptr);
  EXPECT_EQ(root.Widget1->Left(), 7);

  // Places after it are counted without it; anywhere else it is a stray character.
  const struct {
    std::string text;
    int line, column;
    const char* message;
  } cases[] = {
      {bom + " Left = 1", 1, 2, "'object' expected"},
      {bom + bom + "object F: TTestForm\nend", 1, 1, "unexpected character code 239"},
      {"object F: TTestForm\n" + bom + "end", 2, 1, "unexpected character code 239"},
      {"\xEF\xBB", 1, 1, "invalid UTF-8: character code 239"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TTestForm other;
    try {
      other.Read(c.text);
      ADD_FAILURE() << "no error";
    } catch (const lyth::EFormError& e) {
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_EQ(e.Column(), c.column) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A form file as an editor saves it: UTF-8 with a byte-order mark, characters of every script,
// #nn codes as code points (128..159 in their Windows-1252 meaning, UTF-16 halves joined).
TEST_F(FormReader, AUtf8FileWithAByteOrderMarkLoadsItsTextAsWritten) {
  std::ifstream in(LYTH_SOURCE_DIR "/tests/data/forms/multilingual.lfm", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF"));
  TTestForm root;
  root.Read(text);
  ASSERT_NE(root.Widget1, nullptr);
  EXPECT_EQ(root.Widget1->Caption(),
            "Gr\u00F6\u00DFe \u2192 \u65E5\u672C\u8A9E \u0627\u0644\u0639\u0631\u0628\u064A\u0629 "
            "\u0939\u093F\u0928\u094D\u0926\u0940");
  EXPECT_EQ(root.Widget1->Font()->Name(), "Times New Roman");
  EXPECT_EQ(root.Widget1->Sub()->Text(),
            "Preis: \u20AC = \u20AC = \u20AC\u2013\u00E9 \U0001F600 \u2713");
}

// Codes 128..159 are the Windows-1252 characters forms stored as 8-bit text (the five codes that
// code page leaves unassigned stay the control characters of their value); the codes around
// them are plain code points.
TEST_F(FormReader, CodesFrom128To159AreTheirWindows1252Characters) {
  static constexpr char32_t kWindows1252[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string codes, want;
  for (int code = 127; code <= 160; ++code) {
    codes += '#';
    codes += std::to_string(code);
    lyth::utf8::Append(want, code < 128 || code > 159 ? char32_t(code) : kWindows1252[code - 128]);
  }
  TTestForm root;
  root.Read("object F: TTestForm\n object Widget1: TTestWidget\n  Caption = " + codes +
            "\n end\nend");
  ASSERT_NE(root.Widget1, nullptr);
  EXPECT_EQ(root.Widget1->Caption(), want);
}

// Text that is not UTF-8 fails at the offending byte; #nn codes that are half of a UTF-16 pair
// alone fail at the code.
TEST_F(FormReader, InvalidUtf8AndLoneSurrogateCodesFailAtTheirPlace) {
  const std::string head = "object F: TTestForm\n object Widget1: TTestWidget\n  Caption = ";
  const struct {
    std::string value;
    int column;
    const char* message;
  } cases[] = {
      {"'ab\x80'", 16, "invalid UTF-8: character code 128"},            // lone continuation byte
      {"'\xC3(\xA9'", 14, "invalid UTF-8: character code 195"},         // lead without continuation
      {"'\xC0\xAF'", 14, "invalid UTF-8: character code 192"},          // overlong '/'
      {"'x\xED\xA0\x80'", 15, "invalid UTF-8: character code 237"},     // a surrogate in UTF-8
      {"'\xF4\x90\x80\x80'", 14, "invalid UTF-8: character code 244"},  // past U+10FFFF
      {"'\xE2\x82'", 14, "invalid UTF-8: character code 226"},          // cut short
      {"'a'#55357'b'", 16, "character code 55357 is half of a UTF-16 pair alone"},
      {"#56832", 13, "character code 56832 is half of a UTF-16 pair alone"},
      {"#55357#55357#56832", 13, "character code 55357 is half of a UTF-16 pair alone"},
      {"'a'#$D83D", 16, "character code 55357 is half of a UTF-16 pair alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TTestForm other;
    try {
      other.Read(head + c.value + "\n end\nend");
      ADD_FAILURE() << "no error";
    } catch (const lyth::EFormError& e) {
      EXPECT_EQ(e.Line(), 3) << e.what();
      EXPECT_EQ(e.Column(), c.column) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A cut sequence at the very end of the text is found too.
  TTestForm cut;
  EXPECT_THROW(cut.Read("object F: TTestForm\nend\xF0\x9F"), lyth::EFormError);
}

// The outer object's class as the reader sees it, for tools that pick the root's class before
// reading: past a byte-order mark, white space and line breaks; nothing for a text that does not
// begin with "object Name: TClass" or that stops being readable before the class name.
TEST(FormRootClass, FoundWhereTheReaderReadsIt) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    std::string text;
    const char* name;
    int line, column;
    std::size_t offset;
  } cases[] = {
      {"object MainForm: TMainForm\nend", "TMainForm", 1, 18, 17},
      {bom + "\n  OBJECT F :\r\n\tTForm\n  Left = 'open", "TForm", 3, 2, 19},
      {"object F: TForm end", "TForm", 1, 11, 10},
      {"inherited F: TForm\nend", "", 0, 0, 0},
      {"object F TForm\nend", "", 0, 0, 0},
      {"object F: 'TForm'\nend", "", 0, 0, 0},
      {"object F: \xFF", "", 0, 0, 0},
      {"object F: ", "", 0, 0, 0},
      {"", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const lyth::TFormRootClass found = lyth::FindFormRootClass(c.text);
    EXPECT_EQ(found.Name, c.name);
    if (found.Name.empty()) continue;
    EXPECT_EQ(found.Pos.Line, c.line);
    EXPECT_EQ(found.Pos.Column, c.column);
    EXPECT_EQ(found.Offset, c.offset);
    EXPECT_EQ(c.text.substr(found.Offset, found.Name.size()), found.Name);
  }
}

}  // namespace
