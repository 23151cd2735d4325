// Raises with an empty text, and the record of binding records being
// compared.
#include "tree/operations_support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/messages.h"

// The list scheme library's file and the line of its head's raise.
static const char SCHEME_LIST_FILE[] = "scheme_list.kdr";
static constexpr int SCHEME_LIST_HEAD_LINE = 304;

void TREE_RAISE_WITH_EMPTY_TEXT(MOLVEN_LIB_EVENT event, const char *file, int line) {
  char *text = static_cast<char *>(malloc(1));
  if (text == nullptr) MEMORY_SHORTAGE();
  text[0] = '\0';
  MOLVEN_LIB_EVENT_RAISING(event, text, file, line, MOLVEN_LIB_KIND_RAISE);
}

void TREE_RAISE_EMPTY_LIST(MOLVEN_LIB_EVENT event) {
  TREE_RAISE_WITH_EMPTY_TEXT(event, SCHEME_LIST_FILE, SCHEME_LIST_HEAD_LINE);
}

namespace {

struct Pair {
  const void *a, *b;
};

// Grows to the deepest nesting of binding records met; never freed.
Pair *pairs = nullptr;
size_t pair_count = 0, pair_size = 0;

} // namespace

bool BEING_COMPARED(const void *a, const void *b) {
  for (size_t i = 0; i < pair_count; i++)
    if (pairs[i].a == a && pairs[i].b == b) return true;
  return false;
}

void COMPARING(const void *a, const void *b) {
  if (pair_count == pair_size) {
    size_t size = pair_size == 0 ? 64 : 2 * pair_size;
    Pair *grown = static_cast<Pair *>(realloc(pairs, size * sizeof(Pair)));
    if (grown == nullptr) REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE);
    pairs = grown;
    pair_size = size;
  }
  pairs[pair_count++] = {a, b};
}

void COMPARED() { pair_count--; }
