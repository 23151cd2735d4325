// Printable forms of the character codes -128..255 (negative codes stand for
// 128..255): the character itself when printable, a backslash escape for
// the double quote, the backslash and the usual control characters, and
// three octal digits otherwise.
#include "parser_runtime/qz_internal.h"

namespace {
struct printable_table {
  char forms[256][5];
  constexpr printable_table() : forms{} {
    for (int c = 0; c < 256; c++) {
      char *f = forms[c];
      const char *named = nullptr;
      switch (c) {
      case '"': named = "\\\""; break;
      case '\\': named = "\\\\"; break;
      case 8: named = "\\b"; break;
      case 9: named = "\\t"; break;
      case 10: named = "\\n"; break;
      case 12: named = "\\f"; break;
      case 13: named = "\\r"; break;
      default: break;
      }
      if (named) {
        f[0] = named[0];
        f[1] = named[1];
      } else if (c >= 32 && c <= 126) {
        f[0] = (char)c;
      } else {
        f[0] = '\\';
        f[1] = (char)('0' + (c >> 6));
        f[2] = (char)('0' + ((c >> 3) & 7));
        f[3] = (char)('0' + (c & 7));
      }
    }
  }
};
constexpr printable_table table;
} // namespace

const char *qzc_to_str(int code) { return table.forms[code & 0xFF]; }
