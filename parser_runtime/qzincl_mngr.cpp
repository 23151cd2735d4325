// Include manager: a stack of suspended sources.  Pushing a file saves the
// whole source-manager state of the including source in a frame and starts
// the source manager on the file; popping restores the saved state, so the
// including source continues exactly where it stood.
//
// Every path ever pushed is recorded in a string table: in separate mode a
// table of its own (the include index of a path is its string index less
// `path_base`, the first path given to -18 being index 0), otherwise the
// runtime's global table.  The cycle check refuses a path already on the
// stack; a once-only push accepts a path recorded before without pushing it.
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "parser_runtime/qz_internal.h"

struct qz_include_frame {
  FILE *included_file;
  qz_source_state_t saved_state;
  QZINT path_index;
};

struct qz_include_state_t {
  QZINT depth;
  qz_include_frame *frames;
  QZINT frame_capacity;
  bool separate;
  qz_string_table *paths;
  QZINT path_base;
  bool owns_paths;
  QZINT *path_depths;
  QZINT path_depths_size;
};

static qz_include_state_t I;

static const QZINT frame_step = 5;
static const QZINT depth_step = 8209;

static qz_string_table *path_table(void) { return I.separate ? I.paths : &qz_global_string_table; }

static void grow_path_depths(QZINT index) {
  QZINT size = I.path_depths_size;
  while (size <= index) size += depth_step;
  if (size == I.path_depths_size) return;
  I.path_depths = static_cast<QZINT *>(qz_realloc(I.path_depths, (std::size_t)size * sizeof(QZINT)));
  for (QZINT i = I.path_depths_size; i < size; i++) I.path_depths[i] = -1;
  I.path_depths_size = size;
}

static void start_separate_mode(qz_string_table *table, const char *first_path) {
  I.separate = true;
  if (table == nullptr) {
    table = static_cast<qz_string_table *>(qz_calloc(1, sizeof(qz_string_table)));
    qzstr_mngr(QZ_STR_INIT, table);
    I.owns_paths = true;
  } else {
    I.owns_paths = false;
  }
  I.paths = table;
  QZINT first;
  if (first_path != nullptr && *first_path != 0) {
    I.path_base = table->top;
    first = qz_string_save(table, first_path, (QZINT)std::strlen(first_path));
  } else {
    I.path_base = table->top - 1;
    first = I.path_base;
  }
  if (I.path_depths == nullptr) {
    grow_path_depths(first);
    I.path_depths[first] = 0;
  }
}

// Ends every frame without restoring it: each source saved in a frame (the
// includer of the frame's file) is released, as a pop releases the source it
// leaves; the current source is its starter's to release.
static void close_all(void) {
  while (I.depth > 0) {
    I.depth -= 1;
    if (I.frames[I.depth].included_file) std::fclose(I.frames[I.depth].included_file);
    qz_release_suspended_source(I.frames[I.depth].saved_state);
  }
}

void qzincl_mngr(QZINT what, ...) {
  va_list args;
  va_start(args, what);
  switch (what) {
  case QZ_INCL_ALLOCATE:
    if (I.frames == nullptr) {
      I.frames = static_cast<qz_include_frame *>(qz_calloc(frame_step, sizeof(qz_include_frame)));
      I.frame_capacity = frame_step;
    }
    break;
  case QZ_INCL_RESET:
    I.depth = 0;
    I.separate = false;
    break;
  case QZ_INCL_CLOSE_ALL: close_all(); break;
  case QZ_INCL_FREE:
    if (I.frames) qz_free(I.frames);
    I.frames = nullptr;
    I.frame_capacity = 0;
    // The depths belong to the recorded paths of this run's table.
    if (I.path_depths) qz_free(I.path_depths);
    I.path_depths = nullptr;
    I.path_depths_size = 0;
    if (I.owns_paths && I.paths) {
      qzstr_mngr(QZ_STR_RELEASE, I.paths);
      qz_free(I.paths);
      I.paths = nullptr;
      I.owns_paths = false;
    }
    break;
  case QZ_INCL_SEPARATE: {
    qz_string_table *table = va_arg(args, qz_string_table *);
    const char *first_path = va_arg(args, const char *);
    start_separate_mode(table, first_path);
    break;
  }
  default: break;
  }
  va_end(args);
}

bool qz_push_include_core(const char *path, bool only_once, bool cycle_check) {
  FILE *file = std::fopen(path, "re"); // closed on exec: no program started inherits it
  if (file == nullptr) return false;
  qz_string_table *table = path_table();
  QZINT top_before = table->top;
  QZINT index = qz_string_save(table, path, (QZINT)std::strlen(path));
  if (cycle_check)
    for (QZINT k = 0; k < I.depth; k++)
      if (I.frames[k].path_index == index) {
        std::fclose(file);
        errno = 0; // refused, though it opened
        return false;
      }
  if (only_once) {
    if (!I.separate) {
      std::fprintf(qz_err(), "qzincl_mngr: qzpush_uniqincl() requires QZSEPARATE\n");
      qzexit(1);
    }
    if (table->top == top_before) {
      std::fclose(file);
      return true;
    }
  }
  if (I.frames == nullptr || I.depth == I.frame_capacity) {
    I.frame_capacity += frame_step;
    I.frames = static_cast<qz_include_frame *>(
        qz_realloc(I.frames, (std::size_t)I.frame_capacity * sizeof(qz_include_frame)));
  }
  I.frames[I.depth] = {file, qz_source_state, index};
  I.depth += 1;
  qzsrc_mngr(QZ_SRC_START, file, (const char *)table->entries[index].text);
  if (I.separate) {
    grow_path_depths(index);
    if (I.path_depths[index] < I.depth) I.path_depths[index] = I.depth;
  }
  qz_next_char();
  return true;
}

bool qz_push_include(const char *path) { return qz_push_include_core(path, false, true); }
bool qzpush_uniqincl(const char *path) { return qz_push_include_core(path, true, true); }
bool qz_push_include_unchecked(const char *path) { return qz_push_include_core(path, false, false); }

bool qz_pop_include(void) {
  if (I.depth == 0) return false;
  I.depth -= 1;
  qzsrc_mngr(QZ_SRC_RELEASE);
  qz_source_state = I.frames[I.depth].saved_state;
  std::fclose(I.frames[I.depth].included_file);
  return true;
}

QZINT qz_include_depth(void) { return I.depth; }

QZINT qz_include_count(void) { return I.separate ? I.paths->top - I.path_base : 0; }

const char *qz_include_path(QZINT n) {
  qz_string_table *table = path_table();
  QZINT index = I.separate ? n + I.path_base : n;
  if (table == nullptr || index < 0 || index >= table->top) return nullptr;
  return table->entries[index].text;
}

// The last path found, asked again for every token of its file.  A path
// that is the table's own stored copy of the entry found, in a table that
// has not changed since, is found at that entry again.
struct qz_include_index_cache {
  const char *path;
  const qz_string_table *table;
  const qz_string_entry *entries;
  QZINT top;
  QZINT string_index;
};
static qz_include_index_cache last_found;

QZINT qz_include_index(const char *path) {
  qz_string_table *table = path_table();
  if (table == nullptr || table->buckets == nullptr || path == nullptr) return -1;
  QZINT index;
  const qz_include_index_cache &c = last_found;
  if (path == c.path && table == c.table && table->entries == c.entries && table->top == c.top &&
      table->entries[c.string_index].text == path) {
    index = c.string_index;
  } else {
    index = qz_string_lookup(table, path, (QZINT)std::strlen(path));
    if (index == 0) return -1;
    last_found = {path, table, table->entries, table->top, index};
  }
  return I.separate ? index - I.path_base : index;
}

QZINT qz_include_path_depth(QZINT n) {
  QZINT index = n + (I.separate ? I.path_base : 0);
  if (I.path_depths == nullptr || index < 0 || index >= I.path_depths_size) return 0;
  return I.path_depths[index];
}

QZINT qz_include_max_depth(void) {
  if (!I.separate) return 0;
  QZINT most = 0;
  for (QZINT n = 0; n < qz_include_count(); n++)
    if (qz_include_path_depth(n) > most) most = qz_include_path_depth(n);
  return most;
}

void qz_print_includes(FILE *stream, QZINT order, QZINT skipped) {
  QZINT count = qz_include_count();
  auto print = [&](QZINT n) {
    if (n != skipped) std::fprintf(stream, "%s\n", qz_include_path(n));
  };
  switch (order) {
  case 0:
    for (QZINT n = 0; n < count; n++) print(n);
    return;
  case 1:
    for (QZINT n = count - 1; n >= 0; n--) print(n);
    return;
  case 2:
  case 3:
    if (!I.separate) break;
    {
      // Bucket the indexes by recorded depth once, then print by depth.
      QZINT most = qz_include_max_depth();
      QZINT *start = static_cast<QZINT *>(qz_calloc((std::size_t)most + 2, sizeof(QZINT)));
      QZINT *sorted = static_cast<QZINT *>(qz_malloc((std::size_t)(count ? count : 1) * sizeof(QZINT)));
      for (QZINT n = 0; n < count; n++)
        if (qz_include_path_depth(n) >= 0) start[qz_include_path_depth(n) + 1] += 1;
      for (QZINT d = 0; d <= most; d++) start[d + 1] += start[d];
      QZINT *fill = static_cast<QZINT *>(qz_malloc(((std::size_t)most + 1) * sizeof(QZINT)));
      for (QZINT d = 0; d <= most; d++) fill[d] = start[d];
      for (QZINT n = 0; n < count; n++)
        if (qz_include_path_depth(n) >= 0) sorted[fill[qz_include_path_depth(n)]++] = n;
      for (QZINT k = 0; k <= most; k++) {
        QZINT d = order == 2 ? k : most - k;
        for (QZINT i = start[d]; i < start[d + 1]; i++) print(sorted[i]);
      }
      qz_free(fill);
      qz_free(sorted);
      qz_free(start);
    }
    return;
  default: break;
  }
  std::fprintf(qz_err(), "qzincl_mngr: unsupported printing order\n");
}

void qz_print_all_includes(FILE *stream, QZINT order) { qz_print_includes(stream, order, -1); }
