// What the binding phases share (see the header).
#include "expansion_binding/bind_support.h"

#include <new>

namespace binding {

// The mask replaces a modulo, so the number of slots must be a power of two, and not zero.
size_t HASH_INDEX::position(uint64_t key) const {
  const uint64_t mixed = (key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(mixed >> 7) & (slots.size() - 1);
}

void HASH_INDEX::grow() {
  std::vector<SLOT> old;
  old.swap(slots);
  try {
    slots.assign(old.empty() ? 1024 : old.size() * 2, SLOT{0, 0});
  } catch (const std::bad_alloc &) {
    REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE);
  }
  // Each key is placed anew because the wider mask changes its position; the keys are distinct, so
  // the probe only seeks a free slot.
  for (const SLOT &s : old) {
    if (s.key == 0) continue;
    size_t p = position(s.key);
    while (slots[p].key != 0) p = (p + 1) & (slots.size() - 1);
    slots[p] = s;
  }
}

void HASH_INDEX::reserve(size_t count) {
  size_t size = 1024;
  while (size < 2 * count) size *= 2; // at most half full
  try {
    slots.assign(size, SLOT{0, 0});
  } catch (const std::bad_alloc &) {
    REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE);
  }
}

uint32_t &HASH_INDEX::at(uint64_t key, uint32_t value) {
  // With 1024 slots, the 513th key gives 1026 and doubles them first. Growth moves the slots, so
  // references returned earlier become invalid.
  if (2 * (used + 1) > slots.size()) grow(); // at most half full
  size_t p = position(key);
  while (slots[p].key != 0 && slots[p].key != key) p = (p + 1) & (slots.size() - 1);
  if (slots[p].key == 0) {
    slots[p] = {key, value};
    ++used;
  }
  return slots[p].value;
}

const uint32_t *HASH_INDEX::find(uint64_t key) const {
  // Without slots there is nothing to probe; otherwise a free slot ends the loop.
  if (slots.empty()) return nullptr;
  size_t p = position(key);
  while (slots[p].key != 0) {
    if (slots[p].key == key) return &slots[p].value;
    p = (p + 1) & (slots.size() - 1);
  }
  return nullptr;
}

void HASH_INDEX::clear() {
  // The swap releases the memory, which the vector's own clear would keep.
  std::vector<SLOT>().swap(slots);
  used = 0;
}

} // namespace binding
