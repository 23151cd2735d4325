// Generic hashed table (see X_mngr.h for the layout and the contract of the
// owner's procedures).  Buckets are computed in unsigned arithmetic; chains
// stay sorted under `cmp`, so a search stops at the first element that is
// not below the key.
#include <cerrno>
#include <initializer_list>
#include <cstring>
#include <unistd.h>

#include "parser_runtime/X_mngr.h"
#include "parser_runtime/qz_internal.h"

// In hash_lnk the sign bit marks an erased element. The head and links of the free list carry it
// too, so an element waiting there also reads as erased.
static const QZINT sign_bit = X_root_80;
static const QZINT index_mask = ~X_root_80;
// Sizes beyond this in a table read from a descriptor are taken as garbage.
static const QZINT largest_read_size = (QZINT)1 << 32;

static QZINT bucket_of(const X_root *root, QZINT key) {
  // The unsigned remainder keeps negative keys inside the array: with 7 buckets, key -1 counts as
  // 2^64 - 1 and lands in bucket 1, where a signed remainder would give -1.
  return (QZINT)((std::uint64_t)key % (std::uint64_t)root->hash_size);
}
static QZINT next_of(const X_root *root, QZINT i) { return root->hash_lnk[i] & index_mask; }
static bool erased(const X_root *root, QZINT i) { return root->hash_lnk[i] < 0; }

static QZINT *zeroed(QZINT count) {
  return static_cast<QZINT *>(qz_calloc((std::size_t)count, sizeof(QZINT)));
}

void X_root_reuse(X_root *root, const char *name, X_system_oflw system_oflw, X_user_oflw user_oflw,
                  X_cmp cmp, X_scrmbl scrmbl, X_suppress suppress, X_assign assign, FILE *stat_file) {
  root->name = name;
  root->system_oflw = system_oflw;
  root->user_oflw = user_oflw;
  root->cmp = cmp;
  root->scrmbl = scrmbl;
  root->suppress = suppress;
  root->assign = assign;
  root->stat_file = stat_file;
}

void X_root_create(X_root *root, const char *name, QZINT size, QZINT ratio, X_system_oflw system_oflw,
                   X_user_oflw user_oflw, X_cmp cmp, X_scrmbl scrmbl, X_suppress suppress,
                   X_assign assign, FILE *stat_file) {
  if (ratio < 1) ratio = 1;
  if (size < 0) size = 0;
  X_root_reuse(root, name, system_oflw, user_oflw, cmp, scrmbl, suppress, assign, stat_file);
  // The requested size is only a guide, since the bucket count comes from qz_next_prime and the
  // size is derived from it. With ratio 3 and 7 buckets there is room for 21 elements, and
  // hash_lnk gets 22 words because index 0 means the end of a chain.
  root->hash_size = qz_next_prime(size / ratio);
  root->size = ratio * root->hash_size;
  root->hash_display = zeroed(root->hash_size);
  root->hash_lnk = zeroed(root->size + 1);
  root->top = 0;
  root->free_buckets = X_root_80;
  root->has_free_buckets = false;
  root->is_locked = false;
  root->is_static = false;
  root->is_allocated = true;
}

void X_root_make_empty(X_root *root) {
  std::memset(root->hash_display, 0, (std::size_t)root->hash_size * sizeof(QZINT));
  // hash_lnk keeps its old words: link_after overwrites an element's link, mark included, when the
  // index is handed out again. The array sizes stay, and suppress is not called for the dropped
  // elements.
  root->top = 0;
  root->free_buckets = X_root_80;
  root->has_free_buckets = false;
  root->is_locked = false;
}

void X_root_print_statistics(FILE *stream, const X_root *root) {
  QZINT used = 0, shortest = 0, longest = 0, total = 0;
  for (QZINT b = 0; b < root->hash_size; b++) {
    QZINT length = 0;
    // Erased elements that have not been gathered still count towards the length of their chain.
    for (QZINT i = root->hash_display[b]; i != 0; i = next_of(root, i)) length++;
    if (length == 0) continue;
    if (used == 0 || length < shortest) shortest = length;
    if (length > longest) longest = length;
    total += length;
    used++;
  }
  if (used == 0) {
    std::fprintf(stream, "name = %s, hash_size = %ld, size = %ld is empty.\n", root->name,
                 (long)root->hash_size, (long)root->size);
    return;
  }
  // Figures are truncated, and the mean covers non-empty buckets only: chains of 1, 2 and 4
  // elements in 7 buckets print 42% and a mean of 2.
  std::fprintf(stream,
               "name = %s, hash_size = %ld (%ld%%), size = %ld (%ld%%), minl = %ld, maxl = %ld, "
               "meanl = %ld\n",
               root->name, (long)root->hash_size, (long)(100 * used / root->hash_size),
               (long)root->size, (long)(root->size ? 100 * root->top / root->size : 0), (long)shortest,
               (long)longest, (long)(total / used));
}

void X_root_release(X_root *root) {
  // Makes a repeated release do nothing.
  if (!root->is_allocated) return;
  // The statistics walk the chains, so they must be printed before the arrays are freed.
  if (root->stat_file) X_root_print_statistics(root->stat_file, root);
  if (!root->is_static) {
    qz_free(root->hash_display);
    qz_free(root->hash_lnk);
  }
  root->hash_display = root->hash_lnk = nullptr;
  root->is_allocated = false;
}

// Erased elements are compared and returned like others, which lets an insertion revive them.
// Suppose 7 buckets and a chain of element 1 with key 3 and element 2 with key 17: key 17 gives 2,
// and key 10 stops at element 2 and gives -1, meaning it belongs after element 1.
QZINT X_root_find(X_root *root, QZINT key) {
  QZINT after = 0;
  for (QZINT i = root->hash_display[bucket_of(root, key)]; i != 0; i = next_of(root, i)) {
    int order = root->cmp(root, i, key);
    if (order == 0) return i;
    if (order > 0) break;
    after = i;
  }
  return -after;
}

// Links element i into its key's chain after element `after` (0: first).
static void link_after(X_root *root, QZINT i, QZINT key, QZINT after) {
  QZINT *head = after ? &root->hash_lnk[after] : &root->hash_display[bucket_of(root, key)];
  // The word being changed also holds the erased mark of `after` itself, which must survive. A
  // bucket head carries no mark.
  QZINT erased_mark = after ? (*head & sign_bit) : 0;
  root->hash_lnk[i] = *head & index_mask;
  *head = i | erased_mark;
}

void X_root_erase(X_root *root, QZINT i) {
  // An element already erased, or already on the free list, is left alone: its link has the sign
  // bit in both cases.
  if (i < 1 || i > root->top || erased(root, i)) return;
  // Searches still compare keys with this element, so the owner must leave its key readable until
  // it is gathered.
  root->hash_lnk[i] |= sign_bit;
  root->has_free_buckets = true;
}

QZINT X_root_gather_erased(X_root *root) {
  if (!root->has_free_buckets) return root->free_buckets;
  for (QZINT b = 0; b < root->hash_size; b++) {
    // `link` points at the word that leads to the current element, so unlinking is one store
    // whether that word is a bucket head or another element's link.
    QZINT *link = &root->hash_display[b];
    while ((*link & index_mask) != 0) {
      QZINT i = *link & index_mask;
      if (!erased(root, i)) {
        link = &root->hash_lnk[i];
        continue;
      }
      *link = (*link & sign_bit) | next_of(root, i); // unlink, keeping the holder's own mark
      // The owner's clean-up happens here and not in X_root_erase, so an element revived before
      // gathering never goes through it.
      if (root->suppress) root->suppress(root, i);
      // Pushes i on the front of the free list; its chain link has been read by now. Gathering 2
      // and then 5 leaves 5 at the head, its link leading to 2, and 2 holding X_root_80.
      root->hash_lnk[i] = root->free_buckets;
      root->free_buckets = i | sign_bit;
    }
  }
  root->has_free_buckets = false;
  return root->free_buckets;
}

// Gives the arrays room for `size` + 1 elements and `hash_size` buckets,
// copying compiled-in arrays instead of resizing them.
static void grow_arrays(X_root *root, QZINT old_size) {
  QZINT *links = zeroed(root->size + 1);
  // The old links are copied for their erased marks and the free list; the chain order in them is
  // replaced by rebuild_chains.
  std::memcpy(links, root->hash_lnk, (std::size_t)(old_size + 1) * sizeof(QZINT));
  if (!root->is_static) {
    qz_free(root->hash_lnk);
    qz_free(root->hash_display);
  }
  root->hash_lnk = links;
  // The heads start empty because every key's bucket depends on the new hash_size.
  root->hash_display = zeroed(root->hash_size);
}

// Rebuilds the chains of every element not on the free list.
static void rebuild_chains(X_root *root) {
  bool *free_element = static_cast<bool *>(qz_calloc((std::size_t)root->top + 1, sizeof(bool)));
  // Links of free elements thread the free list, so relinking those elements into chains would
  // destroy it.
  for (QZINT i = root->free_buckets & index_mask; i != 0; i = next_of(root, i)) free_element[i] = true;
  for (QZINT i = 1; i <= root->top; i++) {
    if (free_element[i]) continue;
    // link_after stores a link without a mark, so the mark is saved first and put back afterwards.
    QZINT mark = root->hash_lnk[i] & sign_bit;
    QZINT key = root->scrmbl(root, i);
    // Only elements already relinked can be reached from the new heads, so the outdated links of
    // later elements are never followed.
    QZINT where = X_root_find(root, key);
    link_after(root, i, key, where < 0 ? -where : 0);
    root->hash_lnk[i] |= mark;
  }
  qz_free(free_element);
}

static void grow(X_root *root) {
  QZINT old_size = root->size;
  root->hash_size = qz_next_prime(root->hash_size);
  // A table locked while empty has size 0, and X_root_make_empty unlocks it again; doubling 0
  // would give no room.
  root->size = old_size > 0 ? 2 * old_size : 1;
  grow_arrays(root, old_size);
  // The owner's arrays must follow before the chains are rebuilt, since scrmbl and cmp read keys
  // from them. is_static is cleared only afterwards, so that the owner can still tell it has to
  // copy.
  if (root->system_oflw) root->system_oflw(root, old_size);
  root->is_static = false;
  if (root->stat_file)
    std::fprintf(root->stat_file, "%s: %s of size %ld overflowed: reallocation with size %ld.\n",
                 "X_root_mngr", root->name, (long)old_size, (long)root->size);
  rebuild_chains(root);
  // Told last, when the table can be searched again.
  if (root->user_oflw) root->user_oflw(root, old_size, root->size);
}

// Returns true when the key was absent or erased, false when it was already present; `index`
// receives its element in each of these cases.
bool X_root_insert(X_root *root, QZINT key, QZINT *index) {
  QZINT where = X_root_find(root, key);
  if (where > 0) {
    *index = where;
    if (!erased(root, where)) return false;
    root->hash_lnk[where] &= index_mask; // revived
    return true;
  }
  // The lock is tested only here, so finding or reviving an existing element still works on a
  // locked table.
  if (root->is_locked) qz_internal_error("X_root_insert", root->name);
  QZINT i = root->free_buckets & index_mask;
  if (i != 0) {
    // The link of a free element already has the form of a list head, sign bit included.
    root->free_buckets = root->hash_lnk[i];
  } else {
    if (root->top + 1 > root->size) {
      // Growth rebuilds the chains with another bucket count, so the insertion point found earlier
      // no longer holds and is searched again.
      grow(root);
      where = X_root_find(root, key);
    }
    i = ++root->top;
  }
  root->assign(root, i, key);
  // `where` is 0 or negative here: -4 links the new element after element 4, and 0 puts it first.
  link_after(root, i, key, -where);
  *index = i;
  return true;
}

void X_root_lock(X_root *root) {
  root->is_locked = true;
  if (root->is_static) return;
  QZINT old_size = root->size;
  // Gives back the unused room: with size 20 and top 12, hash_lnk shrinks to 13 words. The buckets
  // keep their number, so no chain has to be rebuilt.
  root->size = root->top;
  root->hash_lnk =
      static_cast<QZINT *>(qz_realloc(root->hash_lnk, (std::size_t)(root->top + 1) * sizeof(QZINT)));
  // The owner is called with a size that may be smaller than old_size, so its procedure must
  // handle shrinking as well as growth.
  if (root->system_oflw) root->system_oflw(root, old_size);
  if (root->user_oflw) root->user_oflw(root, old_size, root->size);
}

// All n bytes at p through transfer (read or write), resumed after an
// interruption; false on an error or an early end.
template <typename Byte, typename Transfer>
static bool transfer_all(Transfer transfer, int descriptor, Byte *p, std::size_t n) {
  while (n > 0) {
    ssize_t done = transfer(descriptor, p, n);
    if (done < 0 && errno == EINTR) continue;
    // A result of 0 is the end of the input when reading; continuing would loop for ever.
    if (done <= 0) return false;
    p += done;
    n -= (std::size_t)done;
  }
  return true;
}

bool X_write_bytes(int descriptor, const void *data, std::size_t n) {
  return transfer_all(::write, descriptor, static_cast<const char *>(data), n);
}

bool X_read_bytes(int descriptor, void *data, std::size_t n) {
  return transfer_all(::read, descriptor, static_cast<char *>(data), n);
}

bool X_root_write(const X_root *root, int descriptor) {
  // Layout: five words, one lock byte, all the buckets, then links 0..top, in the machine's own
  // byte order. With 7 buckets and top 3 that is 40 + 1 + 56 + 32 = 129 bytes.
  QZINT words[5] = {root->hash_size, root->top, root->size, root->free_buckets,
                    (QZINT)root->has_free_buckets};
  unsigned char locked = root->is_locked ? 1 : 0;
  return X_write_bytes(descriptor, words, sizeof words) && X_write_bytes(descriptor, &locked, 1) &&
         X_write_bytes(descriptor, root->hash_display, (std::size_t)root->hash_size * sizeof(QZINT)) &&
         X_write_bytes(descriptor, root->hash_lnk, (std::size_t)(root->top + 1) * sizeof(QZINT));
}

static bool within(QZINT value, QZINT top) { return value >= 0 && value <= top; }

// A table read from outside must not lead the searches out of the arrays or
// round a cycle: every index lies in 0..top and no element is reached twice
// over the chains and the free list.
static bool consistent(const X_root *root) {
  // Checked before any walk, because walk uses these links as indexes into `seen`.
  for (QZINT i = 0; i <= root->top; i++)
    if (!within(root->hash_lnk[i] & index_mask, root->top)) return false;
  if (!(root->free_buckets & sign_bit) || !within(root->free_buckets & index_mask, root->top))
    return false;
  bool *seen = static_cast<bool *>(qz_calloc((std::size_t)root->top + 1, sizeof(bool)));
  bool sound = true;
  auto walk = [&](QZINT i) {
    for (; sound && i != 0; i = next_of(root, i)) {
      // A second visit means a cycle or two lists that run together; clearing `sound` ends the
      // walk at once.
      if (seen[i]) sound = false;
      seen[i] = true;
    }
  };
  for (QZINT b = 0; sound && b < root->hash_size; b++) {
    // Heads are tested without masking, so one with the sign bit is refused; searches use the head
    // as it stands.
    if (!within(root->hash_display[b], root->top)) sound = false;
    else walk(root->hash_display[b]);
  }
  walk(root->free_buckets & index_mask);
  qz_free(seen);
  return sound;
}

bool X_root_read(X_root *root, int descriptor) {
  QZINT words[5];
  unsigned char locked;
  if (!X_read_bytes(descriptor, words, sizeof words) || !X_read_bytes(descriptor, &locked, 1))
    return false;
  QZINT hash_size = words[0], top = words[1], size = words[2];
  // Tested before anything is allocated or stored: bucket_of divides by hash_size, and the links
  // read up to top must fit in size + 1 words. A refusal here leaves the root untouched.
  if (hash_size < 1 || hash_size > largest_read_size || top < 0 || size < top ||
      size > largest_read_size || locked > 1)
    return false;
  root->hash_size = hash_size;
  root->top = top;
  root->size = size;
  root->free_buckets = words[3];
  root->has_free_buckets = words[4] != 0;
  root->is_locked = locked != 0;
  root->hash_display = zeroed(hash_size);
  root->hash_lnk = zeroed(size + 1);
  // The arrays come from the heap, so the table may be resized and freed. Name and procedures are
  // left for the caller to set with X_root_reuse.
  root->is_static = false;
  root->is_allocated = true;
  if (X_read_bytes(descriptor, root->hash_display, (std::size_t)hash_size * sizeof(QZINT)) &&
      X_read_bytes(descriptor, root->hash_lnk, (std::size_t)(top + 1) * sizeof(QZINT)) &&
      consistent(root))
    return true;
  qz_free(root->hash_display);
  qz_free(root->hash_lnk);
  root->hash_display = root->hash_lnk = nullptr;
  // With the pointers cleared and this flag false, a later X_root_release does nothing.
  root->is_allocated = false;
  return false;
}

// Values 0 .. count - 1 of an array, eight per line, each line opened by
// the index of its first value.
static void print_values(FILE *stream, const QZINT *values, QZINT count) {
  for (QZINT i = 0; i < count; i++) {
    if (i % 8 == 0) std::fprintf(stream, "\n/* %ld */ ", (long)i);
    std::fprintf(stream, "%ld, ", (long)values[i]);
  }
}

// Trailing zeros need not be printed, as C zero-fills the rest of an initialised array: 0, 3, 0, 0
// has a used length of 2.
static QZINT used_length(const QZINT *values, QZINT count) {
  while (count > 0 && values[count - 1] == 0) count--;
  return count;
}

void X_root_print_arrays_as_c(const X_root *root, FILE *stream, const char *name) {
  QZINT buckets = used_length(root->hash_display, root->hash_size);
  if (buckets == 0) {
    // Declared with every bucket, so that a search in the compiled-in table
    // stays inside the array.
    std::fprintf(stream, "\n\nstatic QZINT %s_hash_display [%ld] /* empty */;\n", name,
                 (long)root->hash_size);
  } else {
    std::fprintf(stream, "\n\nstatic QZINT %s_hash_display [%ld] = {", name, (long)root->hash_size);
    print_values(stream, root->hash_display, buckets);
    std::fputs("\n}", stream);
  }
  // Declared for size + 1 links although only those up to top are printed, so the compiled-in
  // table can take insertions up to its size before it is copied.
  std::fprintf(stream, ";\n\n\nstatic QZINT %s_hash_lnk [%ld]", name, (long)(root->size + 1));
  QZINT links = used_length(root->hash_lnk, root->top + 1);
  if (links == 0) {
    std::fputs(" /* empty */", stream);
  } else {
    std::fputs(" = {", stream);
    print_values(stream, root->hash_lnk, links);
    std::fputs("\n}", stream);
  }
  std::fputs(";\n", stream);
}

// The values are positional and must follow the field order of X_root. The opening brace stays
// open and the last line ends in a comma, so the caller can add the fields of an enclosing struct.
void X_root_print_fields_as_c(const X_root *root, FILE *stream, const char *name) {
  std::fprintf(stream, "{\"%s\", /* name */\n", root->name ? root->name : "");
  std::fprintf(stream, "%s_hash_display, /* hash_display */\n", name);
  std::fprintf(stream, "%s_hash_lnk, /* hash_lnk */\n", name);
  std::fprintf(stream, "%ld, /* hash_size */\n", (long)root->hash_size);
  std::fprintf(stream, "%ld, /* top */\n", (long)root->top);
  std::fprintf(stream, "%ld, /* size */\n", (long)root->size);
  if (root->free_buckets == X_root_80) std::fputs("X_root_80, /* free_buckets */\n", stream);
  else std::fprintf(stream, "%ld, /* free_buckets */\n", (long)root->free_buckets);
  std::fprintf(stream, "%d, /* has_free_buckets */\n", root->has_free_buckets ? 1 : 0);
  // Procedures and streams belong to a running program, so they are printed as null and supplied
  // later by X_root_reuse.
  for (const char *field : {"system_oflw", "user_oflw", "cmp", "scrmbl", "suppress", "assign",
                            "stat_file"})
    std::fprintf(stream, "NULL, /* %s */\n", field);
  std::fprintf(stream, "%s, /* is_locked */\n", root->is_locked ? "true" : "false");
  // Makes growth copy the printed arrays and release leave them unfreed.
  std::fputs("true, /* is_static */\n", stream);
  std::fputs("true, /* is_allocated */\n", stream);
}
