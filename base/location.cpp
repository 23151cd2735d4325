// Source locations: their rare paths, file names and printing.
#include "base/location.h"

#include <cstring>

#include "base/file.h"
#include "base/messages.h"
#include "parser_runtime/varnok.h"

SOURCE_LOCATION MAKE_LOCATION_OF_LONG_LINE(uint32_t file, uint32_t line) {
  const uint32_t file_byte = file <= LOCATION_FILE_MAX ? file : LOCATION_FILE_MAX;
  // The name is looked up by FILE as given, not by the clamped byte, so index 300 is never
  // reported under the name of file 255.
  return PACK_LOCATION(file_byte, CLAMP_LINE_NUMBER(line, GET_FILE_NAME(file)));
}

SOURCE_LOCATION NO_LOCATION() { return MAKE_LOCATION(0, 0); }

uint32_t CLAMP_LONG_LINE_NUMBER(uint64_t line, const char *file_name) {
  REPORT_AT(MSG_TOO_MANY_LINES, file_name, static_cast<uint32_t>(line), LOCATION_LINE_MAX);
  return LOCATION_LINE_MAX;
}

const char *GET_FILE_NAME(uint32_t index) {
  const char *path = qz_include_path(static_cast<QZINT>(index));
  if (path == nullptr) return "";
  return strncmp(path, "./", 2) == 0 ? path + 2 : path;
}

void SOURCE_LOCATION_PRINT(FILE *stream, SOURCE_LOCATION location) {
  uint32_t file = LOCATION_FILE_INDEX(location);
  // The predefined library (and every item at NO_LOCATION) prints without
  // its directory.
  const char *name = file != 0 ? GET_FILE_NAME(file) : BASE_NAME(GET_FILE_NAME(0), "");
  fprintf(stream, "%s:%u", name, LOCATION_LINE(location));
}
