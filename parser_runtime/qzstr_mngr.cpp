// String table: interns byte strings and names each by a dense index.
//
// Texts are bump-allocated, each followed by a zero byte, in pages that are
// never moved (a page starts with a link to the page filled before it), so
// text pointers stay valid for the table's life.  Entries live in one array
// that grows in steps of 8209; a text is found through hash chains (linked
// by entry index) with move-to-front on a hit by qz_string_save.  There are
// 8209 chains at first, chosen by qz_hash; a table that comes to hold twice
// as many texts as chains, or whose qz_hash values collide (a chain walked
// further than long_chain), moves to twice as many chains chosen by a hash
// of every byte, and doubles them again whenever it holds twice as many
// texts, so that a program with many names keeps its chains short.
// Index 0 is no string, index 1 the empty string (alone in chain 0 at
// first); the first text saved gets index 2.
#include <bit>
#include <cstring>

#include "parser_runtime/qz_hash.h"
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_string_memo.h"

qz_string_table qz_global_string_table;

static const QZINT initial_entries = 1024;
static const QZINT entries_step = 8209;
static const QZINT initial_page_size = 4088; // a 4096-byte page less its link
static const QZINT page_link = sizeof(char *);

static char *page_text(char *page) { return page + page_link; }
static char *page_previous(char *page) {
  char *previous;
  std::memcpy(&previous, page, sizeof previous);
  return previous;
}
static char *new_page(qz_string_table *t) {
  char *page = static_cast<char *>(qz_malloc((std::size_t)(t->page_size + page_link)));
  std::memcpy(page, &t->page, sizeof t->page);
  return page;
}

// The last 0 to 7 bytes of a text, from byte i on, the first of them
// lowest, as a little-endian load would take them.  On a little-endian
// machine a text of 8 bytes or more gives them with one load of its last 8
// bytes, which stays within the text; otherwise they are gathered one by one.
static inline std::uint64_t last_bytes(const char *text, QZINT i, QZINT length) {
  const QZINT count = length - i;
  if (count == 0) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (length >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text + length - 8, 8);
      return word >> (8 * (8 - count));
    }
  }
  std::uint64_t rest = 0;
  for (QZINT j = length - 1; j >= i; j--) rest = rest << 8 | (unsigned char)text[j];
  return rest;
}

// Every byte of a text, eight at a time: the chains of a grown table come
// from it, since qz_hash mixes only seven bytes and the length (names that
// differ in their middle, as F_1234 and F_1534, share their qz_hash).
static inline std::uint64_t full_hash(const char *text, QZINT length) {
  const std::uint64_t k = 0x9E3779B97F4A7C15u;
  std::uint64_t h = (std::uint64_t)length * k;
  QZINT i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    h = (h ^ word) * k;
    h ^= h >> 29;
  }
  h = (h ^ last_bytes(text, i, length)) * k;
  return h ^ (h >> 32);
}

// Empties the memo of qz_string_save_padded, if the table has one.
static void forget_recent(qz_string_table *t) {
  if (t->recent != nullptr) std::memset(t->recent, 0, sizeof(qz_recent_text) << QZ_RECENT_TEXT_BITS);
}

// The chain of a text: its qz_hash modulo 8209 at first, then the top bits
// of its full hash times an odd constant (Fibonacci hashing).
static inline QZINT bucket_of(const qz_string_table *t, const char *text, QZINT length) {
  if (t->bucket_shift == 0) return (QZINT)(qz_hash_inline(text, length) % (std::uint64_t)QZ_STRING_BUCKETS);
  return (QZINT)((full_hash(text, length) * 0x9E3779B97F4A7C15u) >> t->bucket_shift);
}

// Doubles the chains (the first time from 8209 to 16384, or more when the
// table already holds more texts) and relinks every text, keeping the
// order of each chain's texts.
[[gnu::noinline]] static void grow_buckets(qz_string_table *t) {
  QZINT count = t->bucket_shift == 0 ? 16384 : 2 * t->bucket_count;
  while (count < t->top) count *= 2;
  int shift = 64;
  for (QZINT c = count; c > 1; c /= 2) shift -= 1;
  qz_free(t->buckets);
  t->buckets = static_cast<QZINT *>(qz_calloc((std::size_t)count, sizeof(QZINT)));
  t->bucket_count = count;
  t->bucket_shift = shift;
  // Entries relinked from the last to the first, each in front of its
  // chain: every chain then holds its texts in increasing index order.
  for (QZINT i = t->top - 1; i >= 1; i--) {
    const qz_string_entry &e = t->entries[i];
    const QZINT b = bucket_of(t, e.text, e.length);
    t->entries[i].next = t->buckets[b];
    t->buckets[b] = i;
  }
  forget_recent(t);
}

// A chain walked further than this in a table of 8209 chains means that
// the texts' qz_hash values collide: the table moves to the full hash.
static const QZINT long_chain = 16;

static bool same_text(const qz_string_entry &e, const char *text, QZINT length) {
  return e.length == length && (length == 0 || std::memcmp(e.text, text, (std::size_t)length) == 0);
}

// Whether a text of at most `short_text` bytes is e's, compared in place:
// most texts are that short, and a call to memcmp would cost more.  Two
// words that overlap cover a text of 8 to 16 bytes, two half words one of
// 4 to 7; only shorter texts are compared byte by byte.
static const QZINT short_text = 16;
template <typename Word> static Word word_at(const char *text, QZINT i) {
  Word w;
  std::memcpy(&w, text + i, sizeof w);
  return w;
}
template <typename Word> static bool same_ends(const char *a, const char *b, QZINT length) {
  const QZINT last = length - (QZINT)sizeof(Word);
  return word_at<Word>(a, 0) == word_at<Word>(b, 0) && word_at<Word>(a, last) == word_at<Word>(b, last);
}
static bool same_short_text(const qz_string_entry &e, const char *text, QZINT length) {
  if (e.length != length) return false;
  if (length >= 8) return same_ends<std::uint64_t>(e.text, text, length);
  if (length >= 4) return same_ends<std::uint32_t>(e.text, text, length);
  for (QZINT i = 0; i < length; i++)
    if (e.text[i] != text[i]) return false;
  return true;
}

void qz_string_table_init(qz_string_table *t) {
  if (t->buckets == nullptr) {
    t->buckets = static_cast<QZINT *>(qz_calloc(QZ_STRING_BUCKETS, sizeof(QZINT)));
    t->bucket_count = QZ_STRING_BUCKETS;
    t->bucket_shift = 0;
    t->entries_allocated = initial_entries;
    t->entries = static_cast<qz_string_entry *>(
        qz_calloc((std::size_t)initial_entries, sizeof(qz_string_entry)));
    t->page_size = initial_page_size;
    t->page = nullptr;
    t->page = new_page(t);
  } else {
    char *older = page_previous(t->page);
    while (older != nullptr) {
      char *next = page_previous(older);
      qz_free(older);
      older = next;
    }
    if (t->bucket_shift != 0) {
      qz_free(t->buckets);
      t->buckets = static_cast<QZINT *>(qz_calloc(QZ_STRING_BUCKETS, sizeof(QZINT)));
      t->bucket_count = QZ_STRING_BUCKETS;
      t->bucket_shift = 0;
    } else if (t->top != 0) {
      std::memset(t->buckets, 0, QZ_STRING_BUCKETS * sizeof(QZINT));
    }
    forget_recent(t);
  }
  char *none = nullptr;
  std::memcpy(t->page, &none, sizeof none);
  char *empty = page_text(t->page);
  empty[0] = 0;
  t->entries[0] = {empty, 0, 0};
  t->entries[1] = {empty, 0, 0};
  t->buckets[0] = 1;
  t->top = 2;
  t->page_used = 1;
}

static void release(qz_string_table *t) {
  char *page = t->page;
  while (page != nullptr) {
    char *previous = page_previous(page);
    qz_free(page);
    page = previous;
  }
  if (t->entries) qz_free(t->entries);
  if (t->buckets) qz_free(t->buckets);
  if (t->recent) qz_free(t->recent);
  *t = qz_string_table{};
}

void qzstr_mngr(QZINT what, qz_string_table *table) {
  switch (what) {
  case QZ_STR_INIT_GLOBAL:
  case -17: qz_string_table_init(&qz_global_string_table); break;
  case QZ_STR_INIT: qz_string_table_init(table); break;
  case QZ_STR_RELEASE: release(table); break;
  case QZ_STR_RELEASE_GLOBAL: release(&qz_global_string_table); break;
  default: break;
  }
}

QZINT qz_string_add(qz_string_table *t, const char *text, QZINT length) {
  if (t->page_used + length + 1 >= t->page_size) {
    if (t->page_size < length + 1) {
      QZINT size = t->page_size + page_link;
      while (size < length + 1 + page_link) size *= 2;
      t->page_size = size - page_link;
    }
    t->page = new_page(t);
    t->page_used = 0;
  }
  if (t->top > QZ_STRING_INDEX_MAX) qz_memory_exhausted();
  QZINT index = t->top++;
  if (index >= t->entries_allocated) {
    QZINT grown = t->entries_allocated + entries_step;
    t->entries = static_cast<qz_string_entry *>(
        qz_realloc(t->entries, (std::size_t)grown * sizeof(qz_string_entry)));
    t->entries_allocated = grown;
  }
  char *copy = page_text(t->page) + t->page_used;
  if (length) std::memcpy(copy, text, (std::size_t)length);
  copy[length] = 0;
  t->page_used += length + 1;
  t->entries[index] = {copy, length, 0};
  return index;
}

// qz_string_save in every case: the text found in its chain (moved to the
// front) or added at the chain's end.
// Sets *walked to the number of texts compared.
[[gnu::noinline]] static QZINT save_in_chain(qz_string_table *t, QZINT b, const char *text, QZINT length,
                                             QZINT *walked) {
  QZINT i = t->buckets[b];
  *walked = 0;
  if (i == 0) {
    QZINT index = qz_string_add(t, text, length);
    t->buckets[b] = index;
    return index;
  }
  *walked = 1;
  if (same_text(t->entries[i], text, length)) return i;
  for (QZINT before = i, j = t->entries[i].next; j != 0; before = j, j = t->entries[j].next) {
    *walked += 1;
    if (same_text(t->entries[j], text, length)) {
      t->entries[before].next = t->entries[j].next;
      t->entries[j].next = t->buckets[b];
      t->buckets[b] = j;
      return j;
    }
    if (t->entries[j].next == 0) {
      t->entries[j].next = t->top;
      return qz_string_add(t, text, length);
    }
  }
  t->entries[i].next = t->top; // the chain held its head alone
  return qz_string_add(t, text, length);
}

// The common case, a short text at the head of its chain, is found here
// without a call; every other goes to save_in_chain.
QZINT qz_string_save(qz_string_table *t, const char *text, QZINT length) {
  const QZINT b = bucket_of(t, text, length);
  const QZINT i = t->buckets[b];
  if (i != 0 && length <= short_text && same_short_text(t->entries[i], text, length)) return i;
  QZINT walked;
  const QZINT index = save_in_chain(t, b, text, length, &walked);
  if (t->top > 2 * t->bucket_count || (walked > long_chain && t->bucket_shift == 0)) grow_buckets(t);
  return index;
}

QZINT qz_string_save_remembered(qz_string_table *t, const char *text, QZINT length) {
  const QZINT index = qz_string_save(t, text, length);
  if (qz_memo_length(length)) {
    if (t->recent == nullptr)
      t->recent = static_cast<qz_recent_text *>(qz_calloc((std::size_t)1 << QZ_RECENT_TEXT_BITS, sizeof(qz_recent_text)));
    const qz_short_text key = qz_short_text_of(text, length);
    qz_recent_text &slot = qz_recent_slot(t, key, length);
    slot = {key.head, key.tail, (std::uint32_t)length, (std::uint32_t)index};
  }
  return index;
}

QZINT qz_string_lookup(const qz_string_table *t, const char *text, QZINT length) {
  for (QZINT i = t->buckets[bucket_of(t, text, length)]; i != 0; i = t->entries[i].next)
    if (same_text(t->entries[i], text, length)) return i;
  return 0;
}

static const char *const c_words[] = {
    "asm", "auto", "bool", "break", "case", "char", "const", "continue", "default", "do",
    "double", "else", "enum", "extern", "false", "float", "for", "fortran", "goto", "if",
    "inline", "int", "long", "main", "register", "restrict", "return", "short", "signed",
    "sizeof", "static", "struct", "switch", "true", "typedef", "union", "unsigned", "void",
    "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic",
    "_Imaginary", "_Noreturn", "_Pragma", "_Static_assert", "_Thread_local", nullptr};

static const char *const lotos_words[] = {
    "accept", "actualizedby", "any", "behavior", "behaviour", "choice", "endlib", "endproc",
    "endspec", "endtype", "eqns", "exit", "for", "forall", "formaleqns", "formalopns",
    "formalsorts", "hide", "i", "in", "is", "let", "library", "noexit", "of", "ofsort",
    "opnnames", "opns", "par", "process", "renamedby", "sortnames", "sorts", "specification",
    "stop", "type", "using", "where", "_", "=", "=>", "->", ">>", nullptr};

QZINT qz_save_reserved_words(qz_string_table *t, const char *language) {
  const char *const *words = nullptr;
  if (std::strcmp(language, "C") == 0) words = c_words;
  else if (std::strcmp(language, "LOTOS") == 0) words = lotos_words;
  QZINT last = 0;
  for (; words && *words; ++words) last = qz_string_save(t, *words, (QZINT)std::strlen(*words));
  return last;
}

void qz_string_table_dump(FILE *stream, const qz_string_table *t) {
  std::fprintf(stream, "contents of string table at 0x%08lx (%ld elements)\n", (unsigned long)t,
               (long)t->top);
  for (QZINT i = 0; i < t->top; i++)
    std::fprintf(stream, "\tentry %ld -> \"%s\" (length = %lu)\n", (long)i, t->entries[i].text,
                 (unsigned long)t->entries[i].length);
}
