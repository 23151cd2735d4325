// Output primitives, escaping of program texts, the file header and the
// version strings (see writers.h).
#include "codegen/writers.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "base/location.h"
#include "base/options.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"

namespace {

// Length of the separator lines' dashes or equal signs.
constexpr int SEPARATOR_LENGTH = 73;

void write_separator(GENERATOR &g, char c) {
  static const std::string dashes = "\n/* " + std::string(SEPARATOR_LENGTH, '-') + " */\n";
  static const std::string equals = "\n/* " + std::string(SEPARATOR_LENGTH, '=') + " */\n";
  WRITE_STRING(g, c == '-' ? dashes : equals);
}

bool has_prefix(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// "0b..." as an octal constant: the binary digits grouped by three from the
// right, each group one octal digit, then the literal in a comment.
void write_binary_numeral(GENERATOR &g, const char *text) {
  uint32_t digits = 0;
  for (const char *p = text + 2; *p != '\0'; ++p) digits += *p != '_';
  WRITE_CHARACTER(g, '0');
  uint32_t accumulator = 0;
  for (const char *p = text + 2; *p != '\0'; ++p) {
    if (*p == '_') continue;
    const uint32_t d = static_cast<uint32_t>(*p - '0');
    const uint32_t remaining = --digits;
    if (remaining % 3 == 2) {
      accumulator += 4 * d;
    } else if (remaining % 3 == 1) {
      accumulator += 2 * d;
    } else {
      WRITE_NAT(g, accumulator + d);
      accumulator = 0;
    }
  }
  WRITE_STRING(g, " /* ");
  WRITE_C_TEXT(g, text);
  WRITE_STRING(g, " */");
}

// Byte C, after PREVIOUS, ends a "/*" or a "*/".
bool is_comment_mark(unsigned char c, unsigned char previous) {
  return (c == '/' && previous == '*') || (c == '*' && previous == '/');
}

// Byte C takes a backslash; byte C after PREVIOUS becomes an octal escape.
bool takes_backslash(unsigned char c) { return c == '"' || c == '\\' || c == '?'; }
bool takes_octal(unsigned char c, unsigned char previous) {
  return c < 0x20 || c >= 0x7F || is_comment_mark(c, previous);
}

// The length of TEXT when it stands unchanged in WRITE_C_TEXT's escaping
// (the most common case: names and file names), else NOT_PLAIN.
constexpr size_t NOT_PLAIN = SIZE_MAX;
size_t plain_c_text_length(const char *text) {
  unsigned char previous = 0;
  const char *p = text;
  for (; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (takes_backslash(c) || takes_octal(c, previous)) return NOT_PLAIN;
    previous = c;
  }
  return static_cast<size_t>(p - text);
}

// Appends byte C as WRITE_C_TEXT writes it; PREVIOUS is the byte before it.
void append_c_text(std::string &out, unsigned char c, unsigned char previous) {
  char octal[5];
  if (takes_backslash(c)) {
    out += '\\';
    out += static_cast<char>(c);
  } else if (takes_octal(c, previous)) {
    snprintf(octal, sizeof octal, "\\%03o", c);
    out += octal;
  } else {
    out += static_cast<char>(c);
  }
}

std::string c_text_of_bytes(const std::string &bytes) {
  std::string out;
  unsigned char previous = 0;
  for (unsigned char c : bytes) {
    append_c_text(out, c, previous);
    previous = c;
  }
  return out;
}

int hexadecimal_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// The byte of the escape at P (after its backslash), and its length; 0 when
// the escape is malformed.
size_t decode_escape(const char *p, size_t left, unsigned char &byte) {
  static const char simple[] = "\"\"''??\\\\a\ab\bf\fn\nr\rt\tv\v";
  if (left == 0) return 0;
  for (const char *s = simple; *s != '\0'; s += 2) {
    if (*p == s[0]) {
      byte = static_cast<unsigned char>(s[1]);
      return 1;
    }
  }
  if (*p >= '0' && *p <= '3' && left >= 3 && is_octal(p[1]) && is_octal(p[2])) {
    byte = static_cast<unsigned char>((p[0] - '0') * 64 + (p[1] - '0') * 8 + (p[2] - '0'));
    return 3;
  }
  if (*p == '0') {
    byte = 0;
    return 1;
  }
  if (*p == 'x' && left >= 3 && hexadecimal_value(p[1]) >= 0 && hexadecimal_value(p[2]) >= 0) {
    byte = static_cast<unsigned char>(hexadecimal_value(p[1]) * 16 + hexadecimal_value(p[2]));
    return 3;
  }
  return 0;
}

// The text between the quotes of a literal (the whole text when it is not
// quoted with QUOTE at both ends).
std::string unquoted(const char *literal, char quote) {
  const size_t length = strlen(literal);
  if (length >= 2 && literal[0] == quote && literal[length - 1] == quote) {
    return std::string(literal + 1, length - 2);
  }
  return literal;
}

} // namespace

C_BUFFER::C_BUFFER(FILE *file) : START(new char[SIZE]), NEXT(START.get()), OUTPUT(file) {}

void FLUSH_C_FILE(GENERATOR &g) {
  C_BUFFER &c = g.C;
  ++c.FLUSHES;
  fwrite(c.START.get(), 1, static_cast<size_t>(c.NEXT - c.START.get()), c.OUTPUT);
  c.NEXT = c.START.get();
  c.ROOM = C_BUFFER::SIZE;
}

void WRITE_BYTES_SLOWLY(GENERATOR &g, const char *text, size_t length) {
  FLUSH_C_FILE(g);
  if (length > g.C.ROOM) {
    fwrite(text, 1, length, g.C.OUTPUT);
    return;
  }
  WRITE_BYTES(g, text, length);
}

void WRITE_FORMATTED(GENERATOR &g, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
  vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  WRITE_BYTES(g, text.data(), text.size() - 1);
}

void WRITE_NAT(GENERATOR &g, uint32_t n) {
  // The digits are made from the right, two at a time from a table of the
  // hundred pairs: a number is written for every function name, label and
  // line of the file.
  static constexpr char PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                  "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                  "8081828384858687888990919293949596979899";
  constexpr size_t MOST = 10; // digits of a uint32_t
  // Zeroed twice as long as the most digits, so that MOST bytes from the
  // first digit can be copied whatever their number.
  char digits[2 * MOST] = {};
  char *const end = digits + MOST;
  char *first = end;
  while (n >= 100) {
    first -= 2;
    memcpy(first, PAIRS + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    first -= 2;
    memcpy(first, PAIRS + 2 * n, 2);
  } else {
    *--first = static_cast<char>('0' + n);
  }
  const size_t length = static_cast<size_t>(end - first);
  C_BUFFER &c = g.C;
  if (c.ROOM < MOST) return WRITE_BYTES_SLOWLY(g, first, length);
  // A copy of a fixed length is a few moves, where one of LENGTH bytes is
  // a call; the bytes after the digits are overwritten by what follows.
  memcpy(c.NEXT, first, MOST);
  c.NEXT += length;
  c.ROOM -= length;
}

void WRITE_DASH_SEPARATOR(GENERATOR &g) { write_separator(g, '-'); }
void WRITE_EQUAL_SEPARATOR(GENERATOR &g) { write_separator(g, '='); }

void WRITE_WITHOUT_UNDERSCORES(GENERATOR &g, const char *text) {
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p != '_') WRITE_CHARACTER(g, *p);
  }
}

void WRITE_INTEGER_NUMERAL(GENERATOR &g, const char *text) {
  if (has_prefix(text, "0x")) {
    WRITE_WITHOUT_UNDERSCORES(g, text);
  } else if (has_prefix(text, "0o")) {
    WRITE_CHARACTER(g, '0');
    WRITE_WITHOUT_UNDERSCORES(g, text + 2);
  } else if (has_prefix(text, "0b")) {
    write_binary_numeral(g, text);
  } else {
    WRITE_WITHOUT_UNDERSCORES(g, text);
  }
}

void WRITE_REAL_NUMERAL(GENERATOR &g, const char *text) { WRITE_WITHOUT_UNDERSCORES(g, text); }

void WRITE_LOCATION_FILE(GENERATOR &g, SOURCE_LOCATION location) {
  // Written in the messages of the generated program (a few files, many
  // places): each file's name is escaped once.
  KEPT_TEXTS &kept = g.KEPT.FILES;
  const uint32_t index = LOCATION_FILE_INDEX(location);
  kept.WRITE(g, index, &kept, index, [index](GENERATOR &g) { WRITE_C_TEXT(g, GET_FILE_NAME(index)); });
}

void WRITE_LOCATION_LINE(GENERATOR &g, SOURCE_LOCATION location) { WRITE_NAT(g, LOCATION_LINE(location)); }

void WRITE_BANNER(GENERATOR &g) { WRITE_FORMATTED(g, "/* generated by molven %.2f */\n", MOLVEN_VERSION); }

void WRITE_FILE_HEADER(GENERATOR &g) {
  WRITE_BANNER(g);
  WRITE_FORMATTED(g, "\n#define MOLVEN_VERSION %.2f\n", MOLVEN_VERSION);
  WRITE_STRING(g, "\n");
  WRITE_STRING(g, "#include \"keldar_predefined.h\"\n");
  WRITE_STRING(g, "#include \"keldar_hash.h\"\n");
  WRITE_DASH_SEPARATOR(g);
}

std::string C_TEXT(const char *text) { return c_text_of_bytes(text); }

void WRITE_C_TEXT(GENERATOR &g, const char *text) {
  const size_t length = plain_c_text_length(text);
  if (length != NOT_PLAIN) {
    WRITE_BYTES(g, text, length);
  } else {
    WRITE_STRING(g, C_TEXT(text));
  }
}

std::string DECODE_KELDAR_LITERAL(const char *text, size_t length) {
  std::string bytes;
  for (size_t i = 0; i < length; ++i) {
    unsigned char byte = 0;
    const size_t escape = text[i] == '\\' ? decode_escape(text + i + 1, length - i - 1, byte) : 0;
    if (escape == 0) {
      bytes += text[i];
    } else {
      bytes += static_cast<char>(byte);
      i += escape;
    }
  }
  return bytes;
}

void WRITE_C_STRING_LITERAL(GENERATOR &g, const char *keldar_literal) {
  const std::string text = unquoted(keldar_literal, '"');
  WRITE_CHARACTER(g, '"');
  WRITE_STRING(g, c_text_of_bytes(DECODE_KELDAR_LITERAL(text.data(), text.size())));
  WRITE_CHARACTER(g, '"');
}

void WRITE_C_CHARACTER_LITERAL(GENERATOR &g, const char *keldar_literal) {
  const std::string text = unquoted(keldar_literal, '\'');
  const std::string bytes = DECODE_KELDAR_LITERAL(text.data(), text.size());
  const unsigned char c = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  // A quote needs its backslash here; the double quote may stand as it is,
  // but its escape is as good.
  WRITE_CHARACTER(g, '\'');
  WRITE_STRING(g, c == '\'' ? std::string("\\'") : c_text_of_bytes(std::string(1, static_cast<char>(c))));
  WRITE_CHARACTER(g, '\'');
}

bool IS_ALPHABETIC_NAME(const char *text) { return isalpha(static_cast<unsigned char>(text[0])) != 0; }

uint32_t COMPUTE_BIT_WIDTH(uint64_t n) {
  uint32_t width = 1;
  uint64_t power = 2;
  while (power < n && width < 32) {
    power *= 2;
    ++width;
  }
  return width;
}

void GENERATE_PRAGMAS(GENERATOR &g) {
  WRITE_FILE_HEADER(g);
  // On disk at once: a fatal stop deletes only a file that begins with the
  // marker.
  FLUSH_C_FILE(g);
  fflush(g.C.OUTPUT);
  GENERATE_VERSION_STRINGS(g, PROGRAM_MODULE_LIST);
}

void GENERATE_VERSION_STRINGS(GENERATOR &g, MODULE_LIST modules) {
  uint32_t counter = 0;
  for (MODULE module : modules) GENERATE_MODULE_VERSION_STRINGS(g, module->BINDING->PRAGMAS, counter);
}

void GENERATE_MODULE_VERSION_STRINGS(GENERATOR &g, PRAGMA_LIST pragmas, uint32_t &counter) {
  for (const PRAGMA &pragma : pragmas) {
    if (pragma.TAG != TAG_PRAGMA_VERSION) continue;
    if (counter == 0) WRITE_STRING(g, "\n");
    WRITE_STRING(g, "char MOLVEN_WHAT_");
    WRITE_NAT(g, counter);
    WRITE_STRING(g, "[] = ");
    // The pragma's text is that of a KELDAR string literal without its
    // quotes: its escapes are KELDAR's.
    const char *text = pragma.PRAGMA_VERSION.TEXT;
    WRITE_CHARACTER(g, '"');
    WRITE_STRING(g, c_text_of_bytes(DECODE_KELDAR_LITERAL(text, strlen(text))));
    WRITE_STRING(g, "\";\n");
    ++counter;
  }
}
