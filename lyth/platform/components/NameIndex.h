/// @file
/// The index of an owner's component names (TComponent::FindComponent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lyth {

class TComponent;

/// Components by name, ASCII letters regardless of case, at most one a name. Each entry keeps
/// the name's hash beside the component in one flat table (open addressing, linear probing), so
/// that looking up a name that is not there reads only the table, never a component; a name
/// is compared with the component's own Name() only where the hashes agree. An entry stands for
/// the name its component had when it was inserted: a component is erased under that name
/// before it takes another.
class TNameIndex {
 public:
  /// The component of that name, or nullptr.
  TComponent* Find(std::string_view Name) const;
  /// Adds AComponent under its Name(); false (and nothing changed) when a component of that
  /// name is there already.
  bool Insert(TComponent* AComponent);
  /// Takes out the entry of Name when it is AComponent's; false when it is not there or another's.
  bool Erase(const TComponent* AComponent, std::string_view Name);
  /// Takes out every entry.
  void Clear();
  /// How many names the index holds.
  std::size_t Size() const { return count_; }

  /// The hash of a name, the same for every spelling of it that differs only in the case of
  /// ASCII letters.
  static std::uint64_t Hash(std::string_view Name);

 private:
  struct TSlot {
    std::uint64_t Hash = 0;
    TComponent* Component = nullptr;  // nullptr: a free slot
  };
  // The slot holding Name's entry, or the free slot that ends its probe.
  std::size_t Probe(std::string_view Name, std::uint64_t Hash) const;
  void Grow();

  std::vector<TSlot> slots_;  // empty, or a power of two of them
  std::size_t count_ = 0;
};

}  // namespace lyth
