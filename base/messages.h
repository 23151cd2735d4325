// Numbered messages: the one way the compiler reports a diagnostic.
//
// Every message is one row of MOLVEN_MESSAGES below: its number, its name,
// its class, what it does to the run (goes on, stops now, or stops at the
// end of the current phase), whether it begins with a source location,
// whether it is printed at most once per run, how many values its format
// takes, and the format itself.  The printer and its unit test walk this
// one table.  Numbers and names are never reused: a new message takes the
// next number; 1 and 22 are unused.
//
// A message is reported by its name, MSG_<NAME>, with the typed calls at the
// end of this file, which check its values against the table when the call
// is compiled:
//   REPORT(MSG_NOT_DECLARED, variable->NAME.LOCATION, "variable", SPELLING_TEXT(variable->NAME));
//   REPORT_UNLOCATED(MSG_FILE_NOT_WRITABLE, C_FILE_NAME);
//   REPORT_AT(MSG_TOO_MANY_LINES, file_name, line, LOCATION_LINE_MAX);
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/location.h"

typedef uint32_t MESSAGE_NUMBER;

enum MESSAGE_CLASS : uint8_t {
  CLASS_ERROR = 0,             // "error", always fatal
  CLASS_WARNING = 1,           // "warning", never fatal
  CLASS_HIGHLIGHT_WARNING = 2, // "WARNING", never fatal
  CLASS_LIMITATION = 3,        // "limitation"
  CLASS_BUG = 4,               // "bug": an internal error of the compiler
};

struct MESSAGE_ATTRIBUTES {
  MESSAGE_CLASS CLASS;
  const char *FORMAT;
  bool FATAL;    // the run must stop because of this message
  bool DELAYED;  // ... at the end of the current phase (implies FATAL)
  bool LOCATION; // the message begins with "file:line: "
  bool ONCE;     // printed at most once per run
  unsigned ARGUMENTS; // number of values the format converts
};

// Columns: number, name, class, stop, location, repetition, values, format.
//   name       the message is MSG_<name>
//   class      ERROR, WARNING, HIGHLIGHT (printed "WARNING"), LIMITATION, BUG
//   stop       GOES_ON, NOW (stop inside SIGNAL_ERROR), DELAYED (stop at the
//              driver's next STOP_IF_DELAYED_ERRORS)
//   location   LOCATED ("file:line: ") or UNLOCATED ("molven: ")
//   repetition EVERY (printed at each call) or ONCE (once per run)
#define MOLVEN_MESSAGES(X) \
  X(  0, UNKNOWN_OPTION                  , WARNING   , GOES_ON, UNLOCATED, EVERY, 1, "unknown option \"%s\" (ignored)") \
  X(  2, MISSING_SOURCE_FILE             , ERROR     , NOW    , UNLOCATED, EVERY, 0, "missing \".kdr\" file on the command line") \
  X(  3, TOO_MANY_SOURCE_FILES           , ERROR     , NOW    , UNLOCATED, EVERY, 0, "too many \".kdr\" files on the command line") \
  X(  4, TOO_LONG_KDR_FILE_NAME          , ERROR     , NOW    , UNLOCATED, EVERY, 1, "too long \".kdr\" file name (maximum length is %u)") \
  X(  5, STANDARD_LIBRARY_UNREADABLE     , ERROR     , NOW    , UNLOCATED, EVERY, 1, "standard library \"%s\" is unreadable") \
  X(  6, SCHEME_LIBRARY_UNREADABLE       , BUG       , NOW    , UNLOCATED, EVERY, 1, "predefined functions for scheme \"%s\" are unreadable") \
  X(  7, FILE_NOT_READABLE               , ERROR     , NOW    , UNLOCATED, EVERY, 1, "file \"%s\" is not readable") \
  X(  8, FILE_NOT_WRITABLE               , ERROR     , NOW    , UNLOCATED, EVERY, 1, "file \"%s\" is not writable") \
  X(  9, INCLUDED_FILE_NOT_READABLE      , ERROR     , NOW    , LOCATED  , EVERY, 2, "%s file \"%s\" is not readable") \
  X( 10, CYCLIC_INCLUSION                , ERROR     , NOW    , LOCATED  , EVERY, 1, "cyclic inclusion of %s files") \
  X( 11, TOO_MANY_LINES                  , LIMITATION, GOES_ON, LOCATED  , ONCE , 1, "too many lines (maximum is %u)") \
  X( 12, TOO_MANY_INCLUDED_LIBRARIES     , LIMITATION, NOW    , UNLOCATED, EVERY, 1, "too many included libraries (maximum is %u)") \
  X( 13, UNRECOGNIZED_LIBRARY_DIRECTIVE  , BUG       , NOW    , LOCATED  , EVERY, 0, "unrecognized \"library\"...\"end library\" directive") \
  X( 14, PROBLEM_AFTER_PARSING           , BUG       , NOW    , LOCATED  , EVERY, 1, "unexpected problem after parsing %s") \
  X( 15, MODULE_IMPORTED_TWICE           , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "module \"%s\" is imported twice") \
  X( 16, SELECT_MIXED_WITH_ALT           , ERROR     , NOW    , LOCATED  , EVERY, 4, "\"select\" (%u occurrence%s) cannot be mixed with \"alt\" (%u occurrence%s)") \
  X( 17, DEPRECATED_CASE_IN_VAR          , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "\"case ... in var\" is deprecated and should be replaced by \"case ... var\" (%u occurrence%s found)") \
  X( 18, TOO_LARGE_NATURAL_CONSTANT      , ERROR     , NOW    , LOCATED  , EVERY, 1, "too large natural constant %s") \
  X( 19, DEPRECATED_EVAL_IN_BEHAVIOUR    , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "\"eval\" before function calls with results in behaviours is deprecated and should be removed (%u occurrence%s found)") \
  X( 20, DEPRECATED_EVAL_IN_INSTRUCTION  , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "\"eval\" before function calls in instructions is deprecated and should be removed (%u occurrence%s found)") \
  X( 21, DEPRECATED_RAISE_BEFORE_EVENT   , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "\"raise\" before event declaration is deprecated and should be removed (%u occurrence%s found)") \
  X( 23, MODULE_MUST_BE_NAMED            , ERROR     , NOW    , LOCATED  , EVERY, 2, "module must be named \"%s\" rather than \"%s\"") \
  X( 24, MODULE_SHOULD_BE_NAMED          , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "module should be named \"%s\" rather than \"%s\"") \
  X( 25, MODULE_NAME_MISMATCH            , ERROR     , NOW    , LOCATED  , EVERY, 0, "module name does not match its file name") \
  X( 26, SYNTAX_INCORRECT                , ERROR     , NOW    , UNLOCATED, EVERY, 1, "\"%s\" is syntactically incorrect") \
  X( 27, IMPROPER_EVENT_LIST_APPEND      , BUG       , NOW    , UNLOCATED, EVERY, 0, "improper append of event lists") \
  X( 28, IMPROPER_MODULE_LIST_APPEND     , BUG       , NOW    , UNLOCATED, EVERY, 0, "improper append of module lists") \
  X( 29, IMPROPER_VARIABLE_LIST_APPEND   , BUG       , NOW    , UNLOCATED, EVERY, 0, "improper append of variable lists") \
  X( 30, REDUNDANT_CHANNEL_BINDING       , BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for channel %s") \
  X( 31, REDUNDANT_EVENT_BINDING         , BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for event %s") \
  X( 32, REDUNDANT_FUNCTION_BINDING      , BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for function %s") \
  X( 33, REDUNDANT_LOOP_BINDING          , BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for loop %s") \
  X( 34, REDUNDANT_MODULE_BINDING        , BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for module %s") \
  X( 35, REDUNDANT_PROCESS_BINDING       , BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for process %s") \
  X( 36, REDUNDANT_TYPE_BINDING          , BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for type %s") \
  X( 37, REDUNDANT_VARIABLE_BINDING      , BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for variable %s") \
  X( 38, UNKNOWN_ARGUMENT_DISCRIMINANT   , BUG       , NOW    , LOCATED  , EVERY, 0, "unknown argument discriminant") \
  X( 39, UNEXPECTED_CONSTANT_DISCRIMINANT, BUG       , NOW    , LOCATED  , EVERY, 0, "unexpected constant discriminant") \
  X( 40, LOTOS_NAME_ALREADY_USED         , ERROR     , DELAYED, LOCATED  , EVERY, 5, "pragma !implementedby \"LOTOS:%s\" already used for %s %s at %s:%u") \
  X( 41, PRAGMA_ALREADY_PRESENT          , ERROR     , DELAYED, LOCATED  , EVERY, 2, "pragma !%s%s already present") \
  X( 42, MISSING_IMPLEMENTEDBY           , WARNING   , GOES_ON, LOCATED  , EVERY, 3, "missing pragma !implementedby%s for external %s %s") \
  X( 43, MISSING_WITH_IMPLEMENTEDBY      , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "missing clause: with %s !implementedby \"C:...\"") \
  X( 44, C_IDENTIFIER_ALREADY_DEFINED    , ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, C identifier %s already defined") \
  X( 45, ILLEGAL_C_IDENTIFIER            , ERROR     , DELAYED, LOCATED  , EVERY, 2, "illegal C identifier \"%s\" in pragma !%s") \
  X( 46, ILLEGAL_LOTOS_IDENTIFIER        , ERROR     , DELAYED, LOCATED  , EVERY, 2, "illegal LOTOS identifier \"%s\" in pragma !%s") \
  X( 47, RESERVED_C_IDENTIFIER           , ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, invalid C identifier %s (keyword or standard macro of the C language)") \
  X( 48, RESERVED_LOTOS_IDENTIFIER       , ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, invalid LOTOS identifier %s (keyword of the LOTOS language)") \
  X( 49, LOTOS_FUNCTION_OUT_PARAMETER    , ERROR     , DELAYED, LOCATED  , EVERY, 0, "external LOTOS function with \"out\" or \"in out\" parameter") \
  X( 50, FORBIDDEN_C_PREFIX              , ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, invalid C identifier %s (forbidden prefix \"MOLVEN_\")") \
  X( 51, FORBIDDEN_LOTOS_PREFIX          , ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, invalid LOTOS identifier %s (forbidden prefix \"KDR_\")") \
  X( 52, EMPTY_FUNCTION_DEFINITION       , ERROR     , DELAYED, LOCATED  , EVERY, 1, "empty definition for non-external function %s") \
  X( 53, NON_EMPTY_EXTERNAL_FUNCTION     , ERROR     , DELAYED, LOCATED  , EVERY, 1, "non-empty, non-null definition for external function %s") \
  X( 54, EMPTY_TYPE_DEFINITION           , ERROR     , DELAYED, LOCATED  , EVERY, 1, "empty definition for non-external type %s") \
  X( 55, UNEXPECTED_EXTERNAL_TYPE        , ERROR     , DELAYED, LOCATED  , EVERY, 2, "unexpected pragma !external for %s type %s") \
  X( 56, UNEXPECTED_EXTERNAL_OPERATION   , ERROR     , DELAYED, LOCATED  , EVERY, 1, "unexpected pragma !external for predefined operation %s") \
  X( 57, FORBIDDEN_WITH_FUNCTION         , ERROR     , DELAYED, LOCATED  , EVERY, 4, "%s function %s in \"with\" clause of %s %s") \
  X( 58, USELESS_WITH_CLAUSE             , WARNING   , GOES_ON, LOCATED  , EVERY, 3, "useless clause \"with %s\" in %s %s") \
  X( 59, REPEATED_WITH_FUNCTION          , ERROR     , DELAYED, LOCATED  , EVERY, 3, "multiple occurrences of function %s in the \"with\" clause of %s %s") \
  X( 60, USELESS_EXTERNAL_PRAGMA         , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "useless pragma !external for function %s of external type") \
  X( 61, REDUNDANT_WITH_CLAUSE           , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "redundant clause \"with %s\" for type %s (already present for the module)") \
  X( 62, INCOMPATIBLE_PRAGMAS            , ERROR     , DELAYED, LOCATED  , EVERY, 2, "pragma !%s incompatible with !%s") \
  X( 63, FORBIDDEN_LIST_PRAGMA           , ERROR     , DELAYED, LOCATED  , EVERY, 1, "forbidden pragma !list for non-list type %s") \
  X( 64, ILLEGAL_PRAGMA_VALUE            , ERROR     , DELAYED, LOCATED  , EVERY, 2, "illegal value %d for pragma !%s") \
  X( 65, ILLEGAL_UPDATE_VALUE            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "illegal value \"%s\" for pragma !update") \
  X( 66, UNSUPPORTED_PRAGMA_LANGUAGE     , ERROR     , DELAYED, LOCATED  , EVERY, 2, "unsupported language \"%s\" for pragma %s") \
  X( 67, FORBIDDEN_EVENT                 , ERROR     , DELAYED, LOCATED  , EVERY, 1, "forbidden declaration of event %s") \
  X( 68, INFIX_PRIORITY                  , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "infix operator \"%s\" has a different priority than built-in \"%s\"") \
  X( 69, INTERPRETED_AS_EVENT            , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "%s interpreted as event (might be a process)") \
  X( 70, ALREADY_DECLARED                , ERROR     , DELAYED, LOCATED  , EVERY, 4, "%s %s is already declared at %s:%u") \
  X( 71, ALREADY_DEFINED                 , ERROR     , DELAYED, LOCATED  , EVERY, 5, "%s %s is already defined%s at %s:%u") \
  X( 72, NOT_DECLARED                    , ERROR     , DELAYED, LOCATED  , EVERY, 2, "%s %s is not declared") \
  X( 73, NOT_DEFINED                     , ERROR     , DELAYED, LOCATED  , EVERY, 2, "%s %s is not defined") \
  X( 74, FUNCTIONS_NOT_IMPLEMENTED       , LIMITATION, NOW    , LOCATED  , EVERY, 0, "functions not yet fully implemented") \
  X( 75, PROCESSES_NOT_IMPLEMENTED       , LIMITATION, NOW    , LOCATED  , EVERY, 0, "processes not yet fully implemented") \
  X( 76, TYPES_NOT_IMPLEMENTED           , LIMITATION, NOW    , LOCATED  , EVERY, 0, "types not yet fully implemented") \
  X( 77, VALUES_NOT_IMPLEMENTED          , LIMITATION, NOW    , LOCATED  , EVERY, 0, "values not yet fully implemented") \
  X( 78, MISSING_SCHEME_TYPE             , BUG       , NOW    , LOCATED  , EVERY, 0, "missing type definition in scheme") \
  X( 79, BRANCH_PATTERN_COUNT            , ERROR     , DELAYED, LOCATED  , EVERY, 2, "branch with %u pattern(s) in a \"case\" with %u value(s)") \
  X( 80, REPEATED_BEFORE_ARROW           , ERROR     , DELAYED, LOCATED  , EVERY, 2, "multiple occurrences of %s %s before \"->\"") \
  X( 81, AMBIGUOUS_ACTION                , ERROR     , DELAYED, LOCATED  , EVERY, 0, "action with ambiguous type") \
  X( 82, AMBIGUOUS_CASE_VALUE            , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"case\" value with ambiguous type") \
  X( 83, AMBIGUOUS_BRACE_LIST            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "ambiguous type for brace list of %ss") \
  X( 84, AMBIGUOUS_FUNCTION_OR_CONSTANT  , ERROR     , DELAYED, LOCATED  , EVERY, 0, "ambiguous overloaded function or constant") \
  X( 85, AMBIGUOUS_ENSURE_ELLIPSIS       , ERROR     , DELAYED, LOCATED  , EVERY, 0, "ambiguous \"...\" in \"ensure\" clause") \
  X( 86, AMBIGUOUS_CALL                  , ERROR     , DELAYED, LOCATED  , EVERY, 1, "ambiguous call to overloaded function %s") \
  X( 87, AMBIGUOUS_OFFER                 , ERROR     , DELAYED, LOCATED  , EVERY, 0, "offer with ambiguous type") \
  X( 88, READ_WRITE_CONFLICT             , ERROR     , DELAYED, LOCATED  , EVERY, 1, "read-write conflict for variable %s") \
  X( 89, WRITE_WRITE_CONFLICT            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "write-write conflict for variable %s") \
  X( 90, DEAD_CODE                       , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "unreachable %s (dead code) after %s") \
  X( 91, EMPTY_ARRAY_RANGE               , ERROR     , DELAYED, LOCATED  , EVERY, 1, "array type %s with empty index range") \
  X( 92, EMPTY_FIELD_UPDATE              , WARNING   , GOES_ON, LOCATED  , EVERY, 0, "empty field update") \
  X( 93, EMPTY_RANGE                     , ERROR     , DELAYED, LOCATED  , EVERY, 1, "range type %s with empty range") \
  X( 94, IN_OUT_SHOULD_BE_IN             , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in out\" parameter %s never modified (should be an \"in\" parameter)") \
  X( 95, IN_VAR_SHOULD_BE_IN             , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in var\" parameter %s never modified (should be an \"in\" parameter)") \
  X( 96, IN_SHOULD_BE_IN_VAR             , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in\" parameter %s modified (should be an \"in var\" parameter)") \
  X( 97, IN_OUT_SHOULD_BE_OUT            , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in out\" parameter %s modified before used (should be an \"out\" parameter)") \
  X( 98, OUT_VAR_SHOULD_BE_OUT           , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"out var\" parameter %s never used (should be an \"out\" parameter)") \
  X( 99, IN_OUT_SHOULD_BE_OUT_VAR        , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in out\" parameter %s modified before used (should be an \"out var\" parameter)") \
  X(100, OUT_SHOULD_BE_OUT_VAR           , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"out\" parameter %s both used and modified (should be an \"out var\" parameter)") \
  X(101, RETURN_WITHOUT_VALUE            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "\"return\" without value in a function with result of type %s") \
  X(102, IN_VAR_SHOULD_BE_LOCAL          , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in var\" parameter %s modified before used (should be a local variable)") \
  X(103, IN_SHOULD_BE_LOCAL              , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in\" parameter %s modified before used (should be a local variable)") \
  X(104, SIDE_EFFECT_ARGUMENT            , ERROR     , DELAYED, LOCATED  , EVERY, 2, "forbidden argument \"%s%s\" causing side effect in value") \
  X(105, SIDE_EFFECT_ARGUMENT_EXPANDED   , ERROR     , DELAYED, LOCATED  , EVERY, 2, "forbidden argument \"%s%s\" causing side effect in value (when expanding \"...\")") \
  X(106, QUALIFIER_OUTSIDE_ENSURE        , ERROR     , DELAYED, LOCATED  , EVERY, 2, "\"%s.%s\" allowed only in \"ensure\" clause") \
  X(107, FORBIDDEN_RANGE_TYPE            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "forbidden type %s for range type") \
  X(108, RESULT_OUTSIDE_ENSURE           , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"result\" allowed only in \"ensure\" clause") \
  X(109, FIELD_MAY_NOT_RAISE             , ERROR     , DELAYED, LOCATED  , EVERY, 1, "field %s may not raise an event") \
  X(110, INCOMPLETE_CASE                 , WARNING   , GOES_ON, LOCATED  , EVERY, 0, "incomplete patterns in \"case\" instruction") \
  X(111, POSSIBLY_INCOMPLETE_CASE        , WARNING   , GOES_ON, LOCATED  , EVERY, 0, "possibly incomplete patterns in \"case\" instruction") \
  X(112, FIELD_TYPES_DIFFER              , ERROR     , DELAYED, LOCATED  , EVERY, 3, "multiple fields %s with different types in definition of %s %s") \
  X(113, PROCESS_IN_OUT_LOOPING          , ERROR     , DELAYED, LOCATED  , EVERY, 0, "process with \"in out\" parameter(s) but looping infinitely") \
  X(114, IN_OUT_NO_TERMINATION           , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "%s with \"in out\" parameter(s) but no normal termination") \
  X(115, FORBIDDEN_TYPE_PRAGMA           , ERROR     , DELAYED, LOCATED  , EVERY, 3, "forbidden pragma !%s for %s type %s") \
  X(116, LOOP_AT_MOST_ONCE               , WARNING   , GOES_ON, LOCATED  , EVERY, 0, "loop body is executed at most once") \
  X(117, IMPLICIT_UNEXPECTED_IN_FIELD    , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "implicit UNEXPECTED event in field %s") \
  X(118, LACKS_FUNCTION_FOR_OPERATION    , ERROR     , DELAYED, LOCATED  , EVERY, 4, "type %s lacks function \"%s\" needed by \"%s\" for type %s") \
  X(119, MISSING_PARENTHESES             , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "missing parentheses to disambiguate priority between \"%s\" and \"%s\"") \
  X(120, MISSING_IN_OUT_QUALIFIER        , ERROR     , DELAYED, LOCATED  , EVERY, 1, "missing \".in\" or \".out\" after \"in out\" parameter %s") \
  X(121, MAY_NOT_RETURN_VALUE            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "function %s may terminate without returning a value") \
  X(122, LACKS_FUNCTION_FOR_TYPE         , ERROR     , DELAYED, LOCATED  , EVERY, 4, "type %s lacks function \"%s\" needed by %s type %s") \
  X(123, LACKS_WITH_FOR_FIELD            , ERROR     , DELAYED, LOCATED  , EVERY, 3, "type %s lacks \"with %s\" to enable field %s") \
  X(124, EVENT_INCORRECT_TYPE            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "event %s used with incorrect type") \
  X(125, NON_ARRAY_VALUE_ACCESS          , ERROR     , DELAYED, LOCATED  , EVERY, 0, "array access applied to non-array value") \
  X(126, NON_ARRAY_VARIABLE_ACCESS       , ERROR     , DELAYED, LOCATED  , EVERY, 0, "array access applied to non-array variable") \
  X(127, ARRAY_ASSIGNED_INCORRECT_TYPE   , ERROR     , DELAYED, LOCATED  , EVERY, 0, "array assigned with incorrect type") \
  X(128, NON_NATURAL_INDEX               , ERROR     , DELAYED, LOCATED  , EVERY, 0, "non-natural array index") \
  X(129, AS_INCORRECT_TYPE               , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"as\" used with incorrect type") \
  X(130, VARIABLE_ASSIGNED_INCORRECT_TYPE, ERROR     , DELAYED, LOCATED  , EVERY, 0, "variable assigned with incorrect type") \
  X(131, CASE_PATTERN_INCORRECT_TYPE     , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"case\" pattern with incorrect type") \
  X(132, INCORRECT_WHEN_EXPANDING        , ERROR     , DELAYED, LOCATED  , EVERY, 3, "%s %s with incorrect %s (when expanding \"...\")") \
  X(133, EVENT_CHANNEL_MISMATCH          , ERROR     , DELAYED, LOCATED  , EVERY, 4, "event %s %s channel %s%s") \
  X(134, INCORRECT_FIELD_ACCESS          , ERROR     , DELAYED, LOCATED  , EVERY, 0, "incorrect field access") \
  X(135, INCORRECT_FIELD_UPDATE          , ERROR     , DELAYED, LOCATED  , EVERY, 0, "incorrect field update") \
  X(136, FOR_CONDITION_INCORRECT_TYPE    , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"for\" condition with incorrect type") \
  X(137, FUNCTION_INCORRECT_PROFILE      , ERROR     , DELAYED, LOCATED  , EVERY, 1, "function %s called with incorrect profile") \
  X(138, CONDITION_INCORRECT_TYPE        , ERROR     , DELAYED, LOCATED  , EVERY, 1, "\"%s\" condition with incorrect type") \
  X(139, IF_CONDITION_INCORRECT_TYPE     , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"if\" condition with incorrect type") \
  X(140, LIST_ELEMENT_INCORRECT_TYPE     , ERROR     , DELAYED, LOCATED  , EVERY, 0, "list element with incorrect type") \
  X(141, OF_INCORRECT_TYPE               , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"of\" used with incorrect type") \
  X(142, PROCESS_INCORRECT_PROFILE       , ERROR     , DELAYED, LOCATED  , EVERY, 1, "process %s called with incorrect profile") \
  X(143, IMPROPER_QUALIFIER              , ERROR     , DELAYED, LOCATED  , EVERY, 3, "\".%s\" improperly used with \"%s\" parameter %s") \
  X(144, RANGE_BOUND_INCORRECT_TYPE      , ERROR     , DELAYED, LOCATED  , EVERY, 1, "range %s bound with incorrect type") \
  X(145, RESULT_OUTSIDE_FUNCTION         , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"result\" improperly used outside function returning a result") \
  X(146, RETURN_INCORRECT_TYPE           , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"return\" used with incorrect type") \
  X(147, WHERE_CONDITION_INCORRECT_TYPE  , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"where\" condition with incorrect type") \
  X(148, WHILE_CONDITION_INCORRECT_TYPE  , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"while\" condition with incorrect type") \
  X(149, REPEATED_OUT_ARGUMENT           , ERROR     , DELAYED, LOCATED  , EVERY, 1, "multiple occurrences of variable %s in \"[in] out\" parameters") \
  X(150, RESULT_AS_OUT_ARGUMENT          , ERROR     , DELAYED, LOCATED  , EVERY, 1, "result variable %s also used as \"[in] out\" parameter") \
  X(151, FUNCTION_LOOPING                , ERROR     , DELAYED, LOCATED  , EVERY, 0, "function looping infinitely") \
  X(152, PATTERN_IN_NON_CONSTRUCTOR      , ERROR     , DELAYED, LOCATED  , EVERY, 2, "pattern with %s in argument of non-constructor function %s") \
  X(153, REPEATED_PATTERN_VARIABLE       , ERROR     , DELAYED, LOCATED  , EVERY, 1, "multiple occurrences of variable %s in pattern") \
  X(154, PROCESS_OUT_LOOPING             , ERROR     , DELAYED, LOCATED  , EVERY, 0, "process with \"out\" parameter(s) but looping infinitely") \
  X(155, OUT_NO_TERMINATION              , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "%s with \"out\" parameter(s) but no normal termination") \
  X(156, FUNCTION_CLASHES_WITH_CONSTANT  , ERROR     , DELAYED, LOCATED  , EVERY, 2, "function %s clashes with the constant of the same type %s") \
  X(157, RESULT_NO_TERMINATION           , WARNING   , GOES_ON, LOCATED  , EVERY, 0, "function with result but no normal termination") \
  X(158, SYNCHRONIZED_IN_ONE_BRANCH      , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "event %s synchronized in only one \"par\" branch") \
  X(159, SPECIAL_WITHOUT_RESULT          , ERROR     , DELAYED, LOCATED  , EVERY, 1, "function %s with special identifier but no result type") \
  X(160, SPECIAL_WITH_OUT_PARAMETERS     , ERROR     , DELAYED, LOCATED  , EVERY, 1, "function %s with special identifier and \"out\", \"out var\", or \"in out\" parameter(s)") \
  X(161, SUPERFLUOUS_PARAMETER_ELLIPSIS  , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "superfluous \"...\" after all %s parameters have been listed") \
  X(162, SUPERFLUOUS_FIELD_ELLIPSIS      , WARNING   , GOES_ON, LOCATED  , EVERY, 0, "superfluous \"...\" after all fields have been listed") \
  X(163, SUPERFLUOUS_PATTERNS            , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "superfluous pattern(s) after the %s pattern") \
  X(164, REPEATED_USE_VARIABLE           , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "variable \"%s\" occurs twice in \"use\"") \
  X(165, NOT_DECLARED_WHEN_EXPANDING     , ERROR     , DELAYED, LOCATED  , EVERY, 2, "%s %s is not declared (when expanding \"...\")") \
  X(166, RETURN_WITH_VALUE               , ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"return\" followed by a value in a function without result") \
  X(167, UNEXPECTED_OFFER                , ERROR     , DELAYED, LOCATED  , EVERY, 1, "unexpected offer \"!?%s\"") \
  X(168, UNEXPECTED_WHERE                , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "unexpected \"where\" in %s%s (no variable before this condition)") \
  X(169, MISSING_CONSTRUCTORS            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "missing constructor(s) for brace list of %ss") \
  X(170, UNPRODUCTIVE_TYPE               , ERROR     , DELAYED, LOCATED  , EVERY, 1, "unproductive type %s") \
  X(171, MAY_NOT_ASSIGN_PARAMETER        , ERROR     , DELAYED, LOCATED  , EVERY, 3, "%s %s may return without assigning parameter %s") \
  X(172, ILLEGAL_FOR_INIT                , ERROR     , NOW    , LOCATED  , EVERY, 1, "illegal %s in initialization of \"for\" loop") \
  X(173, ILLEGAL_FOR_STEP                , ERROR     , NOW    , LOCATED  , EVERY, 1, "illegal %s in \"by\" clause of \"for\" loop") \
  X(174, ARRAY_MAY_BE_UNINITIALIZED      , ERROR     , DELAYED, LOCATED  , EVERY, 1, "array %s may be (partially) uninitialized") \
  X(175, MAY_BE_UNINITIALIZED            , ERROR     , DELAYED, LOCATED  , EVERY, 1, "variable %s may be uninitialized") \
  X(176, NEVER_ACCESSED                  , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "%s %s never accessed") \
  X(177, HANDLER_NEVER_EXECUTED          , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "handler for event %s never executed") \
  X(178, IN_OUT_NEVER_USED               , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in out\" parameter %s never used nor assigned") \
  X(179, LABEL_NEVER_USED                , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "loop label %s never used") \
  X(180, NOT_ACCESSED_IN_BRANCH          , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "synchronized event %s not accessed in %s \"par\" branch") \
  X(181, NEVER_USED                      , WARNING   , GOES_ON, LOCATED  , EVERY, 2, "%s %s never used") \
  X(182, USELESS_ASSIGNMENT              , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "useless assignment to %s") \
  X(183, USELESS_QUESTION_MARK           , WARNING   , GOES_ON, LOCATED  , EVERY, 1, "useless \"?\" symbol before %soffer (no variable present)") \
  X(184, UNSATISFIABLE_NOPOINTER         , ERROR     , DELAYED, LOCATED  , EVERY, 0, "unsatisfiable constraints set by pragmas !nopointer") \
  X(185, NOPOINTER_SELF_RECURSIVE        , ERROR     , DELAYED, LOCATED  , EVERY, 1, "forbidden pragma !nopointer for self-recursive type %s") \
  X(186, MISSING_EXTERNAL_FILE           , WARNING   , GOES_ON, UNLOCATED, EVERY, 2, "missing file %s for external %s") \
  X(187, OBSOLETE_EXTERNAL_FILE          , WARNING   , GOES_ON, UNLOCATED, EVERY, 2, "obsolete file %s (should be named %s)") \
  X(188, NOW_TAKES_PRIORITY              , HIGHLIGHT , GOES_ON, LOCATED  , EVERY, 2, "\"%s\" takes priority over \"%s\" since Molven 3.3") \
  X(189, NO_LONGER_TAKES_PRIORITY        , HIGHLIGHT , GOES_ON, LOCATED  , EVERY, 2, "\"%s\" no longer takes priority over \"%s\" since Molven 3.3") \
  X(190, MEMORY_SHORTAGE                 , ERROR     , NOW    , UNLOCATED, EVERY, 0, "shortage of allocated memory") \
  X(191, FILE_NAME_TOO_LONG              , ERROR     , NOW    , UNLOCATED, EVERY, 2, "file name \"%s\" is too long (maximum length is %u)") \
  X(192, CONTROL_CHARACTER_IN_FILE_NAME  , ERROR     , NOW    , LOCATED  , EVERY, 1, "%s file name contains a control character") \
  X(193, INCLUDED_FILE_NAME_TOO_LONG     , ERROR     , NOW    , LOCATED  , EVERY, 2, "%s file name is too long (maximum length is %u)") \
  X(194, MISSING_IMPLEMENTEDBY_WITH_GUARANTEES, ERROR, DELAYED, LOCATED  , EVERY, 1, "external function %s with \"require\" or \"ensure\" clause(s) but no pragma !implementedby") \
  X(195, CANNOT_OPEN                     , ERROR     , NOW    , UNLOCATED, EVERY, 2, "cannot open \"%s\": %s") \
  X(197, C_FILE_NOT_INDENTED             , WARNING   , GOES_ON, UNLOCATED, EVERY, 2, "file \"%s\" is left unindented: %s")

// MSG_<NAME>: the number of each message.
enum MESSAGE : MESSAGE_NUMBER {
#define MOLVEN_MESSAGE_NAME(number, name, c, s, p, r, n, format) MSG_##name = number,
  MOLVEN_MESSAGES(MOLVEN_MESSAGE_NAME)
#undef MOLVEN_MESSAGE_NAME
};

// Highest message number; a larger number prints "bug: unknown error code".
constexpr MESSAGE_NUMBER MESSAGE_NUMBER_LAST = 197;

// Location arguments of a message without location.
extern const char NO_FILE[1024];
constexpr uint32_t NO_LINE = 0;

// Delayed errors signalled since INIT_ERRORS, and the messages printed so far.
extern uint32_t DELAYED_ERROR_COUNT;
extern bool MESSAGE_PRINTED[MESSAGE_NUMBER_LAST + 1];

// ------------------------------------------------------------- the table

namespace message_table {

// Row flags of the table, spelled as the table spells them.
constexpr MESSAGE_CLASS ERROR = CLASS_ERROR;
constexpr MESSAGE_CLASS WARNING = CLASS_WARNING;
constexpr MESSAGE_CLASS HIGHLIGHT = CLASS_HIGHLIGHT_WARNING;
constexpr MESSAGE_CLASS LIMITATION = CLASS_LIMITATION;
constexpr MESSAGE_CLASS BUG = CLASS_BUG;
enum STOP { GOES_ON, NOW, DELAYED };
enum PLACE { UNLOCATED, LOCATED };
enum REPETITION { EVERY, ONCE };

struct ROW {
  bool DEFINED;
  MESSAGE_ATTRIBUTES ATTRIBUTES;
};

constexpr ROW make_row(MESSAGE_CLASS c, STOP s, PLACE p, REPETITION r, unsigned arguments,
                       const char *format) {
  return {true, {c, format, s != GOES_ON, s == DELAYED, p == LOCATED, r == ONCE, arguments}};
}

// The rows indexed by number.
struct TABLE {
  ROW ROWS[MESSAGE_NUMBER_LAST + 1];
  constexpr TABLE() : ROWS{} {
#define MOLVEN_MESSAGE_ROW(number, name, c, s, p, r, n, format) \
    ROWS[number] = make_row(c, s, p, r, n, format);
    MOLVEN_MESSAGES(MOLVEN_MESSAGE_ROW)
#undef MOLVEN_MESSAGE_ROW
  }
};

inline constexpr TABLE ROWS;

} // namespace message_table

// The attributes of a message number; a number that no row defines gets
// CLASS_BUG, "unknown error code", located, not fatal, with no values.
MESSAGE_ATTRIBUTES GET_MESSAGE_ATTRIBUTES(MESSAGE_NUMBER code);

// ------------------------------------------------------------- printing

// Prints MESSAGE located at FILENAME:LINE (NO_FILE/NO_LINE for an unlocated
// one) with the values its format takes, then applies its effect: returns,
// counts a delayed error, or ends the run through FATAL_EXIT.  The printer
// under the typed calls below, which check the values; call it directly
// only where a message is chosen at run time.
void SIGNAL_ERROR(MESSAGE message, const char *filename, uint32_t line, ...);

// Clears the delayed-error count and the printed flags; once, at start-up.
void INIT_ERRORS();

// Ends the run (FATAL_EXIT) when delayed errors are pending.
void STOP_IF_DELAYED_ERRORS();

// Message 190 "shortage of allocated memory", which ends the run with
// status 1: the one end of every memory shortage of the compiler, its own
// allocations', the tree's, the parser runtime's and the C++ library's.
[[noreturn]] void MEMORY_SHORTAGE();

// ------------------------------------------------------------ typed calls
// REPORT (MSG_<NAME>, location, values...): a located message at a
// SOURCE_LOCATION, whose file name (GET_FILE_NAME) and line are found here.
// REPORT_AT (MSG_<NAME>, file name, line, values...): a located message
// where there is no location to give (the token being scanned, a line
// beyond a location's field).
// REPORT_UNLOCATED (MSG_<NAME>, values...): a message without location.
// Each fails to compile when the message takes another number of values,
// when a value does not fit its conversion (%s a text, %u an unsigned
// number, %d an int; a wider integer, a bool or an enumeration must be
// converted by the caller), or when the message is located and the call
// gives no place, or the reverse.

#define REPORT(message, ...) REPORT_MESSAGE<message>(__VA_ARGS__)
#define REPORT_AT(message, ...) REPORT_MESSAGE_AT<message>(__VA_ARGS__)
#define REPORT_UNLOCATED(message, ...) REPORT_UNLOCATED_MESSAGE<message>(__VA_ARGS__)

namespace message_table {

constexpr const MESSAGE_ATTRIBUTES &attributes(MESSAGE m) { return ROWS.ROWS[m].ATTRIBUTES; }

// The conversion letter of value I of FORMAT ('s', 'u' or 'd'), or 0 when
// the format has fewer conversions.  "%%" converts nothing.
constexpr char conversion(const char *format, size_t i) {
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    if (i == 0) return *p;
    --i;
  }
  return 0;
}

template <typename V> constexpr bool is_number = std::is_integral_v<V> && !std::is_same_v<V, bool>;

// Whether a value of type V may be printed by conversion C.
template <typename V> constexpr bool fits(char c) {
  using T = std::decay_t<V>;
  switch (c) {
  case 's': return std::is_convertible_v<T, const char *> && !std::is_same_v<T, std::nullptr_t>;
  case 'u': return is_number<T> && std::is_unsigned_v<T> && sizeof(T) <= sizeof(unsigned);
  case 'd': return is_number<T> && std::is_signed_v<T> && sizeof(T) <= sizeof(int);
  default: return false;
  }
}

template <MESSAGE M, typename... V, size_t... I>
constexpr bool values_fit(std::index_sequence<I...>) {
  return (fits<V>(conversion(attributes(M).FORMAT, I)) && ...);
}

template <MESSAGE M, typename... V> constexpr void check_values() {
  static_assert(ROWS.ROWS[M].DEFINED, "no such message");
  static_assert(sizeof...(V) == attributes(M).ARGUMENTS,
                "REPORT: the message takes another number of values");
  static_assert(values_fit<M, V...>(std::index_sequence_for<V...>()),
                "REPORT: a value does not fit its conversion (%s a text, %u unsigned, %d int)");
}

// A value as its conversion reads it from the argument list.
inline const char *printed(const char *text) { return text; }
template <typename V, std::enable_if_t<std::is_unsigned_v<V>, int> = 0> unsigned printed(V n) {
  return n;
}
template <typename V, std::enable_if_t<std::is_signed_v<V>, int> = 0> int printed(V n) { return n; }

} // namespace message_table

template <MESSAGE M, typename... V> void REPORT_MESSAGE(SOURCE_LOCATION at, V... values) {
  static_assert(message_table::attributes(M).LOCATION,
                "REPORT: the message has no location; use REPORT_UNLOCATED");
  message_table::check_values<M, V...>();
  SIGNAL_ERROR(M, GET_FILE_NAME(LOCATION_FILE_INDEX(at)), LOCATION_LINE(at),
               message_table::printed(values)...);
}

template <MESSAGE M, typename... V>
void REPORT_MESSAGE_AT(const char *file_name, uint32_t line, V... values) {
  static_assert(message_table::attributes(M).LOCATION,
                "REPORT_AT: the message has no location; use REPORT_UNLOCATED");
  message_table::check_values<M, V...>();
  SIGNAL_ERROR(M, file_name, line, message_table::printed(values)...);
}

template <MESSAGE M, typename... V> void REPORT_UNLOCATED_MESSAGE(V... values) {
  static_assert(!message_table::attributes(M).LOCATION,
                "REPORT_UNLOCATED: the message is located; use REPORT or REPORT_AT");
  message_table::check_values<M, V...>();
  SIGNAL_ERROR(M, NO_FILE, NO_LINE, message_table::printed(values)...);
}
