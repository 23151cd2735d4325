// Appends to variable-length strings.  Every append first makes room for its
// bytes and the closing zero byte (doubling the buffer as often as needed),
// then writes them at `current`.
#include <cstring>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_varstr.h"

// Makes room for every append here and for a replacement that lengthens the text. The test is `<=`
// so that more than n bytes stay free and the closing zero falls before `end`: with 4 free and n =
// 4 the buffer still doubles. Growth may move the buffer, so pointers into it must be taken again
// afterwards.
static void make_room(varstr *v, QZINT n) {
  while (v->end - v->current <= n) varstr_grow(v);
}

static void put(varstr *v, const char *bytes, QZINT n) {
  make_room(v, n);
  if (n) std::memcpy(v->current, bytes, (std::size_t)n);
  v->current += n;
  *v->current = 0;
}

static void put_char(varstr *v, char c) { put(v, &c, 1); }

static void put_printable(varstr *v, const char *text, QZINT n) {
  for (QZINT i = 0; i < n; i++) {
    // The cast keeps bytes above 127 from turning negative where char is signed.
    const char *form = qzc_to_str((unsigned char)text[i]);
    put(v, form, (QZINT)std::strlen(form));
  }
}

// Always advances by n, but copies only up to the first zero byte and fills the rest with zeros:
// "ab\0cd" with n = 5 appends 'a', 'b' and three zeros.
varstr *varstr_append_bytes(varstr *v, const char *text, QZINT n) {
  make_room(v, n);
  QZINT copied = 0;
  while (copied < n && text[copied] != 0) copied++;
  if (copied) std::memcpy(v->current, text, (std::size_t)copied);
  std::memset(v->current + copied, 0, (std::size_t)(n - copied));
  v->current += n;
  *v->current = 0;
  return v;
}

varstr *varstr_append(varstr *v, const char *text) {
  put(v, text, (QZINT)std::strlen(text));
  return v;
}

varstr *varstr_append_reversed(varstr *v, const char *text, QZINT n) {
  make_room(v, n);
  for (QZINT i = 0; i < n; i++) v->current[i] = text[n - 1 - i];
  v->current += n;
  *v->current = 0;
  return v;
}

varstr *varstr_append_quoted(varstr *v, const char *text) {
  put_char(v, '"');
  put_printable(v, text, (QZINT)std::strlen(text));
  put_char(v, '"');
  return v;
}

varstr *varstr_append_requoted(varstr *v, const char *text, QZINT n) {
  // At least 3, so that a lone quote, which is both first and last, never gives a length of -1.
  if (n >= 3 && text[0] == '"' && text[n - 1] == '"') {
    put_char(v, '"');
    put_printable(v, text + 1, n - 2);
    put_char(v, '"');
  } else {
    put(v, text, n);
  }
  return v;
}

varstr *varstr_append_requoted_text(varstr *v, const char *text) {
  return varstr_append_requoted(v, text, (QZINT)std::strlen(text));
}

static void put_escaped(varstr *v, const char *text, QZINT n, const char *set) {
  for (QZINT i = 0; i < n; i++) {
    // strchr also finds the zero that ends `set`, so a zero byte must be excluded first.
    if (text[i] != 0 && std::strchr(set, text[i]) != nullptr) put_char(v, '\\');
    put_char(v, text[i]);
  }
}

varstr *varstr_append_escaped(varstr *v, const char *text, QZINT n, const char *set) {
  put_escaped(v, text, n, set);
  return v;
}

// Text before the first '}' that follows the first '{' goes in unescaped; escaping starts at that
// '}', or at the beginning when there is no such pair.
varstr *varstr_append_escaped_after_brace(varstr *v, const char *text, QZINT n, const char *set) {
  QZINT i = 0;
  const char *brace = static_cast<const char *>(std::memchr(text, '{', (std::size_t)n));
  if (brace != nullptr) {
    const char *close = static_cast<const char *>(
        std::memchr(brace, '}', (std::size_t)(n - (brace - text))));
    if (close != nullptr) i = close - text;
  }
  put(v, text, i);
  put_escaped(v, text + i, n - i, set);
  return v;
}

varstr *varstr_replace(varstr *v, QZINT offset, QZINT old_length, const char *text, QZINT new_length) {
  QZINT delta = new_length - old_length;
  if (delta > 0) make_room(v, delta);
  // Taken after make_room, which may have moved the buffer.
  char *at = v->first + offset;
  QZINT tail = v->current - (at + old_length);
  // The ranges can overlap, hence memmove: replacing 2 bytes at offset 1 of "abcdef" by 3 shifts
  // "def" from 3 to 4.
  std::memmove(at + new_length, at + old_length, (std::size_t)tail);
  if (new_length) std::memcpy(at, text, (std::size_t)new_length);
  v->current += delta;
  *v->current = 0;
  return v;
}
