// Numbered messages: the one way the compiler reports a diagnostic.
//
// Every message is one row of MOLVEN_MESSAGES below: its number, its class,
// what it does to the run (goes on, stops now, or stops at the end of the
// current phase), whether it begins with a source location, whether it is
// printed at most once per run, how many values its format takes, and the
// format itself.  The printer and its unit test walk this one table.
// Numbers are never reused; 1 and 22 are unused.
#pragma once

#include <cstdint>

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

// Columns: number, class, stop, location, repetition, values, format.
//   class      ERROR, WARNING, HIGHLIGHT (printed "WARNING"), LIMITATION, BUG
//   stop       GOES_ON, NOW (stop inside SIGNAL_ERROR), DELAYED (stop at the
//              driver's next STOP_IF_DELAYED_ERRORS)
//   location   LOCATED ("file:line: ") or UNLOCATED ("molven: ")
//   repetition EVERY (printed at each call) or ONCE (once per run)
#define MOLVEN_MESSAGES(X) \
  X(  0, WARNING   , GOES_ON, UNLOCATED, EVERY, 1, "unknown option \"%s\" (ignored)") \
  X(  2, ERROR     , NOW    , UNLOCATED, EVERY, 0, "missing \".kdr\" file on the command line") \
  X(  3, ERROR     , NOW    , UNLOCATED, EVERY, 0, "too many \".kdr\" files on the command line") \
  X(  4, ERROR     , NOW    , UNLOCATED, EVERY, 1, "too long \".kdr\" file name (maximum length is %u)") \
  X(  5, ERROR     , NOW    , UNLOCATED, EVERY, 1, "standard library \"%s\" is unreadable") \
  X(  6, BUG       , NOW    , UNLOCATED, EVERY, 1, "predefined functions for scheme \"%s\" are unreadable") \
  X(  7, ERROR     , NOW    , UNLOCATED, EVERY, 1, "file \"%s\" is not readable") \
  X(  8, ERROR     , NOW    , UNLOCATED, EVERY, 1, "file \"%s\" is not writable") \
  X(  9, ERROR     , NOW    , LOCATED  , EVERY, 2, "%s file \"%s\" is not readable") \
  X( 10, ERROR     , NOW    , LOCATED  , EVERY, 1, "cyclic inclusion of %s files") \
  X( 11, LIMITATION, GOES_ON, LOCATED  , ONCE , 1, "too many lines (maximum is %u)") \
  X( 12, LIMITATION, NOW    , UNLOCATED, EVERY, 1, "too many included libraries (maximum is %u)") \
  X( 13, BUG       , NOW    , LOCATED  , EVERY, 0, "unrecognized \"library\"...\"end library\" directive") \
  X( 14, BUG       , NOW    , LOCATED  , EVERY, 1, "unexpected problem after parsing %s") \
  X( 15, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "module \"%s\" is imported twice") \
  X( 16, ERROR     , NOW    , LOCATED  , EVERY, 4, "\"select\" (%u occurrence%s) cannot be mixed with \"alt\" (%u occurrence%s)") \
  X( 17, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "\"case ... in var\" is deprecated and should be replaced by \"case ... var\" (%u occurrence%s found)") \
  X( 18, ERROR     , NOW    , LOCATED  , EVERY, 1, "too large natural constant %s") \
  X( 19, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "\"eval\" before function calls with results in behaviours is deprecated and should be removed (%u occurrence%s found)") \
  X( 20, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "\"eval\" before function calls in instructions is deprecated and should be removed (%u occurrence%s found)") \
  X( 21, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "\"raise\" before event declaration is deprecated and should be removed (%u occurrence%s found)") \
  X( 23, ERROR     , NOW    , LOCATED  , EVERY, 2, "module must be named \"%s\" rather than \"%s\"") \
  X( 24, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "module should be named \"%s\" rather than \"%s\"") \
  X( 25, ERROR     , NOW    , LOCATED  , EVERY, 0, "module name does not match its file name") \
  X( 26, ERROR     , NOW    , UNLOCATED, EVERY, 1, "\"%s\" is syntactically incorrect") \
  X( 27, BUG       , NOW    , UNLOCATED, EVERY, 0, "improper append of event lists") \
  X( 28, BUG       , NOW    , UNLOCATED, EVERY, 0, "improper append of module lists") \
  X( 29, BUG       , NOW    , UNLOCATED, EVERY, 0, "improper append of variable lists") \
  X( 30, BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for channel %s") \
  X( 31, BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for event %s") \
  X( 32, BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for function %s") \
  X( 33, BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for loop %s") \
  X( 34, BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for module %s") \
  X( 35, BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for process %s") \
  X( 36, BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for type %s") \
  X( 37, BUG       , NOW    , LOCATED  , EVERY, 1, "redundant binding for variable %s") \
  X( 38, BUG       , NOW    , LOCATED  , EVERY, 0, "unknown argument discriminant") \
  X( 39, BUG       , NOW    , LOCATED  , EVERY, 0, "unexpected constant discriminant") \
  X( 40, ERROR     , DELAYED, LOCATED  , EVERY, 5, "pragma !implementedby \"LOTOS:%s\" already used for %s %s at %s:%u") \
  X( 41, ERROR     , DELAYED, LOCATED  , EVERY, 2, "pragma !%s%s already present") \
  X( 42, WARNING   , GOES_ON, LOCATED  , EVERY, 3, "missing pragma !implementedby%s for external %s %s") \
  X( 43, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "missing clause: with %s !implementedby \"C:...\"") \
  X( 44, ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, C identifier %s already defined") \
  X( 45, ERROR     , DELAYED, LOCATED  , EVERY, 2, "illegal C identifier \"%s\" in pragma !%s") \
  X( 46, ERROR     , DELAYED, LOCATED  , EVERY, 2, "illegal LOTOS identifier \"%s\" in pragma !%s") \
  X( 47, ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, invalid C identifier %s (keyword or standard macro of the C language)") \
  X( 48, ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, invalid LOTOS identifier %s (keyword of the LOTOS language)") \
  X( 49, ERROR     , DELAYED, LOCATED  , EVERY, 0, "external LOTOS function with \"out\" or \"in out\" parameter") \
  X( 50, ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, invalid C identifier %s (forbidden prefix \"MOLVEN_\")") \
  X( 51, ERROR     , DELAYED, LOCATED  , EVERY, 2, "in pragma !%s, invalid LOTOS identifier %s (forbidden prefix \"KDR_\")") \
  X( 52, ERROR     , DELAYED, LOCATED  , EVERY, 1, "empty definition for non-external function %s") \
  X( 53, ERROR     , DELAYED, LOCATED  , EVERY, 1, "non-empty, non-null definition for external function %s") \
  X( 54, ERROR     , DELAYED, LOCATED  , EVERY, 1, "empty definition for non-external type %s") \
  X( 55, ERROR     , DELAYED, LOCATED  , EVERY, 2, "unexpected pragma !external for %s type %s") \
  X( 56, ERROR     , DELAYED, LOCATED  , EVERY, 1, "unexpected pragma !external for predefined operation %s") \
  X( 57, ERROR     , DELAYED, LOCATED  , EVERY, 4, "%s function %s in \"with\" clause of %s %s") \
  X( 58, WARNING   , GOES_ON, LOCATED  , EVERY, 3, "useless clause \"with %s\" in %s %s") \
  X( 59, ERROR     , DELAYED, LOCATED  , EVERY, 3, "multiple occurrences of function %s in the \"with\" clause of %s %s") \
  X( 60, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "useless pragma !external for function %s of external type") \
  X( 61, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "redundant clause \"with %s\" for type %s (already present for the module)") \
  X( 62, ERROR     , DELAYED, LOCATED  , EVERY, 2, "pragma !%s incompatible with !%s") \
  X( 63, ERROR     , DELAYED, LOCATED  , EVERY, 1, "forbidden pragma !list for non-list type %s") \
  X( 64, ERROR     , DELAYED, LOCATED  , EVERY, 2, "illegal value %d for pragma !%s") \
  X( 65, ERROR     , DELAYED, LOCATED  , EVERY, 1, "illegal value \"%s\" for pragma !update") \
  X( 66, ERROR     , DELAYED, LOCATED  , EVERY, 2, "unsupported language \"%s\" for pragma %s") \
  X( 67, ERROR     , DELAYED, LOCATED  , EVERY, 1, "forbidden declaration of event %s") \
  X( 68, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "infix operator \"%s\" has a different priority than built-in \"%s\"") \
  X( 69, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "%s interpreted as event (might be a process)") \
  X( 70, ERROR     , DELAYED, LOCATED  , EVERY, 4, "%s %s is already declared at %s:%u") \
  X( 71, ERROR     , DELAYED, LOCATED  , EVERY, 5, "%s %s is already defined%s at %s:%u") \
  X( 72, ERROR     , DELAYED, LOCATED  , EVERY, 2, "%s %s is not declared") \
  X( 73, ERROR     , DELAYED, LOCATED  , EVERY, 2, "%s %s is not defined") \
  X( 74, LIMITATION, NOW    , LOCATED  , EVERY, 0, "functions not yet fully implemented") \
  X( 75, LIMITATION, NOW    , LOCATED  , EVERY, 0, "processes not yet fully implemented") \
  X( 76, LIMITATION, NOW    , LOCATED  , EVERY, 0, "types not yet fully implemented") \
  X( 77, LIMITATION, NOW    , LOCATED  , EVERY, 0, "values not yet fully implemented") \
  X( 78, BUG       , NOW    , LOCATED  , EVERY, 0, "missing type definition in scheme") \
  X( 79, ERROR     , DELAYED, LOCATED  , EVERY, 2, "branch with %u pattern(s) in a \"case\" with %u value(s)") \
  X( 80, ERROR     , DELAYED, LOCATED  , EVERY, 2, "multiple occurrences of %s %s before \"->\"") \
  X( 81, ERROR     , DELAYED, LOCATED  , EVERY, 0, "action with ambiguous type") \
  X( 82, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"case\" value with ambiguous type") \
  X( 83, ERROR     , DELAYED, LOCATED  , EVERY, 1, "ambiguous type for brace list of %ss") \
  X( 84, ERROR     , DELAYED, LOCATED  , EVERY, 0, "ambiguous overloaded function or constant") \
  X( 85, ERROR     , DELAYED, LOCATED  , EVERY, 0, "ambiguous \"...\" in \"ensure\" clause") \
  X( 86, ERROR     , DELAYED, LOCATED  , EVERY, 1, "ambiguous call to overloaded function %s") \
  X( 87, ERROR     , DELAYED, LOCATED  , EVERY, 0, "offer with ambiguous type") \
  X( 88, ERROR     , DELAYED, LOCATED  , EVERY, 1, "read-write conflict for variable %s") \
  X( 89, ERROR     , DELAYED, LOCATED  , EVERY, 1, "write-write conflict for variable %s") \
  X( 90, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "unreachable %s (dead code) after %s") \
  X( 91, ERROR     , DELAYED, LOCATED  , EVERY, 1, "array type %s with empty index range") \
  X( 92, WARNING   , GOES_ON, LOCATED  , EVERY, 0, "empty field update") \
  X( 93, ERROR     , DELAYED, LOCATED  , EVERY, 1, "range type %s with empty range") \
  X( 94, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in out\" parameter %s never modified (should be an \"in\" parameter)") \
  X( 95, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in var\" parameter %s never modified (should be an \"in\" parameter)") \
  X( 96, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in\" parameter %s modified (should be an \"in var\" parameter)") \
  X( 97, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in out\" parameter %s modified before used (should be an \"out\" parameter)") \
  X( 98, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"out var\" parameter %s never used (should be an \"out\" parameter)") \
  X( 99, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in out\" parameter %s modified before used (should be an \"out var\" parameter)") \
  X(100, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"out\" parameter %s both used and modified (should be an \"out var\" parameter)") \
  X(101, ERROR     , DELAYED, LOCATED  , EVERY, 1, "\"return\" without value in a function with result of type %s") \
  X(102, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in var\" parameter %s modified before used (should be a local variable)") \
  X(103, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in\" parameter %s modified before used (should be a local variable)") \
  X(104, ERROR     , DELAYED, LOCATED  , EVERY, 2, "forbidden argument \"%s%s\" causing side effect in value") \
  X(105, ERROR     , DELAYED, LOCATED  , EVERY, 2, "forbidden argument \"%s%s\" causing side effect in value (when expanding \"...\")") \
  X(106, ERROR     , DELAYED, LOCATED  , EVERY, 2, "\"%s.%s\" allowed only in \"ensure\" clause") \
  X(107, ERROR     , DELAYED, LOCATED  , EVERY, 1, "forbidden type %s for range type") \
  X(108, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"result\" allowed only in \"ensure\" clause") \
  X(109, ERROR     , DELAYED, LOCATED  , EVERY, 1, "field %s may not raise an event") \
  X(110, WARNING   , GOES_ON, LOCATED  , EVERY, 0, "incomplete patterns in \"case\" instruction") \
  X(111, WARNING   , GOES_ON, LOCATED  , EVERY, 0, "possibly incomplete patterns in \"case\" instruction") \
  X(112, ERROR     , DELAYED, LOCATED  , EVERY, 3, "multiple fields %s with different types in definition of %s %s") \
  X(113, ERROR     , DELAYED, LOCATED  , EVERY, 0, "process with \"in out\" parameter(s) but looping infinitely") \
  X(114, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "%s with \"in out\" parameter(s) but no normal termination") \
  X(115, ERROR     , DELAYED, LOCATED  , EVERY, 3, "forbidden pragma !%s for %s type %s") \
  X(116, WARNING   , GOES_ON, LOCATED  , EVERY, 0, "loop body is executed at most once") \
  X(117, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "implicit UNEXPECTED event in field %s") \
  X(118, ERROR     , DELAYED, LOCATED  , EVERY, 4, "type %s lacks function \"%s\" needed by \"%s\" for type %s") \
  X(119, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "missing parentheses to disambiguate priority between \"%s\" and \"%s\"") \
  X(120, ERROR     , DELAYED, LOCATED  , EVERY, 1, "missing \".in\" or \".out\" after \"in out\" parameter %s") \
  X(121, ERROR     , DELAYED, LOCATED  , EVERY, 1, "function %s may terminate without returning a value") \
  X(122, ERROR     , DELAYED, LOCATED  , EVERY, 4, "type %s lacks function \"%s\" needed by %s type %s") \
  X(123, ERROR     , DELAYED, LOCATED  , EVERY, 3, "type %s lacks \"with %s\" to enable field %s") \
  X(124, ERROR     , DELAYED, LOCATED  , EVERY, 1, "event %s used with incorrect type") \
  X(125, ERROR     , DELAYED, LOCATED  , EVERY, 0, "array access applied to non-array value") \
  X(126, ERROR     , DELAYED, LOCATED  , EVERY, 0, "array access applied to non-array variable") \
  X(127, ERROR     , DELAYED, LOCATED  , EVERY, 0, "array assigned with incorrect type") \
  X(128, ERROR     , DELAYED, LOCATED  , EVERY, 0, "non-natural array index") \
  X(129, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"as\" used with incorrect type") \
  X(130, ERROR     , DELAYED, LOCATED  , EVERY, 0, "variable assigned with incorrect type") \
  X(131, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"case\" pattern with incorrect type") \
  X(132, ERROR     , DELAYED, LOCATED  , EVERY, 3, "%s %s with incorrect %s (when expanding \"...\")") \
  X(133, ERROR     , DELAYED, LOCATED  , EVERY, 4, "event %s %s channel %s%s") \
  X(134, ERROR     , DELAYED, LOCATED  , EVERY, 0, "incorrect field access") \
  X(135, ERROR     , DELAYED, LOCATED  , EVERY, 0, "incorrect field update") \
  X(136, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"for\" condition with incorrect type") \
  X(137, ERROR     , DELAYED, LOCATED  , EVERY, 1, "function %s called with incorrect profile") \
  X(138, ERROR     , DELAYED, LOCATED  , EVERY, 1, "\"%s\" condition with incorrect type") \
  X(139, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"if\" condition with incorrect type") \
  X(140, ERROR     , DELAYED, LOCATED  , EVERY, 0, "list element with incorrect type") \
  X(141, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"of\" used with incorrect type") \
  X(142, ERROR     , DELAYED, LOCATED  , EVERY, 1, "process %s called with incorrect profile") \
  X(143, ERROR     , DELAYED, LOCATED  , EVERY, 3, "\".%s\" improperly used with \"%s\" parameter %s") \
  X(144, ERROR     , DELAYED, LOCATED  , EVERY, 1, "range %s bound with incorrect type") \
  X(145, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"result\" improperly used outside function returning a result") \
  X(146, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"return\" used with incorrect type") \
  X(147, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"where\" condition with incorrect type") \
  X(148, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"while\" condition with incorrect type") \
  X(149, ERROR     , DELAYED, LOCATED  , EVERY, 1, "multiple occurrences of variable %s in \"[in] out\" parameters") \
  X(150, ERROR     , DELAYED, LOCATED  , EVERY, 1, "result variable %s also used as \"[in] out\" parameter") \
  X(151, ERROR     , DELAYED, LOCATED  , EVERY, 0, "function looping infinitely") \
  X(152, ERROR     , DELAYED, LOCATED  , EVERY, 2, "pattern with %s in argument of non-constructor function %s") \
  X(153, ERROR     , DELAYED, LOCATED  , EVERY, 1, "multiple occurrences of variable %s in pattern") \
  X(154, ERROR     , DELAYED, LOCATED  , EVERY, 0, "process with \"out\" parameter(s) but looping infinitely") \
  X(155, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "%s with \"out\" parameter(s) but no normal termination") \
  X(156, ERROR     , DELAYED, LOCATED  , EVERY, 2, "function %s clashes with the constant of the same type %s") \
  X(157, WARNING   , GOES_ON, LOCATED  , EVERY, 0, "function with result but no normal termination") \
  X(158, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "event %s synchronized in only one \"par\" branch") \
  X(159, ERROR     , DELAYED, LOCATED  , EVERY, 1, "function %s with special identifier but no result type") \
  X(160, ERROR     , DELAYED, LOCATED  , EVERY, 1, "function %s with special identifier and \"out\", \"out var\", or \"in out\" parameter(s)") \
  X(161, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "superfluous \"...\" after all %s parameters have been listed") \
  X(162, WARNING   , GOES_ON, LOCATED  , EVERY, 0, "superfluous \"...\" after all fields have been listed") \
  X(163, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "superfluous pattern(s) after the %s pattern") \
  X(164, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "variable \"%s\" occurs twice in \"use\"") \
  X(165, ERROR     , DELAYED, LOCATED  , EVERY, 2, "%s %s is not declared (when expanding \"...\")") \
  X(166, ERROR     , DELAYED, LOCATED  , EVERY, 0, "\"return\" followed by a value in a function without result") \
  X(167, ERROR     , DELAYED, LOCATED  , EVERY, 1, "unexpected offer \"!?%s\"") \
  X(168, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "unexpected \"where\" in %s%s (no variable before this condition)") \
  X(169, ERROR     , DELAYED, LOCATED  , EVERY, 1, "missing constructor(s) for brace list of %ss") \
  X(170, ERROR     , DELAYED, LOCATED  , EVERY, 1, "unproductive type %s") \
  X(171, ERROR     , DELAYED, LOCATED  , EVERY, 3, "%s %s may return without assigning parameter %s") \
  X(172, ERROR     , NOW    , LOCATED  , EVERY, 1, "illegal %s in initialization of \"for\" loop") \
  X(173, ERROR     , NOW    , LOCATED  , EVERY, 1, "illegal %s in \"by\" clause of \"for\" loop") \
  X(174, ERROR     , DELAYED, LOCATED  , EVERY, 1, "array %s may be (partially) uninitialized") \
  X(175, ERROR     , DELAYED, LOCATED  , EVERY, 1, "variable %s may be uninitialized") \
  X(176, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "%s %s never accessed") \
  X(177, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "handler for event %s never executed") \
  X(178, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "\"in out\" parameter %s never used nor assigned") \
  X(179, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "loop label %s never used") \
  X(180, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "synchronized event %s not accessed in %s \"par\" branch") \
  X(181, WARNING   , GOES_ON, LOCATED  , EVERY, 2, "%s %s never used") \
  X(182, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "useless assignment to %s") \
  X(183, WARNING   , GOES_ON, LOCATED  , EVERY, 1, "useless \"?\" symbol before %soffer (no variable present)") \
  X(184, ERROR     , DELAYED, LOCATED  , EVERY, 0, "unsatisfiable constraints set by pragmas !nopointer") \
  X(185, ERROR     , DELAYED, LOCATED  , EVERY, 1, "forbidden pragma !nopointer for self-recursive type %s") \
  X(186, WARNING   , GOES_ON, UNLOCATED, EVERY, 2, "missing file %s for external %s") \
  X(187, WARNING   , GOES_ON, UNLOCATED, EVERY, 2, "obsolete file %s (should be named %s)") \
  X(188, HIGHLIGHT , GOES_ON, LOCATED  , EVERY, 2, "\"%s\" takes priority over \"%s\" since Molven 3.3") \
  X(189, HIGHLIGHT , GOES_ON, LOCATED  , EVERY, 2, "\"%s\" no longer takes priority over \"%s\" since Molven 3.3") \
  X(190, ERROR     , NOW    , UNLOCATED, EVERY, 0, "shortage of allocated memory")

// Highest message number; a larger number prints "bug: unknown error code".
constexpr MESSAGE_NUMBER MESSAGE_NUMBER_LAST = 190;

// Location arguments of a message without location.
extern const char NO_FILE[1024];
constexpr uint32_t NO_LINE = 0;

// Delayed errors signalled since INIT_ERRORS, and the messages printed so far.
extern uint32_t DELAYED_ERROR_COUNT;
extern bool MESSAGE_PRINTED[MESSAGE_NUMBER_LAST + 1];

// The attributes of a message number; a number that no row defines gets
// CLASS_BUG, "unknown error code", located, not fatal, with no values.
MESSAGE_ATTRIBUTES GET_MESSAGE_ATTRIBUTES(MESSAGE_NUMBER code);

// Prints message CODE located at FILENAME:LINE (NO_FILE/NO_LINE for an
// unlocated one) with the values its format takes, then applies its effect:
// returns, counts a delayed error, or ends the run through FATAL_EXIT.
void SIGNAL_ERROR(MESSAGE_NUMBER code, const char *filename, uint32_t line, ...);

// Clears the delayed-error count and the printed flags; once, at start-up.
void INIT_ERRORS();

// Ends the run (FATAL_EXIT) when delayed errors are pending.
void STOP_IF_DELAYED_ERRORS();
