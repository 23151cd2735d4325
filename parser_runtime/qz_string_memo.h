// A memo in front of a string table for the texts the scanner saves: most
// words of a program are a few names written again and again, and finding
// one in the table costs its hash (a switch on the length, or a loop), the
// chain's head, the entry and its text, one after the other.  The memo is a
// direct-mapped array of the last short texts saved, each slot holding the
// text itself (up to 16 bytes, as two words) with its length and index, so
// that a word met before is found with two loads of its own text and one
// slot; any other goes to qz_string_save, and its answer fills the slot.
//
// qz_string_save_padded answers exactly what qz_string_save answers: a slot
// holds a text and the index qz_string_save gave it, indexes never change
// while the table lives, and the memo is emptied when the table is
// re-initialised, released, or its chains are rebuilt (which could make a
// text that qz_string_add stored twice be found under its other index).
#ifndef MOLVEN_PARSER_RUNTIME_QZ_STRING_MEMO_H
#define MOLVEN_PARSER_RUNTIME_QZ_STRING_MEMO_H

#include <array>
#include <bit>
#include <cstring>

#include "parser_runtime/varnok.h"

// The text given to qz_string_save_padded must be readable for at least
// this many bytes from its start, whatever its length (the scanner's token
// text is a larger buffer): its first 16 bytes are loaded as two words and
// the bytes past its end masked out.
constexpr QZINT QZ_PADDED_TEXT = 16;

// Slots of the memo (a power of two): 24 KB, which a program's frequent
// names share with few collisions.
constexpr int QZ_RECENT_TEXT_BITS = 10;

struct qz_recent_text {
  std::uint64_t head;   // bytes 0 to 7 of the text, those past its end zero
  std::uint64_t tail;   // bytes 8 to 15, likewise
  std::uint32_t length; // 1 to 16; 0 in a slot never filled
  std::uint32_t index;  // what qz_string_save answered
};

// A text of 1 to 16 bytes as its two masked words.
struct qz_short_text {
  std::uint64_t head;
  std::uint64_t tail;
};

namespace qz_string_memo_detail {
// The mask keeping the first N bytes of a word as memcpy loads it (N from 0
// to 8), for either byte order.
constexpr std::uint64_t first_bytes(int n) {
  if (n == 0) return 0;
  if (n == 8) return ~std::uint64_t{0};
  if constexpr (std::endian::native == std::endian::little) return (std::uint64_t{1} << (8 * n)) - 1;
  return ~std::uint64_t{0} << (8 * (8 - n));
}
// The masks of the head and tail words of a text of each length 0 to 16.
struct masks {
  std::uint64_t head, tail;
};
constexpr std::array<masks, QZ_PADDED_TEXT + 1> make_masks() {
  std::array<masks, QZ_PADDED_TEXT + 1> m{};
  for (int n = 0; n <= QZ_PADDED_TEXT; n++) m[n] = {first_bytes(n < 8 ? n : 8), first_bytes(n > 8 ? n - 8 : 0)};
  return m;
}
inline constexpr std::array<masks, QZ_PADDED_TEXT + 1> text_masks = make_masks();
} // namespace qz_string_memo_detail

// Whether a text of LENGTH bytes goes through the memo.
inline bool qz_memo_length(QZINT length) {
  return (std::uint64_t)(length - 1) < (std::uint64_t)QZ_PADDED_TEXT;
}

// TEXT (padded, LENGTH 1 to 16) as two words.
inline qz_short_text qz_short_text_of(const char *text, QZINT length) {
  const qz_string_memo_detail::masks &m = qz_string_memo_detail::text_masks[(std::size_t)length];
  std::uint64_t head, tail;
  std::memcpy(&head, text, 8);
  std::memcpy(&tail, text + 8, 8);
  return {head & m.head, tail & m.tail};
}

// The slot of a short text: a multiplicative hash of its words and length.
inline qz_recent_text &qz_recent_slot(qz_string_table *t, qz_short_text key, QZINT length) {
  const std::uint64_t h = (key.head ^ (key.tail * 0xC2B2AE3D27D4EB4Fu) ^ (std::uint64_t)length) * 0x9E3779B97F4A7C15u;
  return t->recent[h >> (64 - QZ_RECENT_TEXT_BITS)];
}

// qz_string_save for a padded text, filling the memo (allocated at its
// first use) when the text is short.
QZINT qz_string_save_remembered(qz_string_table *t, const char *text, QZINT length);

// qz_string_save (T, TEXT, LENGTH) for a TEXT readable for QZ_PADDED_TEXT
// bytes: a short text found in the memo costs no look-up in the table.
inline QZINT qz_string_save_padded(qz_string_table *t, const char *text, QZINT length) {
  if (qz_memo_length(length) && t->recent != nullptr) {
    const qz_short_text key = qz_short_text_of(text, length);
    const qz_recent_text &slot = qz_recent_slot(t, key, length);
    if (slot.head == key.head && slot.tail == key.tail && slot.length == (std::uint64_t)length) return slot.index;
  }
  return qz_string_save_remembered(t, text, length);
}

#endif
