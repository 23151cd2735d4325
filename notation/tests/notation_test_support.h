// Hand-made trees for the tests of the notation printer and of the
// explanations: the string tables they need, a capture of what a printer
// writes, and builders of names, entities, values, patterns and lists.
#pragma once

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "base/string_tables.h"
#include "notation/notation_printer.h"

namespace notation_test {

// ------------------------------------------------------------ set-up

// The string tables and the include record (index 0 the predefined
// library, 1 the user's file) are opened once for the test program.
inline void open_tables_once() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
  qzstr_mngr(QZ_STR_INIT, &NAME_TABLE);
  qzstr_mngr(QZ_STR_INIT, &INCLUDED_FILE_TABLE);
  qzincl_mngr(QZ_INCL_SEPARATE, &INCLUDED_FILE_TABLE, "/opt/kdr/lib/keldar_predefined.kdr");
  qz_string_save(&INCLUDED_FILE_TABLE, "./m.kdr", 7);
}

// What BODY writes through the printer.
inline std::string shown(const std::function<void()> &body) {
  FILE *stream = tmpfile();
  SHOW_STREAM = stream;
  body();
  fflush(stream);
  std::string text;
  rewind(stream);
  for (int c; (c = getc(stream)) != EOF;) text += static_cast<char>(c);
  fclose(stream);
  SHOW_STREAM = nullptr;
  return text;
}

// ------------------------------------------------------ tree building

inline SPELLING name(const char *text, SOURCE_LOCATION location = 0) {
  return MAKE_SPELLING(text, location);
}

inline TYPE type(const char *text) { return xTYPE(name(text), nullptr); }

inline VARIABLE variable(const char *text, MODE mode = MODE_IN, TYPE t = nullptr) {
  return xVARIABLE(name(text), xVARIABLE_BINDING(mode, t != nullptr ? t : type("NAT"), false, 0));
}

inline CHANNEL channel(const char *text) { return xCHANNEL(name(text), nullptr); }

inline EVENT event(const char *text, const char *channel_name = "any") {
  return xEVENT(name(text), xEVENT_BINDING(channel(channel_name), 0, nullptr, nullptr));
}

inline FUNCTION function(const char *text) { return xFUNCTION(name(text), nullptr); }

// The list of ELEMENTS, in order.
template <typename LIST, typename ELEMENT>
inline LIST list_of(LIST (*nil)(), LIST (*cons)(ELEMENT, LIST),
                    std::initializer_list<ELEMENT> elements) {
  LIST l = nil();
  for (auto e = std::rbegin(elements); e != std::rend(elements); ++e) l = cons(*e, l);
  return l;
}

inline ARGUMENT_LIST arguments(std::initializer_list<ARGUMENT> elements) {
  return list_of(xARGUMENT_LIST_NIL, xARGUMENT_LIST_CONS, elements);
}

inline JUNCTION_LIST junctions(std::initializer_list<JUNCTION> elements) {
  return list_of(xJUNCTION_LIST_NIL, xJUNCTION_LIST_CONS, elements);
}

inline TYPE_LIST types(std::initializer_list<TYPE> elements) {
  return list_of(xTYPE_LIST_NIL, xTYPE_LIST_CONS, elements);
}

inline VARIABLE_LIST variables(std::initializer_list<VARIABLE> elements) {
  return list_of(xVARIABLE_LIST_NIL, xVARIABLE_LIST_CONS, elements);
}

inline VALUE_LIST values(std::initializer_list<VALUE> elements) {
  return list_of(xVALUE_LIST_NIL, xVALUE_LIST_CONS, elements);
}

inline ARGUMENT positional(VALUE v) { return A_VALUE(ABSENT_VARIABLE(), v); }
inline ARGUMENT positional(PATTERN p) { return A_PATTERN(ABSENT_VARIABLE(), p); }

inline VALUE nat(const char *digits) { return xV_CONSTANT(K_NATURAL(name(digits)), ANY_TYPE(), 0); }

inline VALUE use(VARIABLE x, QUALIFIER q = QUALIFIER_NONE) {
  return xV_VARIABLE(x, q, ANY_TYPE(), 0);
}

inline VALUE use(const char *text) { return use(variable(text)); }

// A prefix call F [J] (A), with the ellipses asked for.
inline VALUE call(const char *f, ARGUMENT_LIST a, JUNCTION_LIST j = xJUNCTION_LIST_NIL(),
                  bool junction_ellipsis = false, bool argument_ellipsis = false) {
  return xV_CALL(function(f), j, a, false, false, junction_ellipsis, argument_ellipsis, false,
                 ANY_TYPE(), 0);
}

inline VALUE call(const char *f, VALUE argument) {
  return call(f, arguments({positional(argument)}));
}

inline VALUE infix(VALUE left, const char *op, VALUE right,
                   JUNCTION_LIST j = xJUNCTION_LIST_NIL()) {
  return xV_CALL(function(op), j, arguments({positional(left), positional(right)}), true, false,
                 false, false, false, ANY_TYPE(), 0);
}

inline PATTERN any(TYPE t = nullptr) {
  return xD_ANY(t != nullptr ? PRESENT_TYPE(t) : ABSENT_TYPE(), ANY_TYPE(), 0);
}

inline PATTERN bind(VARIABLE x) { return xD_VARIABLE(x, ANY_TYPE(), 0); }

inline PATTERN pattern_call(const char *f, ARGUMENT_LIST a, bool infix_call = false) {
  return xD_CALL(function(f), a, infix_call, false, false, false, ANY_TYPE(), 0);
}

// F with the given profile, its name at LOCATION.
inline FUNCTION declared(const char *f, VARIABLE_LIST parameters, TYPE result,
                         EVENT_LIST events = xEVENT_LIST_NIL(), SOURCE_LOCATION location = 0) {
  FUNCTION_BINDING b =
      xFUNCTION_BINDING(parameters, result != nullptr ? PRESENT_TYPE(result) : ABSENT_TYPE(),
                        events, xGUARANTEE_LIST_NIL(), xGUARANTEE_LIST_NIL(), xI_NULL(0), false,
                        ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false, "", 0, 0, nullptr);
  return xFUNCTION(name(f, location), b);
}

// Runs BODY the way the compiler runs its phases; an UNEXPECTED raise ends
// the process with the trap dump (on standard error here), naming a line of
// SOURCE (a file name without ".cpp"), and SIGTERM.
inline void expect_unexpected(const std::string &source, void (*body)()) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MOLVEN_INIT(body);
      },
      testing::KilledBySignal(SIGTERM), source + "\\.cpp:[0-9]+: \"UNEXPECTED\" event raised\n$");
}

} // namespace notation_test
