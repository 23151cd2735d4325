// Sets of 64-bit integers with dense member indexes: an X_root whose
// elements are the entries of `display`, the key of an element being its
// integer.  The display grows with the root (through system_oflw) and is
// copied rather than resized or freed when the set was compiled in.
#include <cstring>

#include "parser_runtime/X_mngr.h"
#include "parser_runtime/qz_internal.h"

// The root is the header's first member.
static X_header *header_of(X_root *root) { return reinterpret_cast<X_header *>(root); }

// Compares instead of subtracting, because the difference of two 64-bit keys can overflow. Chains
// are therefore kept in increasing signed order.
static int display_cmp(X_root *root, QZINT i, QZINT key) {
  QZINT value = header_of(root)->display[i].value;
  return value < key ? -1 : value > key ? 1 : 0;
}
static QZINT display_scrmbl(X_root *root, QZINT i) { return header_of(root)->display[i].value; }
static void display_assign(X_root *root, QZINT i, QZINT key) { header_of(root)->display[i].value = key; }

// The root has changed `size`; the display follows with size + 1 entries.
static void display_oflw(X_root *root, QZINT old_size) {
  X_header *h = header_of(root);
  std::size_t entries = (std::size_t)root->size + 1;
  // Serves growth and locking alike: going from size 10 to 20 keeps 11 of 21 entries, going from
  // 20 down to 12 keeps all 13 that remain.
  std::size_t kept = (std::size_t)(old_size < root->size ? old_size : root->size) + 1;
  // A compiled-in array is not heap memory, so it is copied and left alone. The flag is still true
  // here because grow clears it only after this call.
  if (root->is_static) {
    X_elem *copy = static_cast<X_elem *>(qz_calloc(entries, sizeof(X_elem)));
    std::memcpy(copy, h->display, kept * sizeof(X_elem));
    h->display = copy;
    return;
  }
  h->display = static_cast<X_elem *>(qz_realloc(h->display, entries * sizeof(X_elem)));
  if (entries > kept) std::memset(h->display + kept, 0, (entries - kept) * sizeof(X_elem));
}

// The contents stay as they are. A compiled-in header is printed with null procedures, so this
// must run before the first X_find or X_set on it.
void X_reuse(X_header *header, const char *name, X_user_oflw user_oflw, FILE *stat_file) {
  X_root_reuse(&header->root, name, display_oflw, user_oflw, display_cmp, display_scrmbl, nullptr,
               display_assign, stat_file);
}

void X_create(X_header *header, const char *name, QZINT size, QZINT ratio, X_user_oflw user_oflw,
              FILE *stat_file) {
  X_root_create(&header->root, name, size, ratio, display_oflw, user_oflw, display_cmp,
                display_scrmbl, nullptr, display_assign, stat_file);
  // Must follow X_root_create, which settles the real size: ratio 2 with 5 buckets gives size 10
  // and so 11 entries, entry 0 belonging to no element.
  header->display = static_cast<X_elem *>(qz_calloc((std::size_t)header->root.size + 1, sizeof(X_elem)));
}

void X_make_empty(X_header *header) { X_root_make_empty(&header->root); }

void X_release(X_header *header) {
  bool compiled_in = header->root.is_static;
  X_root_release(&header->root);
  // A compiled-in display is merely forgotten. Clearing the pointer lets a second release pass
  // without freeing anything twice.
  if (!compiled_in && header->display) qz_free(header->display);
  header->display = nullptr;
}

void X_print_statistics(FILE *stream, const X_header *header) {
  X_root_print_statistics(stream, &header->root);
}

QZINT X_find(X_header *header, QZINT key) {
  QZINT i = X_root_find(&header->root, key);
  // X_root_find also returns erased elements, and 0 or a negative insertion point, so i > 0 has to
  // be tested before the link is read.
  return i > 0 && header->root.hash_lnk[i] >= 0 ? i : 0;
}

bool X_set(X_header *header, QZINT key, QZINT *index) {
  // Stricter than X_root_insert, which on a locked table still accepts a key that already has an
  // element.
  if (header->root.is_locked) qz_internal_error("X_set", header->root.name);
  return X_root_insert(&header->root, key, index);
}

QZINT X_gather_erased(X_header *header) { return X_root_gather_erased(&header->root); }

void X_lock(X_header *header) { X_root_lock(&header->root); }

bool X_write(const X_header *header, int descriptor) {
  return X_root_write(&header->root, descriptor) &&
         X_write_bytes(descriptor, header->display,
                       (std::size_t)(header->root.top + 1) * sizeof(X_elem));
}

bool X_read(X_header *header, int descriptor, X_user_oflw user_oflw, FILE *stat_file) {
  if (!X_root_read(&header->root, descriptor)) return false;
  // The descriptor supplies neither name nor procedures. The name already in the header is kept,
  // so the caller sets it before reading.
  X_reuse(header, header->root.name, user_oflw, stat_file);
  header->display = static_cast<X_elem *>(qz_calloc((std::size_t)header->root.size + 1, sizeof(X_elem)));
  if (X_read_bytes(descriptor, header->display, (std::size_t)(header->root.top + 1) * sizeof(X_elem)))
    return true;
  // The root has been loaded by now, so its arrays must go together with the display.
  X_release(header);
  return false;
}

void X_print_as_c(const X_header *header, FILE *stream, const char *name, bool is_static) {
  const X_root &root = header->root;
  std::fprintf(stream, "\n\nstatic struct X_elem %s_display [%ld] = {", name, (long)(root.size + 1));
  // Entries above top are left out of the initialiser, and C fills them with zeros.
  for (QZINT i = 0; i <= root.top; i++) {
    if (i % 8 == 0) std::fprintf(stream, "\n/* %ld */ ", (long)i);
    std::fprintf(stream, "{%ld}, ", (long)header->display[i].value);
  }
  std::fputs("\n};\n", stream);
  X_root_print_arrays_as_c(&root, stream, name);
  std::fprintf(stream, "\n\n%sX_header %s =\n", is_static ? "static " : "", name);
  // Leaves its brace open after the root's fields, so that the display pointer can complete the
  // header. The arrays come earlier because this initialiser names them.
  X_root_print_fields_as_c(&root, stream, name);
  std::fprintf(stream, "%s_display /* display */\n", name);
  std::fputs("}", stream);
  std::fprintf(stream, " /* End X_header %s */;\n", name);
}
