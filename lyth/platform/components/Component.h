/// @file
/// Components: objects that own other components, carry a name and take part in form loading.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Persistent.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/components/NameIndex.h"

namespace lyth {

/// One state a component can be in: csLoading while a form reads it, csDestroying while it is
/// destroyed, csDesigning when it is shown in a designer (csReading and csWriting are kept for
/// streaming and never set by the platform).
enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning };
/// The states a component is in (ComponentState).
using TComponentState = TSet<TComponentStateItem>;
/// What Notification reports: a component inserted into a list or removed from it (see TComponent).
enum TOperation { opInsert, opRemove };

/// A component with an owner is owned by it: the owner's list holds it and frees it (last created
/// first) when the owner is destroyed. A component without owner belongs to whoever created it.
/// Deleting an owned component directly takes it out of its owner's list first.
///
/// Notification(AComponent, Operation) tells a component about another one:
/// - its owner hears opInsert when a component joins its list (from the component's constructor,
///   when only its TComponent part exists yet, or from InsertComponent) and opRemove when one
///   leaves it (RemoveComponent, or the component being deleted);
/// - A.FreeNotification(B) links A and B so that whichever is destroyed first tells the other
///   (opRemove, the destroyed one as AComponent; the latest link first) and the link goes with it:
///   a component that holds a plain pointer to another asks that one for free notification and
///   forgets the pointer when told. RemoveFreeNotification undoes the link. An owner linked to a
///   component it owns hears of that one's end twice, as owner and as linked.
/// A component named by a constructor's opInsert or a destructor's opRemove is only partly there
/// (its TComponent part): compare it, never call it. A component that is being destroyed itself
/// (csDestroying) is told nothing more, and links asked for once it is being destroyed are not
/// made, so no list keeps a pointer to a component that is gone. Notification should not raise; an
/// opRemove told by a destructor cannot (the program would end), an opInsert told by a constructor
/// that raises leaves the owner's list as it was.
class TComponent : public TPersistent {
 public:
  /// A component owned by AOwner (which then frees it), or by the caller when AOwner is nullptr.
  /// The owner hears opInsert.
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  /// The owner, or nullptr.
  TComponent* Owner() const { return owner_; }
  /// How many components this one owns.
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  /// The owned component at Index, in creation order; an Index outside 0..ComponentCount() - 1
  /// raises std::out_of_range.
  TComponent* Components(int Index) const { return components_.at(Index).get(); }
  /// The owned component of that name (regardless of case; the first in creation order when
  /// InsertComponent brought in a second of a name), or nullptr. Found through an index of the
  /// names, so that naming each of n components costs the same for any n.
  TComponent* FindComponent(const std::string& AName) const;

  /// The component's name, empty unless set.
  const std::string& Name() const { return name_; }
  /// Raises EPlatformError for a name that is not an identifier or is already used by another
  /// component of the same owner (names compare regardless of case). An empty name is allowed.
  virtual void SetName(const std::string& NewName);

  /// The states the component is in.
  TComponentState ComponentState() const { return state_; }
  /// Sets or clears csDesigning on this component and every component it owns.
  void SetDesigning(bool Value);
  /// Sets or clears csLoading (the form reader's flag while it reads the component).
  void SetLoading(bool Value);

  /// A number for the program's own use, 0 unless set.
  int Tag() const { return tag_; }
  /// Sets Tag.
  void SetTag(int Value) { tag_ = Value; }

  /// Runs once the form that holds the component has been read completely. Clears csLoading.
  virtual void Loaded();

  /// The form reader hands each component it creates the object it is nested in (before naming
  /// it); controls take it as their Parent. The base does nothing and has no parent.
  virtual void SetParentComponent(TComponent* Value);
  /// The object the component is shown in (a control's Parent); the base has none.
  virtual TComponent* GetParentComponent() const { return nullptr; }

  /// Moves ownership of an owned component to the caller (nullptr when not owned here).
  std::unique_ptr<TComponent> RemoveComponent(TComponent* AComponent);
  /// Takes ownership; a component still in another owner's list leaves it.
  void InsertComponent(std::unique_ptr<TComponent> AComponent);

  /// Links this component and AComponent both ways (once; nullptr or this itself does nothing).
  void FreeNotification(TComponent* AComponent);
  /// Takes the link out again, both ways.
  void RemoveFreeNotification(TComponent* AComponent);

 protected:
  /// The base does nothing.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  TComponent* owner_ = nullptr;
  std::vector<std::unique_ptr<TComponent>> components_;
  /// The components linked by FreeNotification (each lists this one too).
  std::vector<TComponent*> freeNotifies_;
  /// Notification on this component as owner, unless it is being destroyed.
  void NotifyOwned(TComponent* AComponent, TOperation Operation);
  /// The owned components by name, each name to the first owned component of that name.
  TNameIndex names_;
  /// Set once InsertComponent brought in a name already held: a name may then stand for more
  /// than one owned component, and the index is mended from the list when one leaves.
  bool sharedNames_ = false;
  void IndexName(TComponent* AComponent);
  void UnindexName(TComponent* AComponent, const std::string& Name);
  std::string name_;
  TComponentState state_;
  int tag_ = 0;
};

/// True when Name is a valid identifier: a letter or underscore, then letters, digits, underscores.
bool IsValidIdent(const std::string& Name);

}  // namespace lyth
