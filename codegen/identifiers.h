// C identifiers of generated code.
//
// Every C name that the generated file gives a KELDAR entity is written by
// one of these writers, into the generator's buffer.  Names use the
// upper-case form of KELDAR names (the NAME_TABLE text), so that spellings
// differing only in letter case give one C name; names given by
// !implementedby, !comparedby, !printedby and !iteratedby replace the
// generated ones.
// T is a type's upper-case name, C its C type name, NAME an entity's
// upper-case name, n a number:
//
//   type                MOLVEN_TYPE_T           (or its !implementedby)
//   comparison          MOLVEN_CMP_T            (or its !comparedby)
//   printing            MOLVEN_PRINT_T          (or its !printedby)
//   iteration           MOLVEN_ITERATE_FIRST_T, MOLVEN_ITERATE_NEXT_T
//   to string           MOLVEN_STRING_T, ADT_TO_STRING_T (predefined), or
//                       the type's own STRING function
//   operator op         MOLVEN_<EQ|ID|NE|DF|LT|GT|LE|GE>_T, ADT_..._T, or
//                       the type's own function of that name
//   field access        MOLVEN_GET_C__FIELD, MOLVEN_UPDATE_C__FIELD,
//                       MOLVEN_GET_C__CONSTRUCTOR[__k]__FIELD
//   function            its !implementedby name; MOLVEN_WORD_T for an
//                       operation generated for type T; else
//                       MOLVEN_FUNCTION_WORD_n (n its binding number)
//   constructor test    MOLVEN_MATCH_<C name>, MOLVEN_MATCH_ADT_<word>
//   tag value           MOLVEN_ENUMVAL_<C name>
//   event, loop label   MOLVEN_EVENT_NAME_n, MOLVEN_BREAK_NAME_n
//   variable            MOLVEN_VAR_NAME, MOLVEN_IN_NAME
//   case construct      MOLVEN_CASEVAR_line[_k], MOLVEN_CASEVAR_line_NAME,
//                       MOLVEN_CASE_LABEL_line, MOLVEN_CASE_TABLE_line,
//                       with line followed by "__" and r for the case of
//                       rank r > 0 of its line
//   function result     MOLVEN_RETURN
//
// A byte of a name outside ASCII (a Latin-1 letter) is written "x" and its
// two hexadecimal digits in lower case, which no upper-case name holds: a
// variable named CAF and the byte 0xC9 is MOLVEN_VAR_CAFxc9.  Names that
// the program prints, or that comments show, keep their bytes (escaped by
// WRITE_C_TEXT).
//
// A name that is an operator symbol becomes FUNC in a word (FUNC_ and the
// constructor's number for a constructor).  An operation generated for a
// type (a "with" function of a scheme type) is named after the symbol's
// characters instead (FUNC_PLUS for "+", FUNC_STAR_STAR for "**"), so that
// two operators of one type get two names.
#pragma once

#include <cstdint>

#include "codegen/generator.h"
#include "tree/tree.h"

// ---------------------------------------------------------------- words

void WRITE_FUNCTION_WORD(GENERATOR &g, const char *text); // TEXT when alphabetic, else "FUNC"
void WRITE_CONSTRUCTOR_WORD(GENERATOR &g, FUNCTION k);    // its upper-case name, or "FUNC_" n
// "0" ZERO, "==" EQ, "=" ID, "!=" NE, "<>" DF, LT, GT, LE, GE
void WRITE_OPERATOR_WORD(GENERATOR &g, const char *text);
void WRITE_SPELLING_TEXT(GENERATOR &g, SPELLING s);  // as written
void WRITE_SPELLING_UPPER(GENERATOR &g, SPELLING s); // in upper case, as part of an identifier
void WRITE_TYPE_NAME(GENERATOR &g, TYPE t);          // upper-case names, as parts of identifiers
void WRITE_VARIABLE_NAME(GENERATOR &g, VARIABLE x);
void WRITE_EVENT_NAME(GENERATOR &g, EVENT e);
// The upper-case name escaped for a C string literal or comment (it is
// printed as it stands).
void WRITE_SPELLING_UPPER_TEXT(GENERATOR &g, SPELLING s);
void WRITE_FUNCTION_NAME(GENERATOR &g, FUNCTION f);
// The length in bytes of F's upper-case name plus ADDEND, in decimal.
void WRITE_FUNCTION_NAME_LENGTH(GENERATOR &g, FUNCTION f, uint32_t addend);
// "name as written [file:line]", for messages of generated programs (the
// file "keldar_predefined.kdr" for include index 0); escaped for a string
// literal or a comment.
void WRITE_SPELLING_WITH_LOCATION(GENERATOR &g, SPELLING s);
void WRITE_FUNCTION_WITH_LOCATION(GENERATOR &g, FUNCTION f);
void WRITE_TYPE_WITH_LOCATION(GENERATOR &g, TYPE t);

// ---------------------------------------------------------- identifiers

void WRITE_TYPE_C_NAME(GENERATOR &g, TYPE t);
void WRITE_CMP_NAME(GENERATOR &g, TYPE t);
void WRITE_PRINT_NAME(GENERATOR &g, TYPE t);
void WRITE_ITERATE_FIRST_NAME(GENERATOR &g, TYPE t);
void WRITE_ITERATE_NEXT_NAME(GENERATOR &g, TYPE t);
void WRITE_STRING_FUNCTION_NAME(GENERATOR &g, TYPE t);
void WRITE_COMPARISON_OPERATOR_NAME(GENERATOR &g, TYPE t, const char *op);
void WRITE_TYPE_OPERATION_NAME(GENERATOR &g, TYPE t, const char *op); // "MOLVEN_" word "_" C
void WRITE_SELECTOR_NAME(GENERATOR &g, TYPE t, VARIABLE field);
void WRITE_CONSTRUCTOR_SELECTOR_NAME(GENERATOR &g, FUNCTION k, VARIABLE field);
void WRITE_UPDATER_NAME(GENERATOR &g, TYPE t, VARIABLE field);
void WRITE_FUNCTION_C_NAME(GENERATOR &g, FUNCTION f);
void WRITE_ENUMERATION_VALUE_NAME(GENERATOR &g, FUNCTION k);
void WRITE_MATCH_NAME(GENERATOR &g, FUNCTION k);
void WRITE_EVENT_C_NAME(GENERATOR &g, EVENT e);
void WRITE_BREAK_LABEL(GENERATOR &g, LOOP l);
void WRITE_VARIABLE_C_NAME(GENERATOR &g, VARIABLE x);
void WRITE_IN_PARAMETER_NAME(GENERATOR &g, VARIABLE x);

// A "case" as its C names know it: its line, and its rank among the cases
// of that line in one function body (0 for the first).  A later case of a
// line adds "__" and its rank to the line, which no name of the first can
// hold: identifiers neither begin with "_" nor hold "__".
struct CASE_NAME {
  CASE_NAME(SOURCE_LOCATION at, uint32_t rank = 0) : LOCATION(at), RANK(rank) {}
  SOURCE_LOCATION LOCATION;
  uint32_t RANK;
};
void WRITE_CASE_VARIABLE_NAME(GENERATOR &g, CASE_NAME c, uint32_t k);
void WRITE_CASE_BOUND_VARIABLE_NAME(GENERATOR &g, CASE_NAME c, VARIABLE x);
void WRITE_CASE_LABEL(GENERATOR &g, CASE_NAME c);
void WRITE_CASE_TABLE_NAME(GENERATOR &g, CASE_NAME c);
void WRITE_RESULT_NAME(GENERATOR &g);

// ---------------------------------------------------------------- queries

// F is external and has a "require" or "ensure" clause: it gets a
// generated C name even with an !implementedby name, and a definition that
// checks the clauses around a call of that name.
bool IS_EXTERNAL_WITH_GUARANTEES(FUNCTION f);

// F is a routine that the function section defines under a generated name
// (a function with a body, or the checking wrapper of an external one): it
// is static, so that C compilers may inline it where it is called and leave
// it out where nothing calls it.  A name given by !implementedby stays
// visible to other C code.
bool IS_STATIC_ROUTINE(FUNCTION f);

// The first function named TEXT (compared in upper case; TEXT is entered in
// NAME_TABLE when missing) of T's "with" clause, else of its own standard
// operations; ABSENT_FUNCTION when neither has one.
FUNCTION_OPTION FIND_TYPE_FUNCTION(const char *text, TYPE t);

// TEXT is one of the comparison operators "==", "=", "!=", "<>", "<", ">",
// "<=", ">=".
bool IS_COMPARISON_OPERATOR(const char *text);

// The type that F's parameter number I (from 0) has.
TYPE PARAMETER_TYPE(FUNCTION f, uint32_t i);
