// Token manager: the tokens of the current parse, in pages of 1024 that the
// scanner fills at the end and the parser and recovery read at any index.
//
// The page table maps page numbers first_page .. page_limit - 1 to pages;
// it has two slots per page number so that recycling can park pointers past
// the used slots.  Pages wholly below `lowest_kept` are recycled for new
// page numbers before any new page is allocated; tokens are never moved
// when pages are added, only page pointers are.
#include <cstring>

#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_tables.h"

qz_token_state_t qz_token_state;

static qz_token_state_t &T = qz_token_state;

static qz_token *new_page(void) {
  return static_cast<qz_token *>(qz_calloc(QZ_TOKEN_PAGE, sizeof(qz_token)));
}

static void ensure_slots(QZINT slots) {
  if (slots <= T.page_slots) return;
  T.pages = static_cast<qz_token **>(qz_realloc(T.pages, (std::size_t)slots * sizeof(qz_token *)));
  for (QZINT k = T.page_slots; k < slots; k++) T.pages[k] = nullptr;
  T.page_slots = slots;
}

void qztoken_mngr(QZINT what, QZINT n) {
  switch (what) {
  case QZ_TOKEN_ALLOCATE:
    if (n < 1) n = 1;
    T.pages = nullptr;
    T.page_slots = 0;
    ensure_slots(2 * n);
    for (QZINT k = 0; k < n; k++) T.pages[k] = new_page();
    T.first_page = 0;
    T.page_limit = n;
    T.lowest_kept = 0;
    break;
  case QZ_TOKEN_RESET:
    // lowest_kept restarts too: a value left by the previous parse would
    // recycle the pages this parse is about to fill.
    T.last_scanned = T.current = T.executed = T.lowest_kept = 0;
    break;
  case QZ_TOKEN_RENUMBER:
    T.page_limit -= T.first_page;
    T.first_page = 0;
    break;
  case QZ_TOKEN_FREE:
    for (QZINT k = 0; k < T.page_slots; k++)
      if (T.pages[k]) qz_free(T.pages[k]);
    if (T.pages) qz_free(T.pages);
    T.pages = nullptr;
    T.page_slots = 0;
    T.first_page = T.page_limit = 0;
    break;
  default: break;
  }
}

bool qz_token_room(QZINT i) {
  // Never recycle the page about to be written, whatever lowest_kept says.
  QZINT keep_from = T.lowest_kept < i ? T.lowest_kept : i;
  QZINT d = keep_from / QZ_TOKEN_PAGE - T.first_page;
  QZINT used = T.page_limit - T.first_page;
  if (d > used) d = used;
  if (d > 0) {
    // The first d pages are no longer needed: they become the pages of the
    // d page numbers after the old limit.
    ensure_slots(used + d);
    std::memcpy(T.pages + used, T.pages, (std::size_t)d * sizeof(qz_token *));
    std::memmove(T.pages, T.pages + d, (std::size_t)used * sizeof(qz_token *));
    for (QZINT k = used; k < used + d; k++) T.pages[k] = nullptr;
    T.first_page += d;
    T.page_limit += d;
  }
  QZINT page = i / QZ_TOKEN_PAGE;
  if (page < T.page_limit) return true;
  QZINT old_limit = T.page_limit;
  T.page_limit = page + 1;
  ensure_slots(2 * (T.page_limit - T.first_page));
  for (QZINT p = old_limit; p < T.page_limit; p++) T.pages[p - T.first_page] = new_page();
  return true;
}

qz_token *qz_get_token_scanning(QZINT i) {
  if (i < 0 || i / QZ_TOKEN_PAGE < T.first_page) return nullptr;
  const qz_tables *tables = qz_parser_state.tables;
  while (T.last_scanned < i) {
    qz_token *last = qz_token_slot(T.last_scanned);
    if (last->terminal == tables->parser_tables.eof_code) {
      qz_token copy = *last;
      QZINT next = T.last_scanned + 1;
      if (next / QZ_TOKEN_PAGE >= T.page_limit) qz_token_room(next);
      *qz_token_slot(next) = copy;
      T.last_scanned = next;
    } else {
      tables->parser_tables.scan();
    }
  }
  return qz_token_slot(i);
}

QZINT qz_replace_tokens(const qz_token *tokens, QZINT n, QZINT p, QZINT m) {
  QZINT shift = n - m;
  if (shift > 0) {
    QZINT new_last = T.last_scanned + shift;
    if (new_last / QZ_TOKEN_PAGE >= T.page_limit) qz_token_room(new_last);
    for (QZINT j = T.last_scanned; j >= p + m; j--) *qz_token_slot(j + shift) = *qz_token_slot(j);
  } else if (shift < 0) {
    for (QZINT j = p + m; j <= T.last_scanned; j++) *qz_token_slot(j + shift) = *qz_token_slot(j);
  }
  T.last_scanned += shift;
  for (QZINT k = 0; k < n; k++) {
    if ((p + k) / QZ_TOKEN_PAGE >= T.page_limit) qz_token_room(p + k);
    *qz_token_slot(p + k) = tokens[k];
  }
  return p;
}
