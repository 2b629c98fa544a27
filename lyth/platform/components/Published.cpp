/*
 * Holds the classes and enumerations that form texts may name, converts parsed form values to C++
 * values and formats such values as text. AddClass and AddEnum write to one registry kept by the
 * platform instance, while look-ups pass through Registry(), which first adds the platform's own
 * classes. Each class record knows its base, so properties and methods are searched from the
 * derived class upwards but listed from the base downwards. The Read functions raise
 * EPropertyError for a value of the wrong kind or an unknown name; the Format functions don't
 * raise for an unnamed value but write a number.
 */
#include "lyth/platform/components/Published.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Platform.h"
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/components/NameIndex.h"

namespace lyth {

namespace {

// The vectors own the records through unique_ptr, so a record keeps its address when a vector
// grows. The two maps, the parent_ links and the pointers handed to callers rely on that.
struct TRegistry {
  std::vector<std::unique_ptr<TClassInfo>> Classes;
  std::unordered_map<std::type_index, TClassInfo*> ByType;
  std::vector<std::unique_ptr<TEnumInfo>> Enums;
  std::unordered_map<std::type_index, const TEnumInfo*> EnumsByType;
  bool PlatformClassesRegistered = false;
};

// The registry itself, without the platform's classes.
TRegistry& RawRegistry() {
  return TPlatform::Instance().ClassRegistry.Get<TRegistry>([] { return new TRegistry; });
}

// The registry with the platform's classes in it.
TRegistry& Registry() {
  TRegistry& registry = RawRegistry();
  if (!registry.PlatformClassesRegistered) {
    // Set before the registrations run, so that a look-up made during them gets the registry as it
    // stands instead of starting them again.
    registry.PlatformClassesRegistered = true;
    RegisterComponentClasses();
    RegisterGraphicsClasses();
  }
  return registry;
}

// The demangler allocates its result with malloc, hence the copy into a string before free. When
// it fails, the raw type name is returned.
std::string Demangle(const char* name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && text ? text : name;
  std::free(text);
  return result;
}

std::string Describe(const TFormValue& v) {
  switch (v.Kind) {
    case TFormValue::vaInteger:
      return "the number " + std::to_string(v.Integer);
    case TFormValue::vaString:
      return "a string";
    case TFormValue::vaIdent:
      return "the identifier " + v.Text;
    case TFormValue::vaSet:
      return "a set";
    case TFormValue::vaBinary:
      return "binary data";
  }
  return "a value";
}

// Being noreturn, it lets a function such as ReadBoolean end in a call to it without a return
// statement.
[[noreturn]] void Expected(const char* what, const TFormValue& v) {
  throw EPropertyError(std::string(what) + " expected, found " + Describe(v));
}

// FormatInteger writes the first entry whose value matches, so the order here decides which name
// would be written if two shared a value.
constexpr TIdentMapEntry kColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
};

constexpr TIdentMapEntry kCharsets[] = {
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"SYMBOL_CHARSET", 2},
};

}  // namespace

// The map's address matters as well as its content: FormatInteger recognises a colour by comparing
// its Idents pointer with this one object. A copy of the map would lose the $ form.
const TIdentMap& ColorIdents() {
  static const TIdentMap map{kColors, "TColor"};
  return map;
}

const TIdentMap& CharsetIdents() {
  static const TIdentMap map{kCharsets, "TFontCharset"};
  return map;
}

const TIdentMapEntry* FindIdent(const TIdentMap& Map, std::string_view Name) {
  for (const auto& e : Map.Entries)
    if (SameText(e.Name, Name)) return &e;
  return nullptr;
}

// Color is left as it was when the name is unknown.
bool IdentToColor(std::string_view Name, TColor& Color) {
  const TIdentMapEntry* e = FindIdent(ColorIdents(), Name);
  if (!e) return false;
  Color = static_cast<TColor>(e->Value);
  return true;
}

// --- enumerations ---------------------------------------------------------------------------

bool TEnumInfo::Find(std::string_view Ident, int& Value) const {
  for (const auto& [name, value] : values_)
    if (SameText(name, Ident)) {
      Value = value;
      return true;
    }
  return false;
}

// An empty result means that no name has this value; FormatEnum then writes the number.
std::string TEnumInfo::NameOf(int Value) const {
  for (const auto& [name, value] : values_)
    if (value == Value) return name;
  return {};
}

// --- form values ----------------------------------------------------------------------------

std::unique_ptr<TBitmap>* TFormFixups::DecodedPicture(const TFormValue& /*Value*/) {
  // No place to keep a decoded picture: ReadBitmapData then decodes the data straight into the
  // bitmap being read.
  return nullptr;
}

// --- classes --------------------------------------------------------------------------------

const TClassInfo* TClassInfo::Parent() const {
  // LinkClass sets parent_ once both classes are registered. Without it, a type that is its own
  // base ends the chain; otherwise the look-up goes through Registry(), which can bring in a
  // platform base class not registered until now. A base that is still absent raises, so walking
  // an incomplete chain fails rather than stopping early.
  if (parent_) return parent_;
  if (baseType_ == type_) return nullptr;
  const TClassInfo* parent = FindClassInfo(baseType_);
  if (!parent)
    throw EPlatformError("the base class " + Demangle(baseType_.name()) + " of " + name_ +
                         " is not registered");
  return parent;
}

// A class counts as inheriting from itself. Comparing addresses is enough because each type has
// one record.
bool TClassInfo::InheritsFrom(const TClassInfo& Other) const {
  for (const TClassInfo* c = this; c; c = c->Parent())
    if (c == &Other) return true;
  return false;
}

std::vector<const TPropInfo*> TClassInfo::Properties() const {
  std::vector<const TPropInfo*> result;
  if (const TClassInfo* parent = Parent()) result = parent->Properties();
  for (const auto& p : props_) result.push_back(&p);
  return result;
}

// The hash ignores ASCII case and rules out nearly every property with one integer comparison;
// SameText then settles the case of two names with equal hashes. The derived class is searched
// first, so its property hides one of the same name in a base.
const TPropInfo* TClassInfo::FindProperty(std::string_view Name) const {
  const std::uint64_t hash = TNameIndex::Hash(Name);
  for (const TClassInfo* c = this; c; c = c->Parent())
    for (std::size_t i = 0; i < c->propHashes_.size(); ++i)
      if (c->propHashes_[i] == hash && SameText(c->props_[i].Name, Name)) return &c->props_[i];
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view Name) const {
  for (const TClassInfo* c = this; c; c = c->Parent())
    for (const auto& m : c->methods_)
      if (SameText(m.Name, Name)) return &m;
  return nullptr;
}

// Base methods come first. A name registered in both base and derived class is listed twice here,
// though FindMethod returns only the derived one.
std::vector<const TMethodInfo*> TClassInfo::Methods() const {
  std::vector<const TMethodInfo*> result;
  if (const TClassInfo* parent = Parent()) result = parent->Methods();
  for (const auto& m : methods_) result.push_back(&m);
  return result;
}

std::vector<const TFieldInfo*> TClassInfo::Fields() const {
  std::vector<const TFieldInfo*> result;
  if (const TClassInfo* parent = Parent()) result = parent->Fields();
  for (const auto& f : fields_) result.push_back(&f);
  return result;
}

// A class registered with a null factory, as TObject is below, can be looked up but not created.
TComponent* TClassInfo::CreateComponent(TComponent& AOwner) const {
  if (!factory_) throw EPlatformError("class " + name_ + " cannot be created by name");
  return factory_(AOwner);
}

// Only this class's own properties are checked for duplicates, so a derived class may register a
// name its base has.
void TClassInfo::AddProperty(TPropInfo Prop) {
  for (const auto& p : props_)
    if (SameText(p.Name, Prop.Name))
      throw EPlatformError("property " + Prop.Name + " of " + name_ + " is registered twice");
  // Room for the hash is made before props_ grows, so the last push_back cannot fail for lack of
  // memory. FindProperty needs propHashes_[i] to belong to props_[i].
  propHashes_.reserve(props_.size() + 1);
  props_.push_back(std::move(Prop));
  // The hash is taken from the stored name, because Prop has been moved from.
  propHashes_.push_back(TNameIndex::Hash(props_.back().Name));
}

void TClassInfo::AddMethod(TMethodInfo Method) {
  for (const auto& m : methods_)
    if (SameText(m.Name, Method.Name))
      throw EPlatformError("method " + Method.Name + " of " + name_ + " is registered twice");
  methods_.push_back(std::move(Method));
}

void TClassInfo::AddField(TFieldInfo Field) {
  for (const auto& f : fields_)
    if (SameText(f.Name, Field.Name))
      throw EPlatformError("field " + Field.Name + " of " + name_ + " is registered twice");
  fields_.push_back(std::move(Field));
}

// --- registry -------------------------------------------------------------------------------

const TClassInfo* FindClass(std::string_view Name) {
  for (const auto& c : Registry().Classes)
    if (SameText(c->Name(), Name)) return c.get();
  return nullptr;
}

const TClassInfo* FindClassInfo(std::type_index Type) {
  auto& byType = Registry().ByType;
  auto it = byType.find(Type);
  return it == byType.end() ? nullptr : it->second;
}

// The exact dynamic type is looked up: an object of an unregistered subclass gives nullptr, not
// its nearest registered base.
const TClassInfo* ClassInfoOf(const TObject& Object) {
  return FindClassInfo(typeid(Object));
}

std::string ClassNameOf(std::type_index Type) {
  if (const TClassInfo* info = FindClassInfo(Type)) return info->Name();
  return Demangle(Type.name());
}

std::string ClassNameOf(const TObject& Object) {
  return ClassNameOf(typeid(Object));
}

std::vector<const TClassInfo*> RegisteredClasses() {
  std::vector<const TClassInfo*> result;
  for (const auto& c : Registry().Classes) result.push_back(c.get());
  return result;
}

std::vector<const TEnumInfo*> RegisteredEnums() {
  std::vector<const TEnumInfo*> result;
  for (const auto& e : Registry().Enums) result.push_back(e.get());
  return result;
}

const TEnumInfo* FindEnum(std::type_index Type) {
  auto& byType = Registry().EnumsByType;
  auto it = byType.find(Type);
  return it == byType.end() ? nullptr : it->second;
}

namespace detail {

// Each class is linked to its base once both are there, so that walking up the classes takes no
// look-up; a class is never unregistered.
void LinkClass(TClassInfo& Added) {
  // Links in both directions make the order of registration irrelevant: first Added finds a base
  // that is already there.
  TRegistry& r = RawRegistry();
  if (Added.baseType_ != Added.type_)
    if (const auto base = r.ByType.find(Added.baseType_); base != r.ByType.end())
      Added.parent_ = base->second;
  // Then classes registered earlier that were waiting for Added as their base get their link. A
  // class that is its own base is left without a parent.
  for (const auto& c : r.Classes)
    if (c.get() != &Added && c->baseType_ == Added.type_ && c->baseType_ != c->type_)
      c->parent_ = &Added;
}

TClassInfo& AddClass(std::string Name, std::type_index Type, std::type_index BaseType,
                     TClassInfo::TFactory Factory) {
  // The raw registry is used because the platform's classes are added from inside Registry(). Both
  // duplicate checks come before the first change, so a refused class leaves no trace.
  TRegistry& r = RawRegistry();
  for (const auto& c : r.Classes)
    if (SameText(c->Name(), Name)) throw EPlatformError("class " + Name + " is registered twice");
  if (r.ByType.count(Type))
    throw EPlatformError("the type of class " + Name + " is registered already as " +
                         r.ByType[Type]->Name());
  r.Classes.push_back(std::make_unique<TClassInfo>(std::move(Name), Type, BaseType, Factory));
  TClassInfo& added = *r.Classes.back();
  r.ByType.emplace(Type, &added);
  LinkClass(added);
  return added;
}

void AddEnum(std::type_index Type, std::string Name,
             std::vector<std::pair<std::string, int>> Values) {
  TRegistry& r = RawRegistry();
  if (r.EnumsByType.count(Type))
    throw EPlatformError("enumeration " + Name + " is registered twice");
  r.Enums.push_back(std::make_unique<TEnumInfo>(std::move(Name), std::move(Values)));
  r.EnumsByType.emplace(Type, r.Enums.back().get());
}

std::int64_t ReadInteger(const TFormValue& V, std::int64_t Min, std::int64_t Max, int Bits,
                         const TIdentMap* Idents) {
  // An identifier's value is returned as the table holds it; the Min..Max check below concerns
  // numbers only.
  if (V.Kind == TFormValue::vaIdent && Idents) {
    if (const TIdentMapEntry* e = FindIdent(*Idents, V.Text)) return e->Value;
    throw EPropertyError("unknown identifier " + V.Text);
  }
  if (V.Kind != TFormValue::vaInteger) Expected(Idents ? "a number or identifier" : "a number", V);
  // For a 16-bit signed type, $8000 is 32768, above Max 32767 but below 65536, and becomes -32768.
  // $1FFFF is 131071, not below 65536, so it stays and is refused, as is decimal 32768. Bits < 64
  // keeps the shift within the width of the type.
  std::int64_t value = V.Integer;
  // $hex may give the bit pattern of a signed type: $FFFFFFFF is -1 for a 32-bit integer.
  if (V.Hex && Min < 0 && value > Max && Bits < 64 && value < (std::int64_t(1) << Bits))
    value -= std::int64_t(1) << Bits;
  if (value < Min || value > Max)
    throw EPropertyError(std::to_string(V.Integer) + " is out of range (" + std::to_string(Min) +
                         ".." + std::to_string(Max) + ")");
  return value;
}

bool ReadBoolean(const TFormValue& V) {
  if (V.Kind == TFormValue::vaIdent) {
    if (SameText(V.Text, "True")) return true;
    if (SameText(V.Text, "False")) return false;
  }
  Expected("True or False", V);
}

std::string ReadString(const TFormValue& V) {
  // Text also carries the name of an identifier, so the kind has to be checked before it is used.
  if (V.Kind != TFormValue::vaString) Expected("a string", V);
  return V.Text;
}

namespace {
const TEnumInfo& RequireEnum(std::type_index Enum) {
  const TEnumInfo* info = FindEnum(Enum);
  if (!info)
    throw EPropertyError("the enumeration " + Demangle(Enum.name()) + " has no registered names");
  return *info;
}
}  // namespace

int ReadEnum(const TFormValue& V, std::type_index Enum) {
  const TEnumInfo& info = RequireEnum(Enum);
  if (V.Kind != TFormValue::vaIdent) Expected(("a " + info.Name() + " identifier").c_str(), V);
  int value = 0;
  if (!info.Find(V.Text, value))
    throw EPropertyError(V.Text + " is not a " + info.Name() + " value");
  return value;
}

// Each identifier sets the bit numbered by its value: values 0 and 2 give 1 | 4 = 5. An empty set
// gives 0 and a repeated name changes nothing. The values must lie in 0..31, the bits of the
// result.
std::uint32_t ReadSet(const TFormValue& V, std::type_index Enum) {
  const TEnumInfo& info = RequireEnum(Enum);
  if (V.Kind != TFormValue::vaSet) Expected(("a set of " + info.Name()).c_str(), V);
  std::uint32_t bits = 0;
  for (const TFormIdent& item : V.Items) {
    int value = 0;
    // The error carries the item's own position, so it points at the wrong name within the set.
    if (!info.Find(item.Name, value))
      throw EPropertyError(item.Name + " is not a " + info.Name() + " value", item.Pos);
    bits |= std::uint32_t(1) << value;
  }
  return bits;
}

std::string FormatInteger(std::int64_t Value, const TIdentMap* Idents) {
  if (Idents)
    for (const auto& e : Idents->Entries)
      if (e.Value == Value) return e.Name;
  // A colour is $00BBGGRR, as form texts write them (a negative one as its 32-bit pattern).
  if (Idents == &ColorIdents() && Value >= INT32_MIN && Value <= 0xFFFFFFFF) {
    // -2 becomes 4294967294 and is written $FFFFFFFE, which ReadInteger turns back into -2 for a
    // 32-bit signed type. The loop always writes eight digits, so 255 gives $000000FF.
    if (Value < 0) Value += std::int64_t(1) << 32;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s = "$";
    for (int shift = 28; shift >= 0; shift -= 4) s += kHex[(Value >> shift) & 15];
    return s;
  }
  return std::to_string(Value);
}

// Switches between quoted runs and # codes as the bytes change kind: It's, CR, LF, x becomes
// 'It''s'#13#10'x'. Bytes from 0x80 up count as plain, so UTF-8 sequences stay whole inside the
// quotes; as # codes each byte would be read back as a code point of its own.
std::string FormatString(std::string_view Text) {
  std::string s;
  bool quoted = false;
  for (const char c : Text) {
    const bool plain = static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (plain != quoted) s += '\'';
    quoted = plain;
    if (!plain)
      s += '#' + std::to_string(static_cast<unsigned char>(c));
    else
      s += c == '\'' ? std::string("''") : std::string(1, c);
  }
  // Closes a run still open at the end; empty text becomes '' and text ending in a # code needs
  // nothing more.
  if (quoted || s.empty()) s += s.empty() ? "''" : "'";
  return s;
}

std::string EnumName(std::type_index Enum) {
  const TEnumInfo* info = FindEnum(Enum);
  return info ? info->Name() : Demangle(Enum.name());
}

std::string FormatEnum(int Value, std::type_index Enum) {
  const TEnumInfo* info = FindEnum(Enum);
  const std::string name = info ? info->NameOf(Value) : std::string();
  return name.empty() ? std::to_string(Value) : name;
}

// Names come in order of bit number, not in the order the form text had them. A length above 1
// means an item already follows the bracket, so a comma is due; no bits give [].
std::string FormatSet(std::uint32_t Bits, std::type_index Enum) {
  std::string s = "[";
  for (int i = 0; i < 32; ++i)
    if (Bits & (std::uint32_t(1) << i)) s += (s.size() > 1 ? ", " : "") + FormatEnum(i, Enum);
  return s + "]";
}

// The result is a view, not a copy: it is valid only while V and the bytes it refers to live. A
// picture file's bytes take precedence over those written in the text.
std::span<const Byte> ReadBinary(const TFormValue& V) {
  if (V.Kind != TFormValue::vaBinary) Expected("binary data {...}", V);
  if (V.File) return *V.File;
  return V.Bytes;
}

}  // namespace detail

void RegisterComponentClasses() {
  // Naming TObject as its own base marks the root, where Parent() returns nullptr and every walk
  // up the classes ends.
  detail::AddClass("TObject", typeid(TObject), typeid(TObject), nullptr);
  RegisterClass<TPersistent, TObject>("TPersistent");
  RegisterClass<TComponent, TPersistent>("TComponent")
      .Property("Name", &TComponent::Name, &TComponent::SetName)
      .Property("Tag", &TComponent::Tag, &TComponent::SetTag);
}

}  // namespace lyth
