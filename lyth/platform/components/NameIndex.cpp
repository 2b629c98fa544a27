#include "lyth/platform/components/NameIndex.h"

#include "lyth/platform/base/SameText.h"
#include "lyth/platform/components/Component.h"

namespace lyth {

std::uint64_t TNameIndex::Hash(std::string_view Name) {
  // FNV-1a over the upper-cased bytes, then mixed so that the low bits (the slot) depend on all.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : Name) h = (h ^ static_cast<unsigned char>(FoldAscii(c))) * 0x100000001b3ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

std::size_t TNameIndex::Probe(std::string_view Name, std::uint64_t Hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = slots_[i];
    if (!slot.Component || (slot.Hash == Hash && SameText(slot.Component->Name(), Name))) return i;
  }
}

TComponent* TNameIndex::Find(std::string_view Name) const {
  if (slots_.empty()) return nullptr;
  return slots_[Probe(Name, Hash(Name))].Component;
}

bool TNameIndex::Insert(TComponent* AComponent) {
  const std::string& name = AComponent->Name();
  const std::uint64_t hash = Hash(name);
  // At most three quarters full, so that a probe ends soon.
  if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
  TSlot& slot = slots_[Probe(name, hash)];
  if (slot.Component) return false;
  slot = {hash, AComponent};
  ++count_;
  return true;
}

bool TNameIndex::Erase(const TComponent* AComponent, std::string_view Name) {
  if (slots_.empty()) return false;
  std::size_t hole = Probe(Name, Hash(Name));
  if (slots_[hole].Component != AComponent || !AComponent) return false;
  // Entries after the hole that would no longer be found move back into it.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = (hole + 1) & mask; slots_[i].Component; i = (i + 1) & mask) {
    const std::size_t home = slots_[i].Hash & mask;
    // Found from home only across the hole: home lies cyclically outside (hole, i].
    const bool acrossHole = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
    if (acrossHole) {
      slots_[hole] = slots_[i];
      hole = i;
    }
  }
  slots_[hole] = {};
  --count_;
  return true;
}

void TNameIndex::Clear() {
  slots_.clear();
  count_ = 0;
}

void TNameIndex::Grow() {
  std::vector<TSlot> old(slots_.empty() ? 16 : slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const TSlot& slot : old) {
    if (!slot.Component) continue;
    std::size_t i = slot.Hash & mask;
    while (slots_[i].Component) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace lyth
