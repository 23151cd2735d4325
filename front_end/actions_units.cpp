// Semantic actions of compilation units and module headers.
//
// A program parses into PROGRAM_MODULE_LIST: the predefined library's
// module, then every imported module in post-order (each after the modules
// of its own import list, lists in the order written), then the main
// module.  The scanner splices an imported module's text right after its
// name in the import list, so a module declaration's import list carries,
// beside the list of modules it brought in, that list's last cell: the
// module itself is appended there in place, and the lists of sibling
// imports are joined the same way, without copying.  A module named again
// is not read again and brings nothing.
//
// A scheme library parses into PARSED_SCHEME_TYPE, PARSED_SCHEME_FUNCTIONS
// and PARSED_SCHEME_VERSION, which the loader reads after the parse.
#include "base/file.h"
#include "front_end/actions_entities.h"

namespace {

// compilation-unit ::= "with" "!version" %STRING [type-declaration]
//                      function-declarations
void scheme_library(TYPE_OPTION type, int functions_symbol) {
  PARSED_SCHEME_TYPE = type;
  PARSED_SCHEME_FUNCTIONS = ATTRIBUTE<STACK_FUNCTION_LIST>(functions_symbol);
  PARSED_SCHEME_VERSION = PRAGMA_VERSION(STRIP_QUOTES(SYMBOL_TEXT(3)), LOC(2));
}

// predefined-library ::= declarations %END_OF_PREDEFINED_LIBRARY
// Processes of the predefined library are not kept.
void predefined_library() {
  MODULE_BINDING binding = xMODULE_BINDING(
      ATTRIBUTE<STACK_TYPE_LIST>(1), ATTRIBUTE<STACK_CHANNEL_LIST>(1),
      ATTRIBUTE<STACK_FUNCTION_LIST>(1), xPROCESS_LIST_NIL(), xFUNCTION_LIST_NIL(),
      ATTRIBUTE<STACK_PRAGMA_LIST>(1), "");
  SET_MODULE_BINDING(PREDEFINED_MODULE(), binding);
  RESULT<STACK_MODULE>() = PREDEFINED_MODULE();
}

// module-declaration ::= "module" module-name optional-imports
//                        optional-module-with "is" declarations "end" "module"
void module_declaration() {
  MODULE module = ATTRIBUTE<STACK_MODULE>(2);
  CHECK_MODULE_NAME(BASE_NAME(SYMBOL_FILE_NAME(2), ".kdr"), module->NAME);
  MODULE_BINDING binding = xMODULE_BINDING(
      ATTRIBUTE<STACK_TYPE_LIST>(6), ATTRIBUTE<STACK_CHANNEL_LIST>(6),
      ATTRIBUTE<STACK_FUNCTION_LIST>(6), ATTRIBUTE<STACK_PROCESS_LIST>(6),
      ATTRIBUTE<STACK_FUNCTION_LIST>(4), ATTRIBUTE<STACK_PRAGMA_LIST>(6), "");
  SET_MODULE_BINDING(module, binding);
  RESULT<STACK_MODULE>() = module;

  MODULE_LIST cell = xMODULE_LIST_CONS(module, xMODULE_LIST_NIL());
  MODULE_LIST imported = ATTRIBUTE<STACK_MODULE_LIST>(3);
  if (imported->TAG == TAG_CONS) {
    APPEND_MODULE_LISTS(ATTRIBUTE<STACK_MODULE_LIST_LAST>(3), cell);
    RESULT<STACK_MODULE_LIST>() = imported;
  } else {
    RESULT<STACK_MODULE_LIST>() = cell;
  }
  RESULT<STACK_MODULE_LIST_LAST>() = cell;
}

void no_modules() {
  RESULT<STACK_MODULE_LIST>() = xMODULE_LIST_NIL();
  RESULT<STACK_MODULE_LIST_LAST>() = xMODULE_LIST_NIL();
}

void modules_of(int n) {
  RESULT<STACK_MODULE_LIST>() = ATTRIBUTE<STACK_MODULE_LIST>(n);
  RESULT<STACK_MODULE_LIST_LAST>() = ATTRIBUTE<STACK_MODULE_LIST_LAST>(n);
}

// imported-modules ::= module-name module-declaration "," imported-modules
// The modules of the rest follow those of the declared module; the last
// cell is the rest's when it brought any.
void declared_and_more_imports() {
  MODULE_LIST rest = ATTRIBUTE<STACK_MODULE_LIST>(4);
  RESULT<STACK_MODULE_LIST>() = ATTRIBUTE<STACK_MODULE_LIST>(2);
  APPEND_MODULE_LISTS(ATTRIBUTE<STACK_MODULE_LIST_LAST>(2), rest);
  MODULE_LIST rest_last = ATTRIBUTE<STACK_MODULE_LIST_LAST>(4);
  RESULT<STACK_MODULE_LIST_LAST>() =
      rest_last->TAG == TAG_CONS ? rest_last : ATTRIBUTE<STACK_MODULE_LIST_LAST>(2);
}

} // namespace

bool PERFORM_UNITS_ACTION(int action) {
  switch (action) {
  // compilation-unit ::= predefined-library module-declaration
  case 1:
    PROGRAM_MODULE_LIST =
        xMODULE_LIST_CONS(ATTRIBUTE<STACK_MODULE>(1), ATTRIBUTE<STACK_MODULE_LIST>(2));
    return true;
  // compilation-unit ::= "with" "!version" %STRING function-declarations
  case 2: scheme_library(ABSENT_TYPE(), 4); return true;
  // compilation-unit ::= "with" "!version" %STRING type-declaration
  //                      function-declarations
  case 3: scheme_library(PRESENT_TYPE(ATTRIBUTE<STACK_TYPE>(4)), 5); return true;

  // with-list ::= function-name | "set"
  case 64:
    RESULT<STACK_FUNCTION_LIST>() =
        xFUNCTION_LIST_CONS(ATTRIBUTE<STACK_FUNCTION>(1), xFUNCTION_LIST_NIL());
    return true;
  case 65: // (the keyword "set" names a function "set")
    RESULT<STACK_FUNCTION_LIST>() = xFUNCTION_LIST_CONS(NAMED_FUNCTION("set", LOC(1)), xFUNCTION_LIST_NIL());
    return true;
  // with-list ::= function-name "," with-list | "set" "," with-list
  case 66:
    RESULT<STACK_FUNCTION_LIST>() =
        xFUNCTION_LIST_CONS(ATTRIBUTE<STACK_FUNCTION>(1), ATTRIBUTE<STACK_FUNCTION_LIST>(3));
    return true;
  case 67:
    RESULT<STACK_FUNCTION_LIST>() =
        xFUNCTION_LIST_CONS(NAMED_FUNCTION("set", LOC(1)), ATTRIBUTE<STACK_FUNCTION_LIST>(3));
    return true;

  // predefined-library ::= declarations %END_OF_PREDEFINED_LIBRARY
  case 422: predefined_library(); return true;
  // module-declaration ::= "module" module-name optional-imports
  //                        optional-module-with "is" declarations "end" "module"
  case 423: module_declaration(); return true;
  // optional-imports ::= (empty) | "(" imported-modules ")"
  case 424: no_modules(); return true;
  case 425: modules_of(2); return true;
  // imported-modules ::= module-name module-declaration
  case 426: modules_of(2); return true;
  // imported-modules ::= module-name
  case 427: no_modules(); return true;
  // imported-modules ::= module-name module-declaration "," imported-modules
  case 428: declared_and_more_imports(); return true;
  // imported-modules ::= module-name "," imported-modules
  case 429: modules_of(3); return true;
  // optional-module-with ::= (empty) | "with" with-list
  case 430: RESULT<STACK_FUNCTION_LIST>() = xFUNCTION_LIST_NIL(); return true;
  case 431: RESULT<STACK_FUNCTION_LIST>() = ATTRIBUTE<STACK_FUNCTION_LIST>(2); return true;

  default: return false;
  }
}
