// The C and LOTOS names that pragmas give.
//
// "!implementedby", "!comparedby", "!printedby" and "!iteratedby" name C
// functions and types (prefix "C:" or none); "!implementedby" may also name
// a LOTOS one (prefix "LOTOS:").  A C name must be a C identifier, no C
// keyword or standard macro, must not use the compiler's prefix "MOLVEN_"
// (names beginning with "MOLVEN_DUP", which expansion gives to further
// instances of a library function, and names in the predefined library are
// exempt), and is unique in the whole program.  A LOTOS name must be a
// LOTOS identifier, no LOTOS keyword, must not use the prefix "KDR_" (same
// exemption), and may be shared by functions of pairwise different profiles,
// one process and one type: the table below records its users.
//
// Both identifier tables hold their language's reserved words first (up to
// C_RESERVED_LAST, LOTOS_RESERVED_LAST); every later index is a name that a
// pragma entered.  A refused name is not entered.
#include <cctype>
#include <cstring>
#include <vector>

#include "base/location.h"
#include "base/string_tables.h"
#include "expansion_binding/expand.h"
#include "expansion_binding/profile_comparison.h"
#include "base/messages.h"

namespace {

// The users of each LOTOS name, by the name's number (its index in
// LOTOS_IDENTIFIER_TABLE after the reserved words).  Sized from the count
// of LOTOS names in the parsed pragmas and grown on demand, since module
// pragmas and the pragmas that expansion copies from libraries bring more.
// Lives for the expansion, whose pragma checks share it.
std::vector<LOTOS_NAME_STATUS> LOTOS_NAME_TABLE;

constexpr const char *LOTOS_OPERATOR_CHARACTERS = "#%&*+-./>=<@\\^~{}";

bool begins_with(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

QZINT text_length(const char *text) { return static_cast<QZINT>(strlen(text)); }

bool is_exempt(SOURCE_LOCATION location) { return LOCATION_FILE_INDEX(location) == 0; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lotos_operator(char c) { return c != '\0' && strchr(LOTOS_OPERATOR_CHARACTERS, c) != nullptr; }

LOTOS_NAME_STATUS &lotos_name_status(uint32_t number) {
  if (number >= LOTOS_NAME_TABLE.size()) {
    LOTOS_NAME_TABLE.resize(number + 1, LOTOS_NAME_STATUS(xFUNCTION_LIST_NIL(), ABSENT_PROCESS(), ABSENT_TYPE()));
  }
  return LOTOS_NAME_TABLE[number];
}

void report_earlier_user(const char *name, SOURCE_LOCATION location, const char *kind, SPELLING earlier) {
  REPORT(MSG_LOTOS_NAME_ALREADY_USED, location, name, kind, SPELLING_TEXT(earlier),
         GET_FILE_NAME(LOCATION_FILE_INDEX(earlier.LOCATION)), LOCATION_LINE(earlier.LOCATION));
}

// The name's users: any number of functions of pairwise different profiles,
// at most one process and at most one type.
void record_lotos_name(const char *name, SOURCE_LOCATION location, FUNCTION_OPTION f, PROCESS_OPTION p,
                       TYPE_OPTION t, uint32_t number) {
  LOTOS_NAME_STATUS &entry = lotos_name_status(number);
  if (f.TAG == TAG_PRESENT) {
    const FUNCTION_LIST earlier = entry.FUNCTIONS;
    entry.FUNCTIONS = xFUNCTION_LIST_CONS(f.FUNCTION, earlier);
    for (FUNCTION g : earlier) {
      if (!SAME_FUNCTION(f.FUNCTION, g, COMPARISON_BINDING) && IS_SAME_PROFILE(f.FUNCTION->BINDING, g->BINDING)) {
        report_earlier_user(name, location, "same-profile function", g->NAME);
        return;
      }
    }
  } else if (p.TAG == TAG_PRESENT) {
    if (entry.PROCESS.TAG == TAG_ABSENT) {
      entry.PROCESS = p;
    } else if (!SAME_PROCESS(entry.PROCESS.PROCESS, p.PROCESS, COMPARISON_BINDING)) {
      report_earlier_user(name, location, "process", entry.PROCESS.PROCESS->NAME);
    }
  } else if (t.TAG == TAG_PRESENT) {
    if (entry.TYPE.TAG == TAG_ABSENT) {
      entry.TYPE = t;
    } else if (!SAME_TYPE(entry.TYPE.TYPE, t.TYPE, COMPARISON_BINDING)) {
      report_earlier_user(name, location, "type", entry.TYPE.TYPE->NAME);
    }
  }
}

} // namespace

bool IS_C_IDENTIFIER(const char *name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (name[0] != '_' && !is_ascii_letter(name[0])) return false;
  for (const char *c = name + 1; *c != '\0'; ++c) {
    if (*c != '_' && !is_ascii_letter(*c) && !is_ascii_digit(*c)) return false;
  }
  return true;
}

void CHECK_C_IDENTIFIER(const char *name, SOURCE_LOCATION location, const char *word) {
  const QZINT index = qz_string_lookup(&C_IDENTIFIER_TABLE, name, text_length(name));
  if (index != 0) {
    if (index <= C_RESERVED_LAST) {
      REPORT(MSG_RESERVED_C_IDENTIFIER, location, word, name);
    } else {
      REPORT(MSG_C_IDENTIFIER_ALREADY_DEFINED, location, word, name);
    }
  } else if (!IS_C_IDENTIFIER(name)) {
    REPORT(MSG_ILLEGAL_C_IDENTIFIER, location, name, word);
  } else if (begins_with(name, "MOLVEN_") && !begins_with(name, "MOLVEN_DUP") && !is_exempt(location)) {
    REPORT(MSG_FORBIDDEN_C_PREFIX, location, word, name);
  } else {
    qz_string_save(&C_IDENTIFIER_TABLE, name, text_length(name));
  }
}

bool IS_LOTOS_IDENTIFIER(const char *name) {
  if (name == nullptr || name[0] == '\0') return false;
  bool operators = false;
  for (const char *c = name; *c != '\0'; ++c) operators |= is_lotos_operator(*c);
  if (operators) {
    for (const char *c = name; *c != '\0'; ++c) {
      if (!is_lotos_operator(*c)) return false;
    }
    return true;
  }
  if (!is_ascii_letter(name[0]) && !is_ascii_digit(name[0])) return false;
  const char *c = name + 1;
  for (; *c != '\0'; ++c) {
    if (*c != '_' && !is_ascii_letter(*c) && !is_ascii_digit(*c)) return false;
  }
  return c[-1] != '_';
}

void CHECK_LOTOS_IDENTIFIER(const char *name, SOURCE_LOCATION location, FUNCTION_OPTION f, PROCESS_OPTION p,
                            TYPE_OPTION t) {
  QZINT index = qz_string_lookup(&LOTOS_IDENTIFIER_TABLE, name, text_length(name));
  if (index == 0) {
    if (!IS_LOTOS_IDENTIFIER(name)) {
      REPORT(MSG_ILLEGAL_LOTOS_IDENTIFIER, location, name, "implementedby");
      return;
    }
    if (begins_with(name, "KDR_") && !is_exempt(location)) {
      REPORT(MSG_FORBIDDEN_LOTOS_PREFIX, location, "implementedby", name);
      return;
    }
    index = qz_string_save(&LOTOS_IDENTIFIER_TABLE, name, text_length(name));
  } else if (index <= LOTOS_RESERVED_LAST) {
    REPORT(MSG_RESERVED_LOTOS_IDENTIFIER, location, "implementedby", name);
    return;
  }
  record_lotos_name(name, location, f, p, t, static_cast<uint32_t>(index - LOTOS_RESERVED_LAST - 1));
}

void ALLOCATE_LOTOS_NAME_TABLE(uint32_t size) {
  LOTOS_NAME_TABLE.assign(size, LOTOS_NAME_STATUS(xFUNCTION_LIST_NIL(), ABSENT_PROCESS(), ABSENT_TYPE()));
}

void FREE_LOTOS_NAME_TABLE() { std::vector<LOTOS_NAME_STATUS>().swap(LOTOS_NAME_TABLE); }
