/*
 * Builds a markdown reference by asking the class registry for its contents and live objects for
 * their default values. WriteClassTable sets up the shared Application on a headless backend,
 * prints the sections in turn and tears the setup down again. For a class that can be created,
 * WriteClass makes one object, Walk flattens its properties and events into rows, and WriteTable
 * prints them. Bases, enumerations and identifier maps are printed from the registry alone,
 * without an object.
 */
#include "tools/lyth-preview/ClassTable.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tools/lyth-preview/FormClasses.h"

namespace lyth::preview {

namespace {

// Sub-objects hold sub-objects (a caption's font); no registered class nests deeper than this.
constexpr int kMaxObjectDepth = 8;

// A code span for a table cell.
std::string Code(const std::string& Text) {
  // A bare | would end the table cell even inside a code span, so a|b is written as `a\|b`.
  std::string s = "`";
  for (const char c : Text) s += c == '|' ? std::string("\\|") : std::string(1, c);
  return s + "`";
}

void ReplaceAll(std::string& Text, std::string_view From, std::string_view To) {
  // The search resumes after the inserted text, so a replacement that contains From is not
  // replaced again. From must not be empty.
  for (std::size_t i = 0; (i = Text.find(From, i)) != std::string::npos; i += To.size())
    Text.replace(i, From.size(), To);
}

// The parameters of an event's handler from the C++ name of its std::function type:
// "std::function<void (lyth::TObject*, int&)>" gives "TObject*, int&". The platform's type
// names stand for what the compiler spells out.
std::string Parameters(std::string Type) {
  // The prefix goes first because the next pattern is spelled without it:
  // lyth::TSet<lyth::TShiftStateItem> becomes TSet<TShiftStateItem>, then TShiftState.
  ReplaceAll(Type, "lyth::", "");
  ReplaceAll(Type, "TSet<TShiftStateItem>", "TShiftState");
  ReplaceAll(Type, "unsigned short", "Word");
  // The first opening and the last closing parenthesis are taken, so parentheses within a
  // parameter survive. For "void (int)" they are at 5 and 9, which leaves the 3 characters "int".
  // A type without such a pair is returned whole.
  const std::size_t open = Type.find('('), close = Type.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return Type;
  return Type.substr(open + 1, close - open - 1);
}

// Default is already formatted for its cell and stays empty where there is no value to show.
struct TRow {
  std::string Name, Type, Default;
};

struct TClassRows {
  std::vector<TRow> Properties;
  std::vector<TRow> Events;  // Type: the handler's parameters
};

// The rows of Cls's properties, read from Instance (nullptr: types only).
void Walk(TObject* Instance, const TClassInfo& Cls, const std::string& Prefix, int Depth,
          TClassRows& Rows) {
  for (const TPropInfo* p : Cls.Properties()) {
    const std::string name = Prefix + p->Name;
    // Events of sub-objects land in the same list as the outer object's, told apart by their
    // dotted prefix.
    if (p->Kind == TPropKind::Event) {
      Rows.Events.push_back({name, Parameters(p->TypeName()), ""});
      continue;
    }
    if (p->Kind != TPropKind::Object) {
      Rows.Properties.push_back(
          {name, p->TypeName(), Instance && p->Read ? Code(p->Read(*Instance)) : ""});
      continue;
    }
    // Without an object the walk goes on with the declared class, which still yields names and
    // types but no defaults. With one, its actual class wins over the declared one.
    TPersistent* sub = Instance ? p->GetObject(*Instance) : nullptr;
    const TClassInfo* subClass = sub ? ClassInfoOf(*sub) : nullptr;
    if (!subClass) subClass = FindClassInfo(p->ObjectType);
    Rows.Properties.push_back({name, subClass ? subClass->Name() : p->TypeName(), ""});
    // The depth starts at 0, so an object property met at depth 8 still gets its own row but is
    // not entered. The limit also ends the descent when a class has a property of its own type.
    if (subClass && Depth < kMaxObjectDepth) Walk(sub, *subClass, name + ".", Depth + 1, Rows);
  }
}

void WriteTable(std::ostream& Out, const char* Head, const std::vector<TRow>& Rows, bool Defaults) {
  // No rows means no heading either. Otherwise the leading line break sets the table off from the
  // text before it.
  if (Rows.empty()) return;
  Out << "\n| " << Head
      << (Defaults ? " | type | default |\n|---|---|---|\n" : " | parameters |\n|---|---|\n");
  for (const TRow& r : Rows) {
    Out << "| " << Code(r.Name) << " | " << Code(r.Type);
    // Not passed through Code here, since an empty default would then show as a pair of backticks.
    if (Defaults) Out << " | " << r.Default;
    Out << " |\n";
  }
}

bool ByName(const TClassInfo* A, const TClassInfo* B) {
  return A->Name() < B->Name();
}

void WriteClass(std::ostream& Out, const TClassInfo& Cls) {
  // A new object of the class, owned by no one, for its defaults.
  TComponent* made = Cls.CreateComponent(*Application);
  // Application is the owner at creation; taking the object back means it is freed on return,
  // before the next class is made.
  const std::unique_ptr<TComponent> object = Application->RemoveComponent(made);
  TClassRows rows;
  Walk(object.get(), Cls, "", 0, rows);

  Out << "\n### " << Cls.Name() << "\n\n";
  if (const TClassInfo* parent = Cls.Parent())
    Out << "Derives from " << Code(parent->Name()) << ".\n";
  WriteTable(Out, "property", rows.Properties, true);
  WriteTable(Out, "event", rows.Events, false);
  // Methods borrow the row type, with the parameters in Type, and are cut down by the same
  // function as event handlers.
  std::vector<TRow> methods;
  for (const TMethodInfo* m : Cls.Methods())
    methods.push_back({m->Name, Parameters(ClassNameOf(m->Type)), ""});
  WriteTable(Out, "published method", methods, false);
}

}  // namespace

void WriteClassTable(std::ostream& Out) {
  // The backend must be in place before Initialize, and the classes registered before the registry
  // is listed.
  SetBackend(std::make_unique<THeadlessBackend>());
  Application->Initialize();
  RegisterPreviewClasses();

  std::vector<const TClassInfo*> classes = RegisteredClasses();
  std::sort(classes.begin(), classes.end(), ByName);
  Out << "\n## Classes\n\n"
         "Every class a form can create by name, in alphabetical order. A sub-object's properties "
         "are listed by their dotted names after the sub-object. The defaults are those of a new "
         "object, before a form text is read: a form class's own text (the demo's `Main.lfm` for "
         "`TMainForm`) sets most of them again. An event's handler takes the parameters given, "
         "the sender first.\n";
  for (const TClassInfo* c : classes)
    if (c->CanCreate()) WriteClass(Out, *c);

  Out << "\n### Bases and sub-objects\n\n"
         "Classes a form does not create by name: the bases of the classes above, and the classes "
         "of their sub-objects, whose properties are listed above by their dotted names.\n\n";
  for (const TClassInfo* c : classes) {
    // The exact complement of the loop above, so a class appears in one of the two sections and
    // not in both.
    if (c->CanCreate()) continue;
    std::vector<std::string> own;
    for (const TPropInfo& p : c->OwnProperties()) own.push_back(Code(p.Name));
    Out << "- " << Code(c->Name());
    if (const TClassInfo* parent = c->Parent())
      Out << " (derives from " << Code(parent->Name()) << ")";
    if (!own.empty()) {
      Out << ":";
      for (std::size_t i = 0; i < own.size(); ++i) Out << (i ? ", " : " ") << own[i];
    }
    Out << "\n";
  }

  std::vector<const TEnumInfo*> enums = RegisteredEnums();
  std::sort(enums.begin(), enums.end(),
            [](const TEnumInfo* A, const TEnumInfo* B) { return A->Name() < B->Name(); });
  Out << "\n## Enumerations\n\n| type | values |\n|---|---|\n";
  for (const TEnumInfo* e : enums) {
    Out << "| " << Code(e->Name()) << " |";
    for (std::size_t i = 0; i < e->Values().size(); ++i)
      Out << (i ? ", " : " ") << Code(e->Values()[i].first);
    Out << " |\n";
  }

  // The identifier maps the integer properties use, each once.
  std::vector<const TIdentMap*> maps;
  // Maps are compared by address, so one shared by several properties is listed once.
  for (const TClassInfo* c : classes)
    for (const TPropInfo& p : c->OwnProperties())
      if (p.Idents && std::find(maps.begin(), maps.end(), p.Idents) == maps.end())
        maps.push_back(p.Idents);
  // Converting one side to std::string makes this a comparison of text, not of pointers.
  std::sort(maps.begin(), maps.end(),
            [](const TIdentMap* A, const TIdentMap* B) { return std::string(A->Name) < B->Name; });
  Out << "\n## Identifiers of integer properties\n\n| type | identifiers (besides numbers) |\n"
         "|---|---|\n";
  for (const TIdentMap* m : maps) {
    Out << "| " << Code(m->Name) << " |";
    for (std::size_t i = 0; i < m->Entries.size(); ++i)
      Out << (i ? ", " : " ") << Code(m->Entries[i].Name);
    Out << " |\n";
  }

  // Reset frees what the application still owns while the backend is there to serve it; only then
  // are the form reference and the backend cleared.
  Application->Reset();
  ForgetPreviewForms();
  SetBackend(nullptr);
}

}  // namespace lyth::preview
