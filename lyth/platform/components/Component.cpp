#include "lyth/platform/components/Component.h"

#include <algorithm>
#include <cctype>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/SameText.h"

namespace lyth {

bool IsValidIdent(const std::string& Name) {
  if (Name.empty()) return false;
  auto first = static_cast<unsigned char>(Name[0]);
  if (!(std::isalpha(first) || first == '_')) return false;
  return std::all_of(Name.begin() + 1, Name.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u == '_';
  });
}

void TComponent::IndexName(TComponent* AComponent) {
  if (AComponent->name_.empty()) return;
  if (!names_.Insert(AComponent)) sharedNames_ = true;
}

void TComponent::UnindexName(TComponent* AComponent, const std::string& Name) {
  if (Name.empty()) return;
  if (!names_.Erase(AComponent, Name) || !sharedNames_) return;
  // Another owned component may carry the same name: the first of them takes the entry.
  for (auto& c : components_)
    if (c.get() != AComponent && SameText(c->name_, Name)) {
      names_.Insert(c.get());
      return;
    }
}

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (!AOwner) return;
  AOwner->components_.emplace_back(this);
  try {
    AOwner->NotifyOwned(this, opInsert);
  } catch (...) {
    // This object is not made after all: its owner must not keep it.
    AOwner->components_.back().release();
    AOwner->components_.pop_back();
    throw;
  }
}

TComponent::~TComponent() {
  state_.Include(csDestroying);
  // Every linked component hears of this one's end before anything of its own goes (a child
  // linked to it is told while it is still whole), and forgets it.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    std::erase(other->freeNotifies_, this);
    if (!other->state_.Contains(csDestroying)) other->Notification(this, opRemove);
  }
  // Last created first; each child leaves the list as it goes.
  names_.Clear();
  sharedNames_ = false;
  while (!components_.empty()) {
    TComponent* child = components_.back().release();
    components_.pop_back();
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_) {
    auto& list = owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it != list.end()) {
      it->release();
      list.erase(it);
    }
    owner_->UnindexName(this, name_);
    owner_->NotifyOwned(this, opRemove);
  }
}

void TComponent::NotifyOwned(TComponent* AComponent, TOperation Operation) {
  if (!state_.Contains(csDestroying)) Notification(AComponent, Operation);
}

void TComponent::Notification(TComponent* /*AComponent*/, TOperation /*Operation*/) {}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // A component on its way out takes no new links: nobody would undo them.
  if (state_.Contains(csDestroying) || AComponent->state_.Contains(csDestroying)) return;
  // The lists mirror each other: in one means in both.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) != freeNotifies_.end())
    return;
  freeNotifies_.push_back(AComponent);
  AComponent->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  std::erase(freeNotifies_, AComponent);
  std::erase(AComponent->freeNotifies_, this);
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  return names_.Find(AName);
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == name_) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EPlatformError("\"" + NewName + "\" is not a valid component name");
  if (!NewName.empty() && owner_) {
    TComponent* other = owner_->FindComponent(NewName);
    if (other && other != this)
      throw EPlatformError("a component named " + NewName + " already exists");
  }
  // Without an owner, or only the case changed: the index stays as it is.
  if (!owner_ || SameText(NewName, name_)) {
    name_ = NewName;
    return;
  }
  const std::string old = name_;
  owner_->UnindexName(this, old);
  name_ = NewName;
  try {
    owner_->IndexName(this);
  } catch (...) {
    name_ = old;
    owner_->IndexName(this);
    throw;
  }
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    state_.Include(csDesigning);
  else
    state_.Exclude(csDesigning);
  for (auto& c : components_) c->SetDesigning(Value);
}

void TComponent::SetLoading(bool Value) {
  if (Value)
    state_.Include(csLoading);
  else
    state_.Exclude(csLoading);
}

void TComponent::Loaded() {
  state_.Exclude(csLoading);
}

void TComponent::SetParentComponent(TComponent*) {}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [AComponent](auto& p) { return p.get() == AComponent; });
  if (it == components_.end()) return nullptr;
  std::unique_ptr<TComponent> result = std::move(*it);
  components_.erase(it);
  UnindexName(result.get(), result->name_);
  result->owner_ = nullptr;
  NotifyOwned(result.get(), opRemove);
  return result;
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> AComponent) {
  if (!AComponent) return;
  // Still in another owner's list: that list lets go of it (the caller's pointer holds it now).
  if (TComponent* previous = AComponent->owner_)
    static_cast<void>(previous->RemoveComponent(AComponent.get()).release());
  AComponent->owner_ = this;
  TComponent* inserted = AComponent.get();
  components_.push_back(std::move(AComponent));
  IndexName(inserted);
  NotifyOwned(inserted, opInsert);
}

}  // namespace lyth
