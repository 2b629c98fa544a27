#include "lyth/platform/components/FormReader.h"

#include <algorithm>
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <typeinfo>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/Quoted.h"
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/components/FormPictures.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/graphics/Resources.h"
#include "lyth/platform/text/FontEngine.h"
#include "lyth/platform/text/Utf8.h"

namespace lyth {

EFormError::EFormError(const std::string& Source, TTextPos Pos, const std::string& Reason)
    : EPlatformError(Source + ", line " + std::to_string(Pos.Line) + ", column " +
                     std::to_string(Pos.Column) + ": " + Reason),
      source_(Source),
      pos_(Pos),
      reason_(Reason) {}

namespace {

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Strings are UTF-8. A #nn code is a Unicode code point, except 128..159, which keep their
// Windows-1252 meaning (forms stored 8-bit text that way); the five codes Windows-1252 leaves
// unassigned stay the control characters of their value.
void AppendCode(std::string& s, std::uint32_t code) {
  static constexpr std::uint16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (code >= 0x80 && code <= 0x9F) code = kHigh[code - 0x80];
  utf8::Append(s, char32_t(code));
}

std::string Quote(char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + c + "'";
  return "character code " + std::to_string(static_cast<unsigned char>(c));
}

// --- the form text as read ------------------------------------------------------------------

struct TFormProperty {
  std::vector<TFormIdent> Path;
  TFormValue Value;
};

// The head of an object: "object Name: TClass".
struct TFormObject {
  TTextPos Pos;  // of the keyword "object"
  TFormIdent Name;
  TFormIdent ClassName;
};

// What the parser reports as it reads, in text order: each object's head, its property lines and
// nested objects, its end. Nothing of the text is kept beyond the line being reported.
class TFormEvents {
 public:
  virtual ~TFormEvents() = default;
  // The form's own object is at depth 1.
  virtual void Object(const TFormObject& Object, int Depth) = 0;
  virtual void Property(const TFormProperty& Property) = 0;
  virtual void End() = 0;
};

// --- lexer ----------------------------------------------------------------------------------

enum class TTok { End, Ident, Integer, String, Binary, Picture, Symbol };

struct TToken {
  TTok Kind = TTok::End;
  TTextPos Pos;
  std::size_t Offset = 0;  // of the first byte in the text
  std::size_t End = 0;     // past the last byte (of a picture reference)
  std::string Text;        // identifier, string characters, the symbol, or a picture's path
  std::int64_t Integer = 0;
  bool Hex = false;
  std::vector<Byte> Bytes;
};

class TLexer {
 public:
  // A UTF-8 byte-order mark at the start (editors write one) is skipped; places are counted
  // after it.
  // Checked: the text was read once already and found well-formed.
  TLexer(std::string_view text, const std::string& source, bool checked = false)
      : text_(text), source_(source) {
    if (text_.starts_with("\xEF\xBB\xBF")) i_ = 3;
    if (checked) return;
    // The text is UTF-8: a byte that is not part of a well-formed character fails at its place.
    if (const std::size_t bad = utf8::FirstInvalid(text_.substr(i_)); bad != text_.npos) {
      for (const std::size_t at = i_ + bad; i_ < at;) Advance();
      Fail(Here(), "invalid UTF-8: " + Quote(Cur()));
    }
  }

  // The tokens are the lexer's own, read into the same two places over and over (their strings
  // keep their room): what Next returns lasts until the next Next, what Peek returns until the
  // Next after it.
  const TToken& Peek() {
    if (!hasPeeked_) {
      Scan(tokens_[1 - current_]);
      hasPeeked_ = true;
    }
    return tokens_[1 - current_];
  }
  TToken& Next() {
    if (!hasPeeked_) {
      Scan(tokens_[current_]);
    } else {
      current_ = 1 - current_;
      hasPeeked_ = false;
    }
    return tokens_[current_];
  }
  [[noreturn]] void Fail(TTextPos pos, const std::string& reason) const {
    throw EFormError(source_, pos, reason);
  }

 private:
  bool AtEnd() const { return i_ >= text_.size(); }
  char Cur() const { return AtEnd() ? '\0' : text_[i_]; }
  TTextPos Here() const { return {line_, col_}; }
  void Advance() {
    if (text_[i_] == '\n') {
      ++line_;
      col_ = 1;
    } else {
      ++col_;
    }
    ++i_;
  }

  // Moves past n bytes of the current line (none of them a line break).
  void Skip(std::size_t n) {
    i_ += n;
    col_ += int(n);
  }

  void Scan(TToken& t) {
    for (; i_ < text_.size(); ++i_) {
      const char c = text_[i_];
      if (c == '\n') {
        ++line_;
        col_ = 1;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++col_;
      } else {
        break;
      }
    }
    t.Kind = TTok::End;
    t.Pos = Here();
    t.Offset = i_;
    t.End = 0;
    t.Text.clear();
    t.Integer = 0;
    t.Hex = false;
    t.Bytes.clear();
    if (AtEnd()) return;
    char c = Cur();
    if (IsIdentStart(c)) {
      t.Kind = TTok::Ident;
      std::size_t end = i_ + 1;
      while (end < text_.size() && IsIdentChar(text_[end])) ++end;
      t.Text.assign(text_.data() + i_, end - i_);
      Skip(end - i_);
      // Names are echoed by many messages: a longer one is refused here, with only its start.
      if (t.Text.size() > kMaxFormIdentifier)
        Fail(t.Pos, "identifier longer than " + std::to_string(kMaxFormIdentifier) +
                        " characters: " + Quoted(t.Text));
    } else if (IsDigit(c) || c == '$' || c == '-') {
      ScanInteger(t);
    } else if (c == '\'' || c == '#') {
      ScanString(t);
    } else if (c == '{' && i_ + 1 < text_.size() && text_[i_ + 1] == '@') {
      ScanPicture(t);
    } else if (c == '{') {
      ScanBinary(t);
    } else if (c == '=' || c == ':' || c == '.' || c == '[' || c == ']' || c == ',' || c == '+') {
      t.Kind = TTok::Symbol;
      t.Text.assign(1, c);
      Advance();
    } else {
      Fail(t.Pos, "unexpected " + Quote(c));
    }
  }

  void ScanInteger(TToken& t) {
    t.Kind = TTok::Integer;
    bool negative = false;
    if (Cur() == '-') {
      negative = true;
      Advance();
    }
    std::uint64_t value = 0;
    bool any = false, tooLarge = false;
    if (Cur() == '$') {
      t.Hex = true;
      Advance();
      while (!AtEnd() && HexDigit(Cur()) >= 0) {
        if (value >> 59) tooLarge = true;
        value = value * 16 + std::uint64_t(HexDigit(Cur()));
        any = true;
        Advance();
      }
      if (!any) Fail(Here(), "hex digits expected after $");
    } else {
      while (!AtEnd() && IsDigit(Cur())) {
        if (value > (std::uint64_t(1) << 62)) tooLarge = true;
        value = value * 10 + std::uint64_t(Cur() - '0');
        any = true;
        Advance();
      }
      if (!any) Fail(Here(), "digits expected after '-'");
    }
    if (!AtEnd() && (IsIdentChar(Cur()) || Cur() == '.'))
      Fail(Here(), "unexpected " + Quote(Cur()) + " in a number (only integers are supported)");
    if (tooLarge || value > (std::uint64_t(1) << 62)) Fail(t.Pos, "number too large");
    t.Integer = negative ? -std::int64_t(value) : std::int64_t(value);
  }

  // Quoted pieces and #nn character codes, written next to each other. A character beyond U+FFFF
  // may be written as its two UTF-16 halves (#55357#56832).
  void ScanString(TToken& t) {
    t.Kind = TTok::String;
    std::uint32_t high = 0;  // a first UTF-16 half waiting for its second
    TTextPos highAt;
    const auto lonelyHalf = [&](TTextPos at, std::uint32_t code) {
      Fail(at, "character code " + std::to_string(code) + " is half of a UTF-16 pair alone");
    };
    while (Cur() == '\'' || Cur() == '#') {
      if (Cur() == '\'') {
        if (high) lonelyHalf(highAt, high);
        const TTextPos open = Here();
        Advance();
        for (;;) {
          // The characters up to the next quote or line end, at once.
          std::size_t end = i_;
          while (end < text_.size() && text_[end] != '\'' && text_[end] != '\n' &&
                 text_[end] != '\r')
            ++end;
          t.Text.append(text_.data() + i_, end - i_);
          Skip(end - i_);
          if (AtEnd() || Cur() == '\n' || Cur() == '\r') Fail(open, "unterminated string");
          Advance();  // the quote
          if (Cur() != '\'') break;
          t.Text += '\'';  // a doubled quote stands for one
          Advance();
        }
      } else {
        const TTextPos at = Here();
        Advance();
        std::uint32_t code = 0;
        bool any = false;
        const bool hex = Cur() == '$';
        if (hex) Advance();
        while (!AtEnd() && (hex ? HexDigit(Cur()) >= 0 : IsDigit(Cur()))) {
          code = code * (hex ? 16 : 10) + std::uint32_t(hex ? HexDigit(Cur()) : Cur() - '0');
          any = true;
          if (code > 0x10FFFF) Fail(at, "character code too large");
          Advance();
        }
        if (!any) Fail(at, "character code expected after #");
        const bool first = code >= 0xD800 && code <= 0xDBFF;
        const bool second = code >= 0xDC00 && code <= 0xDFFF;
        if (second != (high != 0)) lonelyHalf(second ? at : highAt, second ? code : high);
        if (first) {
          high = code;
          highAt = at;
        } else if (second) {
          AppendCode(t.Text, 0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00));
          high = 0;
        } else {
          AppendCode(t.Text, code);
        }
      }
    }
    if (high) lonelyHalf(highAt, high);
  }

  // {@path}: the path up to the '}', which must come on the same line.
  void ScanPicture(TToken& t) {
    t.Kind = TTok::Picture;
    const std::size_t close = text_.find('}', i_);
    const auto lineBreak = [](char c) { return c == '\n' || c == '\r'; };
    if (close == std::string_view::npos ||
        std::any_of(text_.begin() + i_, text_.begin() + close, lineBreak))
      Fail(t.Pos, "picture reference {@...} is not closed with '}' on its line");
    std::string_view path = text_.substr(i_ + 2, close - i_ - 2);
    while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.remove_prefix(1);
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
    t.Text = std::string(path);
    Skip(close + 1 - i_);  // the reference lies on one line
    t.End = i_;
  }

  // {hex digits}, over as many lines as needed; white space between the digits is ignored.
  void ScanBinary(TToken& t) {
    t.Kind = TTok::Binary;
    const TTextPos open = Here();
    Advance();
    int high = -1;
    for (;;) {
      if (AtEnd()) Fail(open, "unterminated hex data (missing '}')");
      const char c = Cur();
      if (c == '}') break;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Advance();
        continue;
      }
      const int d = HexDigit(c);
      if (d < 0) Fail(Here(), "bad hex digit " + Quote(c) + " in hex data");
      if (high < 0) {
        high = d;
      } else {
        t.Bytes.push_back(Byte(high << 4 | d));
        high = -1;
      }
      Advance();
    }
    if (high >= 0) Fail(Here(), "odd number of hex digits in hex data");
    Advance();
  }

  std::string_view text_;
  const std::string& source_;
  std::size_t i_ = 0;
  int line_ = 1;
  int col_ = 1;
  TToken tokens_[2];  // the current one and the one looked ahead at
  int current_ = 0;
  bool hasPeeked_ = false;
};

// --- parser ---------------------------------------------------------------------------------

class TParser {
 public:
  TParser(std::string_view text, const std::string& source, const TFormPictureReader* pictures,
          bool checked = false)
      : lex_(text, source, checked), pictures_(pictures) {}

  void ParseForm(TFormEvents& events) {
    const TToken& t = lex_.Next();
    if (!IsKeyword(t, "object")) lex_.Fail(t.Pos, "'object' expected at the start of the form");
    ParseObject(t.Pos, 1, events);
    const TToken& rest = lex_.Peek();
    if (rest.Kind != TTok::End) lex_.Fail(rest.Pos, "text after the end of the form");
  }

 private:
  static bool IsKeyword(const TToken& t, const char* word) {
    return t.Kind == TTok::Ident && SameText(t.Text, word);
  }
  static bool IsSymbol(const TToken& t, char c) { return t.Kind == TTok::Symbol && t.Text[0] == c; }

  TFormIdent ExpectIdent(const char* what) {
    TFormIdent ident;
    ExpectIdent(what, ident);
    return ident;
  }
  void ExpectIdent(const char* what, TFormIdent& ident) {
    const TToken& t = lex_.Next();
    if (t.Kind != TTok::Ident) lex_.Fail(t.Pos, std::string(what) + " expected");
    ident.Name.assign(t.Text);
    ident.Pos = t.Pos;
  }
  void ExpectSymbol(char c, const char* context) {
    const TToken& t = lex_.Next();
    if (!IsSymbol(t, c)) lex_.Fail(t.Pos, std::string("'") + c + "' expected " + context);
  }

  // After the keyword "object": Name: TClass, then property lines and objects up to "end". The
  // form's own object is at depth 1; the depth is limited, so that neither this reader nor the
  // loader and the controls' own walks of the tree can run out of stack.
  void ParseObject(TTextPos keyword, int depth, TFormEvents& events) {
    if (depth > kMaxFormDepth)
      lex_.Fail(keyword, "objects nested more than " + std::to_string(kMaxFormDepth) + " deep");
    TFormObject object;
    object.Pos = keyword;
    object.Name = ExpectIdent("object name");
    ExpectSymbol(':', "after the object name");
    object.ClassName = ExpectIdent("class name");
    events.Object(object, depth);
    for (;;) {
      const TToken& t = lex_.Next();
      if (t.Kind == TTok::End)
        lex_.Fail(t.Pos, "missing 'end' of object " + object.Name.Name + " (begun at line " +
                             std::to_string(keyword.Line) + ")");
      if (IsKeyword(t, "end")) {
        events.End();
        return;
      }
      if (IsKeyword(t, "object")) {
        ParseObject(t.Pos, depth + 1, events);
        continue;
      }
      if (t.Kind != TTok::Ident) lex_.Fail(t.Pos, "property name, 'object' or 'end' expected");
      // One line at a time, in the same storage.
      TFormProperty& prop = prop_;
      std::size_t n = 0;
      const auto next = [&]() -> TFormIdent& {
        if (n == prop.Path.size()) prop.Path.emplace_back();
        return prop.Path[n++];
      };
      TFormIdent& first = next();
      first.Name.assign(t.Text);
      first.Pos = t.Pos;
      while (IsSymbol(lex_.Peek(), '.')) {
        lex_.Next();
        ExpectIdent("property name after '.'", next());
      }
      prop.Path.resize(n);
      ExpectSymbol('=', "after the property name");
      ParseValue(prop.Value);
      events.Property(prop);
    }
  }

  // Reads a value into V, whatever V held before (the line's storage is reused). A token is
  // only read while the last one is no longer looked at.
  void ParseValue(TFormValue& v) {
    TToken& t = lex_.Next();
    v.Kind = TFormValue::vaInteger;
    v.Integer = 0;
    v.Hex = false;
    v.Text.clear();
    v.Items.clear();
    v.Bytes.clear();
    v.File.reset();
    v.Pos = t.Pos;
    switch (t.Kind) {
      case TTok::Integer:
        v.Kind = TFormValue::vaInteger;
        v.Integer = t.Integer;
        v.Hex = t.Hex;
        return;
      case TTok::String:
        v.Kind = TFormValue::vaString;
        v.Text.assign(t.Text);
        while (IsSymbol(lex_.Peek(), '+')) {
          lex_.Next();
          const TToken& more = lex_.Next();
          if (more.Kind != TTok::String) lex_.Fail(more.Pos, "string expected after '+'");
          v.Text += more.Text;
        }
        return;
      case TTok::Ident:
        v.Kind = TFormValue::vaIdent;
        v.Text.assign(t.Text);
        while (IsSymbol(lex_.Peek(), '.')) {
          lex_.Next();
          const TToken& more = lex_.Next();
          if (more.Kind != TTok::Ident) lex_.Fail(more.Pos, "identifier after '.' expected");
          v.Text += '.';
          v.Text += more.Text;
        }
        return;
      case TTok::Binary:
        v.Kind = TFormValue::vaBinary;
        v.Bytes = std::move(t.Bytes);
        return;
      case TTok::Picture:
        if (!pictures_ || !*pictures_)
          lex_.Fail(t.Pos, "picture reference to " + Quoted(t.Text) +
                               " in a form text that was not read from a file");
        v.Kind = TFormValue::vaBinary;
        v.File = (*pictures_)({t.Text, t.Pos, t.Offset, t.End});
        return;
      case TTok::Symbol:
        if (IsSymbol(t, '[')) {
          v.Kind = TFormValue::vaSet;
          if (IsSymbol(lex_.Peek(), ']')) {
            lex_.Next();
            return;
          }
          for (;;) {
            v.Items.push_back(ExpectIdent("set member"));
            const TToken& sep = lex_.Next();
            if (IsSymbol(sep, ']')) return;
            if (!IsSymbol(sep, ',')) lex_.Fail(sep.Pos, "',' or ']' expected in a set");
          }
        }
        break;
      case TTok::End:
        break;
    }
    lex_.Fail(t.Pos, "value expected");
  }

  TLexer lex_;
  const TFormPictureReader* pictures_;
  TFormProperty prop_;
};

// Reads nothing: the text's syntax and pictures are checked by the parser alone.
class TNoEvents final : public TFormEvents {
 public:
  void Object(const TFormObject&, int) override {}
  void Property(const TFormProperty&) override {}
  void End() override {}
};

// --- loader ---------------------------------------------------------------------------------

class TLoader final : public TFormFixups, public TFormEvents {
 public:
  TLoader(TComponent& root, const std::string& source, const TFormReadOptions& options)
      : root_(root), source_(source), options_(options) {}

  // The parser's events: each object made and each property line written as the text names
  // them, so that no more of the text than one line is held while the form is read.
  void Object(const TFormObject& object, int depth) override {
    if (depth == 1)
      ReadForm(object);
    else
      ReadObject(object);
  }
  void Property(const TFormProperty& prop) override {
    const TFrame& frame = frames_.back();
    ReadProperty(*frame.Component, *frame.Class, prop, frame.Name);
  }
  void End() override { frames_.pop_back(); }

  // After the form's end: the fields, the references and events, then every Loaded.
  void Finish() {
    for (const TFieldInfo* field : fields_)
      if (!root_.FindComponent(field->Name))
        Fail(formPos_, "the form has no component " + field->Name + " for the field " +
                           rootClass_->Name() + "." + field->Name);
    ResolveFixups();
    for (TComponent* component : loaded_) component->Loaded();
  }

  // Undoes what a failed Load built: Root's fields, its loading state and every component
  // created since `count` components were owned by Root.
  void Rollback(int count) {
    if (rootClass_)
      for (const TFieldInfo* field : rootClass_->Fields()) field->Set(root_, nullptr);
    root_.SetLoading(false);
    while (root_.ComponentCount() > count)
      root_.RemoveComponent(root_.Components(root_.ComponentCount() - 1)).reset();
  }

  void AddReference(const TFormValue& Value, std::type_index Type,
                    std::function<bool(TComponent*)> Assign) override {
    if (Value.Kind != TFormValue::vaIdent) throw EPropertyError("component name or Owner expected");
    fixups_.push_back({Value, Where(), Type, std::move(Assign), nullptr, {}});
  }

  // The pictures decoded from the form's picture files, one for each file.
  std::unique_ptr<TBitmap>* DecodedPicture(const TFormValue& Value) override {
    if (!Value.File) return nullptr;
    return &pictures_[Value.File.get()];
  }

  void AddEvent(const TFormValue& Value, std::type_index Type,
                std::function<void(const std::any&)> Assign) override {
    if (Value.Kind != TFormValue::vaIdent) throw EPropertyError("event method name expected");
    fixups_.push_back({Value, Where(), Type, nullptr, std::move(Assign), Written()});
  }

 private:
  struct TFixup {
    TFormValue Value;
    std::string Where;
    std::type_index Type;
    std::function<bool(TComponent*)> Reference;
    std::function<void(const std::any&)> Event;
    TFormIdent Property;  // the property's path as written, at its first name
  };

  [[noreturn]] void Fail(TTextPos pos, const std::string& reason) const {
    throw EFormError(source_, pos, reason);
  }

  // Runs f, giving a platform error it raises the place `pos` (and memory running out, which
  // the platform's size limits leave to a machine short of memory, too).
  template <typename F>
  void Guard(TTextPos pos, F f) {
    try {
      f();
    } catch (const EFormError&) {
      throw;
    } catch (const EPlatformError& e) {
      Fail(pos, e.what());
    } catch (const std::bad_alloc&) {
      Fail(pos, "out of memory");
    }
  }

  // The form's own object: the root, checked against the text's class and named.
  void ReadForm(const TFormObject& form) {
    rootClass_ = ClassInfoOf(root_);
    if (!rootClass_)
      Fail(form.ClassName.Pos, "the form's class " + ClassNameOf(root_) + " is not registered");
    if (!SameText(form.ClassName.Name, rootClass_->Name()))
      Fail(form.ClassName.Pos, "the form text describes a " + form.ClassName.Name +
                                   ", but the form is a " + rootClass_->Name());
    root_.SetLoading(true);
    loaded_.push_back(&root_);
    if (root_.Name() != form.Name.Name)
      Guard(form.Name.Pos, [&] { root_.SetName(form.Name.Name); });
    formPos_ = form.Pos;
    fields_ = rootClass_->Fields();
    frames_.push_back({&root_, rootClass_, form.Name.Name});
  }

  void ReadObject(const TFormObject& object) {
    TComponent& parent = *frames_.back().Component;
    const TClassInfo* cls = FindClass(object.ClassName.Name);
    if (!cls) Fail(object.ClassName.Pos, "unknown class " + object.ClassName.Name);
    if (!cls->CanCreate())
      Fail(object.ClassName.Pos,
           "class " + cls->Name() + " is not a component class that " + "can be created by name");
    TComponent* component = nullptr;
    Guard(object.ClassName.Pos, [&] { component = cls->CreateComponent(root_); });
    loaded_.push_back(component);
    component->SetLoading(true);
    Guard(object.Pos, [&] { component->SetParentComponent(&parent); });
    Guard(object.Name.Pos, [&] { component->SetName(object.Name.Name); });
    for (const TFieldInfo* field : fields_)
      if (SameText(field->Name, object.Name.Name) && !field->Set(root_, component))
        Fail(object.ClassName.Pos, "the field " + rootClass_->Name() + "." + field->Name +
                                       " is a " + ClassNameOf(field->Type) + ", not a " +
                                       cls->Name());
    frames_.push_back({component, cls, object.Name.Name});
  }

  void ReadProperty(TObject& object, const TClassInfo& cls, const TFormProperty& prop,
                    const std::string& objectName) {
    TObject* target = &object;
    const TClassInfo* targetClass = &cls;
    infos_.clear();
    for (std::size_t i = 0; i < prop.Path.size(); ++i) {
      const TFormIdent& segment = prop.Path[i];
      const TPropInfo* info = nullptr;
      Guard(segment.Pos, [&] { info = targetClass->FindProperty(segment.Name); });
      if (!info)
        Fail(segment.Pos, "unknown property " + segment.Name + " of class " + targetClass->Name());
      infos_.push_back(info);
      const bool last = i + 1 == prop.Path.size();
      if (!last) {
        if (info->Kind != TPropKind::Object)
          Fail(prop.Path[i + 1].Pos, "property " + Path() + " of class " + targetClass->Name() +
                                         " is not an object and has no properties");
        TPersistent* sub = info->GetObject(*target);
        if (!sub)
          Fail(segment.Pos, "property " + Path() + " of " + objectName + " holds no object");
        targetClass = ClassOf(*sub);
        if (!targetClass) targetClass = FindClassInfo(info->ObjectType);
        if (!targetClass)
          Fail(segment.Pos,
               "the class " + ClassNameOf(*sub) + " of property " + Path() + " is not registered");
        target = sub;
        continue;
      }
      if (info->Kind == TPropKind::Object)
        Fail(segment.Pos, "property " + Path() + " of class " + targetClass->Name() +
                              " is an object: set its own properties (" + Path() + ".Name = ...)");
      prop_ = &prop;
      objectName_ = &objectName;
      try {
        info->Write(*target, prop.Value, *this);
      } catch (const EPropertyError& e) {
        Fail(e.At.Line ? e.At : prop.Value.Pos, "invalid value for " + Where() + ": " + e.what());
      } catch (const EFormError&) {
        throw;
      } catch (const EPlatformError& e) {
        Fail(prop.Value.Pos, Where() + ": " + e.what());
      } catch (const std::bad_alloc&) {
        Fail(prop.Value.Pos, Where() + ": out of memory");
      }
    }
  }

  // The path of the property being read as far as it is resolved, in the registered names.
  std::string Path() const {
    std::string path;
    for (std::size_t i = 0; i < infos_.size(); ++i) path += (i ? "." : "") + infos_[i]->Name;
    return path;
  }
  // The property being written, for messages: "property Caption.Font.Name of Label1".
  std::string Where() const { return "property " + Path() + " of " + *objectName_; }
  // The property being written as the text writes it, at its first name.
  TFormIdent Written() const {
    TFormIdent written{std::string(), prop_->Path.front().Pos};
    for (std::size_t k = 0; k < prop_->Path.size(); ++k)
      written.Name += (k ? "." : "") + prop_->Path[k].Name;
    return written;
  }

  // The registered class of an object's own type; the types met so far are remembered by their
  // type_info, which one type may have more than one of (then looked up as the registry does).
  const TClassInfo* ClassOf(const TObject& object) {
    const std::type_info* type = &typeid(object);
    for (const auto& [known, info] : classes_)
      if (known == type) return info;
    const TClassInfo* info = ClassInfoOf(object);
    if (info) classes_.emplace_back(type, info);
    return info;
  }

  TComponent* FindReference(const std::string& name) const {
    if (SameText(name, "Owner") || SameText(name, root_.Name())) return &root_;
    return root_.FindComponent(name);
  }

  void ResolveFixups() {
    for (const TFixup& f : fixups_) {
      const std::string& name = f.Value.Text;
      const bool nil = SameText(name, "nil");
      if (f.Event) {
        if (nil) {
          f.Event(std::any());
          continue;
        }
        const TMethodInfo* method = rootClass_->FindMethod(name);
        if (!method && options_.UnboundEvents) {
          options_.UnboundEvents->push_back({f.Property.Pos, f.Property.Name, f.Value.Pos, name});
          continue;
        }
        if (!method)
          Fail(f.Value.Pos, "unknown event method " + name + " for " + f.Where + ": " +
                                rootClass_->Name() + " has no published method of that name");
        if (method->Type != f.Type)
          Fail(f.Value.Pos, "the method " + rootClass_->Name() + "." + method->Name +
                                " does not have the parameters of " + f.Where);
        Guard(f.Value.Pos, [&] { f.Event(method->Bind(root_)); });
        continue;
      }
      TComponent* component = nil ? nullptr : FindReference(name);
      if (!nil && !component)
        Fail(f.Value.Pos, "unresolved reference " + name + " for " + f.Where +
                              ": the form has no component of that name");
      bool fits = false;
      Guard(f.Value.Pos, [&] { fits = f.Reference(component); });
      if (!fits)
        Fail(f.Value.Pos, name + " is a " + ClassNameOf(*component) + ", but " + f.Where +
                              " needs a " + ClassNameOf(f.Type));
    }
  }

  // An object being read: its component, class and name as written.
  struct TFrame {
    TComponent* Component;
    const TClassInfo* Class;
    std::string Name;
  };

  TComponent& root_;
  const std::string& source_;
  const TClassInfo* rootClass_ = nullptr;
  TTextPos formPos_;
  std::vector<TFrame> frames_;
  std::vector<TComponent*> loaded_;  // root first, then in creation order
  const TFormReadOptions& options_;
  std::vector<TFixup> fixups_;
  // The property line being written, the name of its object and what its path resolved to.
  const TFormProperty* prop_ = nullptr;
  const std::string* objectName_ = nullptr;
  std::vector<const TPropInfo*> infos_;
  std::vector<std::pair<const std::type_info*, const TClassInfo*>> classes_;
  std::vector<const TFieldInfo*> fields_;  // the root class's
  std::map<const std::vector<Byte>*, std::unique_ptr<TBitmap>> pictures_;
};

// The fonts the property lines name ("Font.Name", "Caption.Font.Style" ...), in text order, each
// with the style its font has when the name is written and when a style is written after it (a
// font's style before the text sets one is taken as the usual empty one); each name and style
// once.
class TFontCollector final : public TFormEvents {
 public:
  std::vector<std::pair<std::string, TFontStyles>> Fonts;

  void Object(const TFormObject&, int) override { objects_.emplace_back(); }
  void End() override { objects_.pop_back(); }
  void Property(const TFormProperty& prop) override {
    const std::size_t n = prop.Path.size();
    if (n < 2 || !SameText(prop.Path[n - 2].Name, "Font")) return;
    const bool name = SameText(prop.Path[n - 1].Name, "Name");
    const bool style = SameText(prop.Path[n - 1].Name, "Style");
    if (!(name && prop.Value.Kind == TFormValue::vaString) &&
        !(style && prop.Value.Kind == TFormValue::vaSet))
      return;
    std::string path;
    for (std::size_t i = 0; i + 1 < n; ++i) path += prop.Path[i].Name + ".";
    auto& fonts = objects_.back();
    auto it =
        std::find_if(fonts.begin(), fonts.end(), [&](auto& f) { return SameText(f.first, path); });
    if (it == fonts.end()) it = fonts.insert(fonts.end(), {path, {}});
    TFontLines& font = it->second;
    if (name) {
      font.Name = prop.Value.Text;
    } else {
      font.Style = {};
      for (const TFormIdent& item : prop.Value.Items) {
        if (SameText(item.Name, "fsBold")) font.Style.Include(fsBold);
        if (SameText(item.Name, "fsItalic")) font.Style.Include(fsItalic);
      }
    }
    if (!font.Name.empty() && seen_.emplace(font.Name, unsigned(font.Style.Bits())).second)
      Fonts.emplace_back(font.Name, font.Style);
  }

 private:
  struct TFontLines {
    std::string Name;
    TFontStyles Style;
  };
  // For each object being read, its fonts by the path up to "Font" (as first written; names
  // compare regardless of case).
  std::vector<std::vector<std::pair<std::string, TFontLines>>> objects_;
  std::set<std::pair<std::string, unsigned>> seen_;
};

}  // namespace

void ReadForm(TComponent* Root, std::string_view Text, const std::string& SourceName) {
  ReadForm(Root, Text, SourceName, TFormReadOptions());
}

void ReadForm(TComponent* Root, std::string_view Text, const std::string& SourceName,
              const TFormReadOptions& Options) {
  if (!Root) throw EPlatformError("no form to read " + SourceName + " into");
  std::unique_ptr<TFormPictureFiles> files;
  TFormPictureReader reader;
  if (Options.Pictures) {
    files = std::make_unique<TFormPictureFiles>(SourceName, *Options.Pictures);
    reader = [&files](const TFormPictureRef& Ref) { return files->Read(Ref); };
  } else if (Options.PictureReader) {
    reader = *Options.PictureReader;
  }
  // The whole text is parsed before anything is created: syntax errors build nothing. The
  // pictures it names are read then, and handed to the second reading in the same order.
  std::vector<std::shared_ptr<const std::vector<Byte>>> pictures;
  TFormPictureReader recording, replaying;
  if (reader) {
    recording = [&](const TFormPictureRef& Ref) {
      pictures.push_back(reader(Ref));
      return pictures.back();
    };
    replaying = [&pictures, next = std::size_t(0)](const TFormPictureRef&) mutable {
      return pictures[next++];
    };
  }
  TFontCollector fonts;
  TParser(Text, SourceName, &recording).ParseForm(fonts);
  // The text engine matches the form's fonts on its own thread while the components are made.
  if (!fonts.Fonts.empty()) TFontEngine::Instance().Expect(fonts.Fonts);
  TLoader loader(*Root, SourceName, Options);
  const int count = Root->ComponentCount();
  try {
    TParser(Text, SourceName, &replaying, true).ParseForm(loader);
    loader.Finish();
  } catch (...) {
    loader.Rollback(count);
    throw;
  }
}

void ParseFormPictures(std::string_view Text, const std::string& SourceName,
                       const TFormPictureReader& Pictures) {
  TNoEvents none;
  TParser(Text, SourceName, &Pictures).ParseForm(none);
}

TFormRootClass FindFormRootClass(std::string_view Text) {
  static const std::string kSource = "form text";
  try {
    TLexer lex(Text, kSource);
    const auto ident = [&lex](const char* word) {
      TToken t = lex.Next();
      const bool ok = t.Kind == TTok::Ident && (!word || SameText(t.Text, word));
      return ok ? t : TToken{};
    };
    if (ident("object").Kind == TTok::End || ident(nullptr).Kind == TTok::End) return {};
    if (const TToken colon = lex.Next(); colon.Kind != TTok::Symbol || colon.Text != ":") return {};
    TToken name = ident(nullptr);
    if (name.Kind == TTok::End) return {};
    return {std::move(name.Text), name.Pos, name.Offset};
  } catch (const EFormError&) {
    return {};  // the reader says what is wrong
  }
}

void ReadFormResource(TComponent* Root, const std::string& ResourceName) {
  const TResource& resource = RequireResource("FORM", ResourceName);
  std::string_view text(reinterpret_cast<const char*>(resource.Data), resource.Size);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  if (resource.FormFile) {
    const TFormPictureRules rules{resource.FormFile, resource.PicturesOutsideFolder, nullptr};
    TFormReadOptions options;
    options.Pictures = &rules;
    ReadForm(Root, text, "form resource " + ResourceName, options);
    return;
  }
  const std::string source = "form resource " + ResourceName;
  if (resource.Pictures) {
    // The build's pictures, each taken in binary once however many references name it.
    std::vector<std::shared_ptr<const std::vector<Byte>>> taken(resource.PictureCount);
    const TFormPictureReader embedded = [&](const TFormPictureRef& Ref) {
      for (std::size_t i = 0; i < resource.PictureCount; ++i) {
        const TResourcePicture& picture = resource.Pictures[i];
        if (Ref.Path != picture.Path) continue;
        if (!taken[i])
          taken[i] =
              std::make_shared<const std::vector<Byte>>(picture.Data, picture.Data + picture.Size);
        return taken[i];
      }
      throw EFormError(source, Ref.Pos,
                       "the picture " + Quoted(Ref.Path) + " is not embedded with the form");
    };
    TFormReadOptions options;
    options.PictureReader = &embedded;
    ReadForm(Root, text, source, options);
    return;
  }
  ReadForm(Root, text, source);
}

}  // namespace lyth
