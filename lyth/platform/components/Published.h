/// @file
/// Published properties and the class registry: what a form resource may set, and the classes it
/// may create, by name.
///
/// Each class is registered once with its base class and its published properties in order:
///
/// @code
///   RegisterClass<TLythShadow, TPersistent>("TLythShadow")
///       .Property("Blur", &TLythShadow::Blur, &TLythShadow::SetBlur)
///       .Property("Color", &TLythShadow::Color, &TLythShadow::SetColor, ColorIdents());
/// @endcode
///
/// The kind of a property follows from the C++ types of its getter and setter (see Property).
/// A class inherits the properties of its registered base. Names of classes, properties, enum
/// values and methods match regardless of case.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/components/Component.h"

namespace lyth {

class TBitmap;

/// A place in a form text, 1-based.
struct TTextPos {
  int Line = 0;    ///< the line, from 1 (0: no place)
  int Column = 0;  ///< the column in bytes, from 1
};

/// An identifier of a form text (a member of a set) with its place.
struct TFormIdent {
  std::string Name;  ///< the identifier as written
  TTextPos Pos;      ///< where it stands
};

/// The value of one property line of a form text, as read.
struct TFormValue {
  /// What kind of value a line holds: a number, a string, an identifier, a set [a, b] or binary
  /// data {...}.
  enum TKind { vaInteger, vaString, vaIdent, vaSet, vaBinary };
  TKind Kind = vaInteger;         ///< which of the fields below holds the value
  std::int64_t Integer = 0;       ///< the number of an integer value
  bool Hex = false;               ///< the integer was written as $hex
  std::string Text;               ///< the characters of a string, or the identifier
  std::vector<TFormIdent> Items;  ///< the members of a set
  std::vector<Byte> Bytes;        ///< binary data written in the text
  /// Binary data read from a picture file (`{@file}`), shared by every reference to that file.
  std::shared_ptr<const std::vector<Byte>> File;
  TTextPos Pos;  ///< where the value begins
};

/// A value that does not suit its property. The form reader adds the source and the place (At, or
/// the value's own place when At is unset).
class EPropertyError : public EPlatformError {
 public:
  /// The error Message, at At when it is known.
  explicit EPropertyError(const std::string& Message, TTextPos At = {})
      : EPlatformError(Message), At(At) {}
  TTextPos At;  ///< the place of the error; unset (Line 0) when it is the value's own place
};

/// Values that are resolved after the whole form has been read: component references and events.
class TFormFixups {
 public:
  virtual ~TFormFixups() = default;
  /// Value is an identifier: "Owner" (the root), "nil", or the name of a component of the root.
  /// Assign receives the component, or nullptr for nil; it returns false when the component is
  /// not of the class Type.
  virtual void AddReference(const TFormValue& Value, std::type_index Type,
                            std::function<bool(TComponent*)> Assign) = 0;
  /// Value is an identifier naming a published method of the root's class, or "nil". Type is the
  /// event's type (TNotifyEvent, TMouseEvent ...); the method must have the matching parameters.
  /// Assign receives the bound handler as a std::any holding a value of Type, or an empty
  /// std::any for nil.
  virtual void AddEvent(const TFormValue& Value, std::type_index Type,
                        std::function<void(const std::any&)> Assign) = 0;
  /// Where the picture decoded from a picture file's data (Value.File) is kept for every later
  /// value of the same file while the form is read, empty until the first made it; nullptr for
  /// data the text holds itself, and where nothing is kept.
  virtual std::unique_ptr<TBitmap>* DecodedPicture(const TFormValue& Value);
};

/// Identifiers an integer property accepts besides numbers.
struct TIdentMapEntry {
  const char* Name;    ///< the identifier (static text)
  std::int64_t Value;  ///< the number it stands for
};
/// A table of identifiers an integer property accepts (ColorIdents(), CharsetIdents()).
struct TIdentMap {
  std::span<const TIdentMapEntry> Entries;  ///< the identifiers and their numbers (static data)
  /// The name of the values' type in the reference of the published properties ("TColor").
  const char* Name = "Integer";
};
/// Every cl* colour name (clBlack ... clWhite, clNone, clDefault and the system colours).
const TIdentMap& ColorIdents();
/// ANSI_CHARSET, DEFAULT_CHARSET, SYMBOL_CHARSET.
const TIdentMap& CharsetIdents();
/// Looks a name up in a map (regardless of case).
const TIdentMapEntry* FindIdent(const TIdentMap& Map, std::string_view Name);
/// The colour of a cl* name; false for an unknown name.
bool IdentToColor(std::string_view Name, TColor& Color);

/// The kinds of published properties, by how the form reader reads their values (see
/// TClassBuilder::Property).
enum class TPropKind { Integer, Boolean, String, Enum, Set, Object, Binary, Reference, Event };

/// One published property of a registered class.
struct TPropInfo {
  std::string Name;                     ///< the name form texts use
  TPropKind Kind = TPropKind::Integer;  ///< how its value is read
  /// Every kind but Object: converts the form value and stores it (through the writer, or into
  /// the field). References and events are handed to the fixups.
  std::function<void(TObject& Instance, const TFormValue& Value, TFormFixups& Fixups)> Write;
  /// Object properties: the sub-object (never replaced), and the class the getter declares.
  std::function<TPersistent*(TObject& Instance)> GetObject;
  /// The declared class of an Object property's sub-object.
  std::type_index ObjectType = typeid(void);
  /// The type of the value, for the reference of the published properties: "Integer", "Byte",
  /// "Boolean", "String", an identifier map's name ("TColor"), an enumeration's name, "set of "
  /// and the members' enumeration, a class name (objects and references) or, for an event, the
  /// C++ name of its std::function type.
  std::function<std::string()> TypeName;
  /// Every kind but Object, Binary and Event: the instance's value as a form text writes it
  /// (12, True, 'text', alClient, [akLeft, akTop], clRed, a component's name or nil).
  std::function<std::string(TObject& Instance)> Read;
  /// Integer properties: the identifiers they take besides numbers, or nullptr.
  const TIdentMap* Idents = nullptr;
};

/// A published method of a form class, the target of an event: void Method(TObject* Sender, ...).
struct TMethodInfo {
  std::string Name;  ///< the name events are bound by in form texts
  /// The event type the method fits: std::function<void(TObject*, the method's parameters...)>.
  std::type_index Type = typeid(TNotifyEvent);
  /// The method bound to Self, as a std::any holding a value of Type.
  std::function<std::any(TObject& Self)> Bind;
};

/// A component field of a form class, filled with the form's component of the same name.
struct TFieldInfo {
  std::string Name;                     ///< the component name, and the field's name
  std::type_index Type = typeid(void);  ///< the class the field holds
  /// Stores the component (or nullptr); false when it is not of class Type.
  std::function<bool(TObject& Self, TComponent* Value)> Set;
};

/// A registered enumeration: its name and its identifiers with their values (RegisterEnum).
class TEnumInfo {
 public:
  /// The enumeration Name with its identifiers and values.
  TEnumInfo(std::string Name, std::vector<std::pair<std::string, int>> Values)
      : name_(std::move(Name)), values_(std::move(Values)) {}
  /// The enumeration's name ("TAlign").
  const std::string& Name() const { return name_; }
  /// The identifiers and their values, in registration order.
  const std::vector<std::pair<std::string, int>>& Values() const { return values_; }
  /// The value of an identifier (regardless of case); false when there is none.
  bool Find(std::string_view Ident, int& Value) const;
  /// The identifier of a value, or an empty string.
  std::string NameOf(int Value) const;

 private:
  std::string name_;
  std::vector<std::pair<std::string, int>> values_;
};

class TClassInfo;
namespace detail {
/// Links a class just registered to its base and the classes registered before it to it.
void LinkClass(TClassInfo& Added);
}  // namespace detail

/// A registered class: its name, C++ type, base class, published properties, methods and
/// component fields, and its virtual constructor. Made by RegisterClass; lives as long as the
/// program.
class TClassInfo {
 public:
  /// Makes a new component of the class owned by its argument.
  using TFactory = TComponent* (*)(TComponent& AOwner);

  /// A class named Name for the C++ type Type derived from BaseType; Factory may be nullptr (a
  /// class that cannot be created by name). RegisterClass makes these.
  TClassInfo(std::string Name, std::type_index Type, std::type_index BaseType, TFactory Factory)
      : name_(std::move(Name)), type_(Type), baseType_(BaseType), factory_(Factory) {}

  /// The registered name ("TLythLabel").
  const std::string& Name() const { return name_; }
  /// The C++ type.
  std::type_index Type() const { return type_; }
  /// The registered base class; nullptr for the root of the hierarchy. Raises EPlatformError when
  /// the base was never registered.
  const TClassInfo* Parent() const;
  /// True when this class is Other or derives from it.
  bool InheritsFrom(const TClassInfo& Other) const;

  /// The class's own published properties in declaration order; Properties() lists the inherited
  /// ones first.
  const std::vector<TPropInfo>& OwnProperties() const { return props_; }
  /// The published properties, the inherited ones first (pointers into the registry).
  std::vector<const TPropInfo*> Properties() const;
  /// Own or inherited, regardless of case; nullptr when there is none.
  const TPropInfo* FindProperty(std::string_view Name) const;
  /// A published method of this class or a base (regardless of case); nullptr when there is none.
  const TMethodInfo* FindMethod(std::string_view Name) const;
  /// Own and inherited component fields.
  std::vector<const TFieldInfo*> Fields() const;
  /// Own and inherited published methods, the inherited ones first.
  std::vector<const TMethodInfo*> Methods() const;

  /// A component class with a public constructor taking the owner.
  bool CanCreate() const { return factory_ != nullptr; }
  /// The virtual constructor: a new component of this class owned by AOwner. Raises EPlatformError
  /// for a class that cannot be created by name.
  TComponent* CreateComponent(TComponent& AOwner) const;

  /// Adds a published property (TClassBuilder does this). Raises EPlatformError when the class has
  /// one of that name already.
  void AddProperty(TPropInfo Prop);
  /// Adds a published method (TClassBuilder::Method).
  void AddMethod(TMethodInfo Method);
  /// Adds a component field (TClassBuilder::ComponentField).
  void AddField(TFieldInfo Field);

 private:
  std::string name_;
  std::type_index type_;
  std::type_index baseType_;
  TFactory factory_;
  std::vector<TPropInfo> props_;
  /// Beside each property, its name's hash (TNameIndex::Hash): FindProperty compares names only
  /// where the hashes agree, without walking the properties themselves.
  std::vector<std::uint64_t> propHashes_;
  std::vector<TMethodInfo> methods_;
  std::vector<TFieldInfo> fields_;
  /// The registered base class, linked when both are registered (Parent looks it up otherwise).
  const TClassInfo* parent_ = nullptr;
  friend void detail::LinkClass(TClassInfo& Added);
};

/// Lookups. The platform's own classes (TPersistent, TComponent, TFont, TBitmap ...) are
/// registered on the first lookup.
/// The registered class of that name (regardless of case), or nullptr.
const TClassInfo* FindClass(std::string_view Name);
/// The registered class of that C++ type, or nullptr.
const TClassInfo* FindClassInfo(std::type_index Type);
/// The registered class of the C++ type T, or nullptr.
template <typename T>
const TClassInfo* ClassInfoOf() {
  return FindClassInfo(typeid(T));
}
/// The registered class of the object's dynamic type, or nullptr.
const TClassInfo* ClassInfoOf(const TObject& Object);
/// The registered class name of the object's dynamic type, or its C++ type name.
std::string ClassNameOf(const TObject& Object);
/// The registered class name of a C++ type, or the type's own name.
std::string ClassNameOf(std::type_index Type);
/// The registered enumeration of a C++ enumeration type, or nullptr.
const TEnumInfo* FindEnum(std::type_index Type);
/// Every registered class, in the order of registration.
std::vector<const TClassInfo*> RegisteredClasses();
/// Every registered enumeration, in the order of registration.
std::vector<const TEnumInfo*> RegisteredEnums();

namespace detail {

TClassInfo& AddClass(std::string Name, std::type_index Type, std::type_index BaseType,
                     TClassInfo::TFactory Factory);
void AddEnum(std::type_index Type, std::string Name,
             std::vector<std::pair<std::string, int>> Values);

/// Conversions of form values; each raises EPropertyError for a value that does not fit.
/// Hex integers may give the bit pattern of a signed type (Bits wide).
std::int64_t ReadInteger(const TFormValue& V, std::int64_t Min, std::int64_t Max, int Bits,
                         const TIdentMap* Idents);
bool ReadBoolean(const TFormValue& V);
std::string ReadString(const TFormValue& V);
int ReadEnum(const TFormValue& V, std::type_index Enum);
std::uint32_t ReadSet(const TFormValue& V, std::type_index Enum);
std::span<const Byte> ReadBinary(const TFormValue& V);

template <typename V>
struct TSetOf : std::false_type {};
template <typename E>
struct TSetOf<TSet<E>> : std::true_type {
  using Enum = E;
};

/// Event types: std::function<void(TObject* Sender, ...)>.
template <typename V>
struct TEventOf : std::false_type {};
template <typename... A>
struct TEventOf<std::function<void(TObject*, A...)>> : std::true_type {};

template <typename V>
using TPointee = std::remove_cv_t<std::remove_pointer_t<V>>;
template <typename V>
constexpr bool kIsComponentPtr = std::is_pointer_v<V>&& std::is_base_of_v<TComponent, TPointee<V>>;
template <typename V>
constexpr bool kIsObjectPtr = std::is_pointer_v<V>&& std::is_base_of_v<TPersistent, TPointee<V>> &&
                              !std::is_base_of_v<TComponent, TPointee<V>>;

/// An owned sub-object held in a field.
template <typename V>
struct TOwned : std::false_type {};
template <typename P, typename D>
struct TOwned<std::unique_ptr<P, D>> : std::bool_constant<std::is_base_of_v<TPersistent, P>> {
  using Pointee = P;
};

/// Readers: member functions R () [const] [noexcept], or a data member R C::*.
template <typename G>
struct TGetter;
template <typename C, typename R>
struct TGetter<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
  static constexpr bool kField = false;
};
template <typename C, typename R>
struct TGetter<R (C::*)() const noexcept> : TGetter<R (C::*)() const> {};
template <typename C, typename R>
struct TGetter<R (C::*)()> : TGetter<R (C::*)() const> {};
template <typename C, typename R>
struct TGetter<R (C::*)() noexcept> : TGetter<R (C::*)() const> {};
template <typename C, typename R>
requires(!std::is_function_v<R>) struct TGetter<R C::*> {
  using Class = C;
  using Value = std::remove_cv_t<R>;
  static constexpr bool kField = true;
};

/// Writers: void (V) [noexcept].
template <typename S>
struct TSetter;
template <typename C, typename V>
struct TSetter<void (C::*)(V)> {
  using Class = C;
  using Value = std::remove_cvref_t<V>;
};
template <typename C, typename V>
struct TSetter<void (C::*)(V) noexcept> : TSetter<void (C::*)(V)> {};

template <typename V>
constexpr TPropKind KindOf() {
  if constexpr (std::is_same_v<V, bool>)
    return TPropKind::Boolean;
  else if constexpr (std::is_integral_v<V>)
    return TPropKind::Integer;
  else if constexpr (std::is_same_v<V, std::string>)
    return TPropKind::String;
  else if constexpr (std::is_enum_v<V>)
    return TPropKind::Enum;
  else if constexpr (TSetOf<V>::value)
    return TPropKind::Set;
  else if constexpr (TEventOf<V>::value)
    return TPropKind::Event;
  else if constexpr (kIsComponentPtr<V>)
    return TPropKind::Reference;
  else
    static_assert(sizeof(V) == 0,
                  "unsupported published property type: use bool, an integer type, std::string, "
                  "an enumeration, TSet<Enum>, an event (std::function<void(TObject*, ...)>), a "
                  "TComponent pointer (reference) or "
                  "a TPersistent pointer (sub-object)");
}

/// A writer for a value property of type V stored by Store(T&, V).
template <typename T, typename V, typename Store>
auto MakeWriter(Store store, const TIdentMap* idents) {
  return [store, idents](TObject& object, const TFormValue& value, TFormFixups& fixups) {
    (void)idents;  // only integer properties take identifiers
    T& self = static_cast<T&>(object);
    if constexpr (std::is_same_v<V, bool>) {
      store(self, ReadBoolean(value));
    } else if constexpr (std::is_integral_v<V>) {
      static_assert(sizeof(V) <= 4 || std::is_signed_v<V>, "64-bit unsigned is not supported");
      using L = std::numeric_limits<V>;
      store(self, static_cast<V>(
                      ReadInteger(value, L::min(), L::max(), L::digits + L::is_signed, idents)));
    } else if constexpr (std::is_same_v<V, std::string>) {
      store(self, ReadString(value));
    } else if constexpr (std::is_enum_v<V>) {
      store(self, static_cast<V>(ReadEnum(value, typeid(V))));
    } else if constexpr (TSetOf<V>::value) {
      store(self, V::FromBits(ReadSet(value, typeid(typename TSetOf<V>::Enum))));
    } else if constexpr (TEventOf<V>::value) {
      fixups.AddEvent(value, typeid(V), [store, &self](const std::any& event) {
        store(self, event.has_value() ? std::any_cast<V>(event) : V());
      });
    } else if constexpr (kIsComponentPtr<V>) {
      using C = TPointee<V>;
      fixups.AddReference(value, typeid(C), [store, &self](TComponent* component) {
        C* target = component ? dynamic_cast<C*>(component) : nullptr;
        if (component && !target) return false;
        store(self, target);
        return true;
      });
    }
  };
}

// Values as form texts write them.
std::string FormatInteger(std::int64_t Value, const TIdentMap* Idents);
std::string FormatString(std::string_view Text);
std::string FormatEnum(int Value, std::type_index Enum);
std::string FormatSet(std::uint32_t Bits, std::type_index Enum);
std::string EnumName(std::type_index Enum);

template <typename V>
const char* IntegerTypeName() {
  if constexpr (std::is_signed_v<V>)
    return sizeof(V) == 1   ? "ShortInt"
           : sizeof(V) == 2 ? "SmallInt"
           : sizeof(V) == 4 ? "Integer"
                            : "Int64";
  else
    return sizeof(V) == 1 ? "Byte" : sizeof(V) == 2 ? "Word" : "Cardinal";
}

/// The type name of a value property of type V (see TPropInfo::TypeName).
template <typename V>
std::function<std::string()> MakeTypeName(const TIdentMap* idents) {
  return [idents]() -> std::string {
    (void)idents;
    if constexpr (std::is_same_v<V, bool>)
      return "Boolean";
    else if constexpr (std::is_integral_v<V>)
      return idents ? idents->Name : IntegerTypeName<V>();
    else if constexpr (std::is_same_v<V, std::string>)
      return "String";
    else if constexpr (std::is_enum_v<V>)
      return EnumName(typeid(V));
    else if constexpr (TSetOf<V>::value)
      return "set of " + EnumName(typeid(typename TSetOf<V>::Enum));
    else if constexpr (TEventOf<V>::value)
      return ClassNameOf(typeid(V));
    else
      return ClassNameOf(typeid(TPointee<V>));
  };
}

/// A reader for a value property of type V loaded by Load(T&) (see TPropInfo::Read); none for
/// events.
template <typename T, typename V, typename Load>
std::function<std::string(TObject&)> MakeReader(Load load, const TIdentMap* idents) {
  if constexpr (TEventOf<V>::value) {
    return nullptr;
  } else {
    return [load, idents](TObject& object) -> std::string {
      (void)idents;
      const V value = load(static_cast<T&>(object));
      if constexpr (std::is_same_v<V, bool>)
        return value ? "True" : "False";
      else if constexpr (std::is_integral_v<V>)
        return FormatInteger(static_cast<std::int64_t>(value), idents);
      else if constexpr (std::is_same_v<V, std::string>)
        return FormatString(value);
      else if constexpr (std::is_enum_v<V>)
        return FormatEnum(static_cast<int>(value), typeid(V));
      else if constexpr (TSetOf<V>::value)
        return FormatSet(value.Bits(), typeid(typename TSetOf<V>::Enum));
      else
        return value && !value->Name().empty() ? value->Name() : value ? "(unnamed)" : "nil";
    };
  }
}

template <typename T>
TComponent* Construct(TComponent& owner) {
  return new T(&owner);  // owned by `owner` from its base constructor on
}

}  // namespace detail

/// Adds properties, methods and fields to a registered class.
template <typename T>
class TClassBuilder {
 public:
  /// Adds to Info, which outlives the builder (RegisterClass makes builders).
  explicit TClassBuilder(TClassInfo& Info) : info_(&Info) {}

  /// A property read by Getter and written by Setter (member functions of T or of a base of T).
  /// By the writer's parameter type:
  /// - bool, int8/16/32, uint8/16 ... — Boolean, Integer (range-checked against the type);
  /// - std::string — String; an enumeration E — Enum (names from RegisterEnum<E>);
  /// - TSet<E> — Set; std::function<void(TObject*, ...)> (TNotifyEvent ...) — Event (bound to a
  ///   published method of the root's class with the same parameters);
  /// - C* with C a TComponent — Reference (resolved after the whole form is read);
  /// - P* with P a TPersistent, not a TComponent — Object (a sub-object reached through Getter;
  ///   the writer is never used by the form reader).
  template <typename G, typename S>
  TClassBuilder& Property(std::string Name, G Getter, S Setter) {
    return Add<G, S>(std::move(Name), Getter, Setter, nullptr);
  }
  /// An integer property that also accepts the identifiers of Idents (ColorIdents(), ...).
  template <typename G, typename S>
  TClassBuilder& Property(std::string Name, G Getter, S Setter, const TIdentMap& Idents) {
    static_assert(std::is_integral_v<typename detail::TSetter<S>::Value>,
                  "identifier maps are for integer properties");
    return Add<G, S>(std::move(Name), Getter, Setter, &Idents);
  }
  /// A sub-object read by a getter (P* Getter()) or held in a field (P* or std::unique_ptr<P>),
  /// or a property stored straight into a field of any of the types above (a plain field without
  /// writer).
  template <typename G>
  TClassBuilder& Property(std::string Name, G GetterOrField) {
    using Get = detail::TGetter<G>;
    static_assert(std::is_base_of_v<typename Get::Class, T>);
    using V = typename Get::Value;
    if constexpr (detail::kIsObjectPtr<V>) {
      AddObject<detail::TPointee<V>>(
          std::move(Name), [GetterOrField](T& self) { return std::invoke(GetterOrField, self); });
    } else if constexpr (detail::TOwned<V>::value) {
      static_assert(Get::kField);
      AddObject<typename detail::TOwned<V>::Pointee>(
          std::move(Name), [GetterOrField](T& self) { return (self.*GetterOrField).get(); });
    } else {
      static_assert(Get::kField, "a value property read by a getter needs a writer");
      auto store = [GetterOrField](T& self, V value) { self.*GetterOrField = std::move(value); };
      auto load = [GetterOrField](T& self) -> V { return self.*GetterOrField; };
      AddValue<V>(std::move(Name), store, load, nullptr);
    }
    return *this;
  }
  /// An integer field that also accepts the identifiers of Idents.
  template <typename G>
  TClassBuilder& Property(std::string Name, G Field, const TIdentMap& Idents) {
    using Get = detail::TGetter<G>;
    static_assert(Get::kField && std::is_integral_v<typename Get::Value>);
    using V = typename Get::Value;
    auto store = [Field](T& self, V value) { self.*Field = value; };
    auto load = [Field](T& self) -> V { return self.*Field; };
    AddValue<V>(std::move(Name), store, load, &Idents);
    return *this;
  }
  /// Binary data ({...} in the form text) handed to Load(T&, std::span<const Byte>), or to
  /// Load(T&, const TFormValue&, TFormFixups&) as it is.
  template <typename F>
  TClassBuilder& Binary(std::string Name, F Load) {
    TPropInfo prop;
    prop.Name = std::move(Name);
    prop.Kind = TPropKind::Binary;
    prop.TypeName = [] { return std::string("binary data"); };
    prop.Write = [Load](TObject& object, const TFormValue& value, TFormFixups& fixups) {
      if constexpr (std::is_invocable_v<F, T&, const TFormValue&, TFormFixups&>)
        Load(static_cast<T&>(object), value, fixups);
      else
        Load(static_cast<T&>(object), detail::ReadBinary(value));
    };
    info_->AddProperty(std::move(prop));
    return *this;
  }
  /// A published method that events of a form of this class can be bound to by name: events of
  /// the type std::function<void(TObject*, A...)>.
  template <typename C, typename... A>
  TClassBuilder& Method(std::string Name, void (C::*Handler)(TObject* Sender, A...)) {
    static_assert(std::is_base_of_v<C, T>);
    using TEvent = std::function<void(TObject*, A...)>;
    info_->AddMethod({std::move(Name), typeid(TEvent), [Handler](TObject& self) -> std::any {
                        T* target = &static_cast<T&>(self);
                        return TEvent([target, Handler](TObject* sender, A... args) {
                          (target->*Handler)(sender, std::forward<A>(args)...);
                        });
                      }});
    return *this;
  }
  /// A field of a form class that the reader fills with the component of the same name, right
  /// after that component is named. Every registered field must find its component.
  template <typename C, typename M>
  TClassBuilder& ComponentField(std::string Name, C* M::*Field) {
    static_assert(std::is_base_of_v<M, T> && std::is_base_of_v<TComponent, C>);
    info_->AddField({std::move(Name), typeid(C), [Field](TObject& self, TComponent* value) {
                       C* target = value ? dynamic_cast<C*>(value) : nullptr;
                       if (value && !target) return false;
                       static_cast<T&>(self).*Field = target;
                       return true;
                     }});
    return *this;
  }

  /// The class being built.
  TClassInfo& Info() const { return *info_; }

 private:
  template <typename G, typename S>
  TClassBuilder& Add(std::string name, G getter, S setter, const TIdentMap* idents) {
    using Get = detail::TGetter<G>;
    using Set = detail::TSetter<S>;
    static_assert(std::is_base_of_v<typename Get::Class, T> &&
                  std::is_base_of_v<typename Set::Class, T>);
    using V = typename Set::Value;
    if constexpr (detail::kIsObjectPtr<V>) {
      static_assert(detail::kIsObjectPtr<typename Get::Value>);
      AddObject<detail::TPointee<typename Get::Value>>(
          std::move(name), [getter](T& self) { return std::invoke(getter, self); });
    } else {
      static_assert(std::is_same_v<typename Get::Value, V>,
                    "the getter and the setter of a property must have the same type");
      auto store = [setter](T& self, V value) { std::invoke(setter, self, std::move(value)); };
      auto load = [getter](T& self) -> V { return std::invoke(getter, self); };
      AddValue<V>(std::move(name), store, load, idents);
    }
    return *this;
  }
  template <typename V, typename Store, typename Load>
  void AddValue(std::string name, Store store, Load load, const TIdentMap* idents) {
    TPropInfo prop;
    prop.Name = std::move(name);
    prop.Kind = detail::KindOf<V>();
    prop.Write = detail::MakeWriter<T, V>(store, idents);
    prop.TypeName = detail::MakeTypeName<V>(idents);
    prop.Read = detail::MakeReader<T, V>(load, idents);
    prop.Idents = idents;
    info_->AddProperty(std::move(prop));
  }
  template <typename P, typename Get>
  void AddObject(std::string name, Get get) {
    TPropInfo prop;
    prop.Name = std::move(name);
    prop.Kind = TPropKind::Object;
    prop.GetObject = [get](TObject& object) -> TPersistent* {
      return get(static_cast<T&>(object));
    };
    prop.ObjectType = typeid(P);
    prop.TypeName = [] { return ClassNameOf(typeid(P)); };
    info_->AddProperty(std::move(prop));
  }

  TClassInfo* info_;
};

/// Registers class T, derived from the registered class Base, under Name. A component class with a
/// public constructor T(TComponent* AOwner) can be created by name. Raises EPlatformError when the
/// name or the type is registered already.
template <typename T, typename Base>
TClassBuilder<T> RegisterClass(std::string Name) {
  static_assert(std::is_base_of_v<Base, T> && std::is_base_of_v<TObject, Base>);
  TClassInfo::TFactory factory = nullptr;
  if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> &&
                std::is_constructible_v<T, TComponent*>)
    factory = &detail::Construct<T>;
  return TClassBuilder<T>(detail::AddClass(std::move(Name), typeid(T), typeid(Base), factory));
}

/// Registers the identifiers of an enumeration, for Enum and Set properties:
/// @code
///   RegisterEnum<TAlign>("TAlign", {{"alNone", alNone}, {"alTop", alTop}, ...});
/// @endcode
template <typename E>
void RegisterEnum(std::string Name, std::initializer_list<std::pair<const char*, E>> Values) {
  static_assert(std::is_enum_v<E>);
  std::vector<std::pair<std::string, int>> values;
  for (auto& [name, value] : Values) values.emplace_back(name, static_cast<int>(value));
  detail::AddEnum(typeid(E), std::move(Name), std::move(values));
}

/// The registrations of the platform's own classes (called on the first lookup).
void RegisterComponentClasses();
void RegisterGraphicsClasses();  ///< TFont, TBrush, TPen, TBitmap, TIcon and their enumerations

}  // namespace lyth
