// Source locations: where in which file a construct stands.
//
// A location packs the include index of its file (bits 0-7) and its line
// (bits 8-31) into 32 bits; indexes and lines beyond the fields are clamped,
// an overflowing line with message 11 (which the message printer shows once
// per run).  0 marks what the compiler makes itself.  The include index is
// the include manager's number of the file: 0 the predefined library, then
// every file in the order it was first read.
#pragma once

#include <cstdint>
#include <cstdio>

typedef uint32_t SOURCE_LOCATION;

// The files one program may read: the predefined library, the source, and
// the libraries and modules they include, each known by its include index,
// 0 to INCLUDED_FILE_LIMIT - 1.  A location keeps the index in its low
// byte, hence 256.  The message refusing one more file (12) counts the
// files beside the predefined library: 255.
constexpr uint32_t INCLUDED_FILE_LIMIT = 256;

// The largest include index and the largest line a location holds; a
// larger index (of no file read) is stored as LOCATION_FILE_MAX.
constexpr uint32_t LOCATION_FILE_MAX = INCLUDED_FILE_LIMIT - 1;
constexpr uint32_t LOCATION_LINE_MAX = 0xFFFFFF;
static_assert(LOCATION_FILE_MAX <= 0xFF, "an include index fits the low byte of a location");

inline uint32_t LOCATION_FILE_INDEX(SOURCE_LOCATION location) { return location & 0xFF; }
inline uint32_t LOCATION_LINE(SOURCE_LOCATION location) { return location >> 8; }

// LINE when at most 16777215; otherwise message 11 (printed once per run)
// at FILE_NAME and 16777215.  Inline, with its rare path out of line.
uint32_t CLAMP_LONG_LINE_NUMBER(uint64_t line, const char *file_name);
inline uint32_t CLAMP_LINE_NUMBER(uint64_t line, const char *file_name) {
  return line <= LOCATION_LINE_MAX ? static_cast<uint32_t>(line) : CLAMP_LONG_LINE_NUMBER(line, file_name);
}

// FILE and LINE packed as they are: for a caller that knows FILE to be at
// most LOCATION_FILE_MAX and LINE at most LOCATION_LINE_MAX.
inline SOURCE_LOCATION PACK_LOCATION(uint32_t file, uint32_t line) { return file | line << 8; }

// MAKE_LOCATION for a line beyond the field (its rare path).
SOURCE_LOCATION MAKE_LOCATION_OF_LONG_LINE(uint32_t file, uint32_t line);

// FILE (LOCATION_FILE_MAX when larger) and LINE (clamped by
// CLAMP_LINE_NUMBER).  Inline:
// every node made from the source gets one.
inline SOURCE_LOCATION MAKE_LOCATION(uint32_t file, uint32_t line) {
  if (line >= LOCATION_LINE_MAX) return MAKE_LOCATION_OF_LONG_LINE(file, line);
  return PACK_LOCATION(file <= LOCATION_FILE_MAX ? file : LOCATION_FILE_MAX, line);
}

// The location of what the compiler makes itself: 0.
SOURCE_LOCATION NO_LOCATION();

// The path of an include index as the include manager recorded it, without
// a leading "./"; "" for an index it never gave.
const char *GET_FILE_NAME(uint32_t index);

// Writes "file:line"; file index 0 prints the base name of its path.
void SOURCE_LOCATION_PRINT(FILE *stream, SOURCE_LOCATION location);
