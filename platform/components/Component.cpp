/*
 * Keeps a tree of components in which each owner's list holds its children through unique_ptr,
 * while a child points back with a plain owner_. Construction, removal, insertion and destruction
 * change both sides together. Names are checked against the owner's direct children when they are
 * set.
 */
#include "platform/components/Component.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Errors.h"
#include "platform/base/SameText.h"

namespace lyth {

bool IsValidIdent(const std::string& Name) {
  if (Name.empty()) return false;
  // The is... functions need a non-negative value, so a plain char is cast first. "_a1" passes,
  // "1a" fails.
  auto first = static_cast<unsigned char>(Name[0]);
  if (!(std::isalpha(first) || first == '_')) return false;
  return std::all_of(Name.begin() + 1, Name.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u == '_';
  });
}

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  // The owner's list owns the object from here on, so a component given an owner must come from
  // new.
  if (AOwner) AOwner->components_.emplace_back(this);
}

TComponent::~TComponent() {
  state_.Include(csDestroying);
  // Last created first; each child leaves the list as it goes.
  while (!components_.empty()) {
    TComponent* child = components_.back().release();
    components_.pop_back();
    // With owner_ cleared, the child's destructor skips its search of this list.
    child->owner_ = nullptr;
    delete child;
  }
  if (owner_) {
    auto& list = owner_->components_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it != list.end()) {
      // Deleted directly: the entry lets go first, or erasing it would delete the object again.
      it->release();
      list.erase(it);
    }
  }
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  if (AName.empty()) return nullptr;
  for (auto& c : components_)
    if (SameText(c->name_, AName)) return c.get();
  return nullptr;
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == name_) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EPlatformError("\"" + NewName + "\" is not a valid component name");
  if (!NewName.empty() && owner_) {
    TComponent* other = owner_->FindComponent(NewName);
    // Finding itself is allowed, so "ok" can become "OK". A throw leaves the old name.
    if (other && other != this)
      throw EPlatformError("a component named " + NewName + " already exists");
  }
  name_ = NewName;
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    state_.Include(csDesigning);
  else
    state_.Exclude(csDesigning);
  // Reaches the whole subtree, unlike SetLoading.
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
  // Ownership passes to the caller; dropping the result deletes the component.
  std::unique_ptr<TComponent> result = std::move(*it);
  components_.erase(it);
  result->owner_ = nullptr;
  return result;
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> AComponent) {
  if (!AComponent) return;
  if (AComponent->owner_) AComponent = AComponent->owner_->RemoveComponent(AComponent.get());
  AComponent->owner_ = this;
  components_.push_back(std::move(AComponent));
}

}  // namespace lyth
