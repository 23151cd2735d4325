// Explanations after type errors.
//
// Each routine writes its pieces in order through SHOW_STRING and the
// notation printer; values and patterns are quoted with a depth budget of 5
// (QUOTE_DEPTH).  The few shapes that several explanations share (the
// action line, the offer types, a "case" line, "has type ... instead of
// BOOL") are the helpers at the top.
#include "notation/explanations.h"

#include <string>

#include "base/string_tables.h"
#include "notation/notation_printer.h"
#include "tree/array_constructor.h"
#include "tree/query_tree.h"

namespace {

// The depth to which explanations quote values and patterns.
constexpr uint32_t QUOTE_DEPTH = 5;

// At most this many missing patterns are listed; the rest are counted.
constexpr uint32_t MISSING_PATTERN_LIMIT = 5;

// Takes the caller's __LINE__, so the event names the check that failed and not this helper. Being
// noreturn, it may stand at the end of a path that has nothing left to write.
[[noreturn]] void impossible(int line) {
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, "explanations.cpp", line,
                           MOLVEN_LIB_KIND_RAISE);
}

// The overloads below let write() choose the printer from the static type of each piece. A
// std::string has to be passed through c_str(), and numbers go through show_number.
void show(const char *text) { SHOW_STRING(text); }
void show(VALUE v) { SHOW_VALUE(v, QUOTE_DEPTH); }
void show(PATTERN p) { SHOW_PATTERN(p, QUOTE_DEPTH); }
void show(TYPE t) { SHOW_TYPE(t); }
void show(TYPE_SET ts) { SHOW_TYPES(ts); }
void show(VARIABLE x) { SHOW_VARIABLE(x); }

void show_number(uint32_t n) { SHOW_STRING(std::to_string(n).c_str()); }

// Writes each piece in order.
template <typename... PIECES> void write(PIECES... pieces) { (show(pieces), ...); }

// An empty list is not single, so wording chosen with this test falls back to the plural for it.
// TAIL is read only once the list is known to have a head.
template <typename LIST> bool single(LIST l) {
  return l->TAG == TAG_CONS && l->TAIL->TAG == TAG_NIL;
}

template <typename LIST> uint32_t count(LIST l) {
  uint32_t n = 0;
  for (; l->TAG == TAG_CONS; l = l->TAIL) n++;
  return n;
}

// "..." after the offers or arguments already written, when ELLIPSIS.
void show_ellipsis(bool ellipsis, bool after_elements) {
  // With elements before it the ellipsis needs a comma, as in "(NAT, ...)"; alone it gives
  // "(...)".
  if (ellipsis) show(after_elements ? ", ..." : "...");
}

// "in behaviour:\n\tG (offers) where ..." without the end of line.
void show_action(EVENT gate, ARGUMENT_LIST offers, bool ellipsis, VALUE_OPTION where) {
  // The line is left open because the callers go on with a piece that starts with a newline.
  show("in behaviour:\n\t");
  SHOW_EVENT(gate);
  // An action without offers still gets parentheses when it has an ellipsis, giving "G (...)";
  // with neither, the gate stands alone.
  if (offers->TAG == TAG_CONS || ellipsis) {
    show(" (");
    SHOW_ARGUMENT_LIST(offers, ellipsis, true, QUOTE_DEPTH);
    show(")");
  }
  if (where.TAG == TAG_PRESENT) show(" where ...");
}

// "(T1, T2, ...)\n": the types of the offers.
void show_offer_types(ARGUMENT_LIST offers, bool ellipsis) {
  show("(");
  SHOW_ARGUMENT_TYPES(offers);
  show_ellipsis(ellipsis, offers->TAG == TAG_CONS);
  show(")\n");
}

// V (or P) at its place in a "case" tuple: "..., V, ..." as FIRST and LAST
// tell.
template <typename NODE> void show_in_tuple(NODE node, bool first, bool last) {
  // A value in the middle has both flags clear and prints as "..., V, ..."; the only value of a
  // "case" has both set and prints bare.
  if (!first) show("..., ");
  show(node);
  if (!last) show(", ...");
}

// "in instruction:\n\tX [I] := V\n".
void show_array_assignment(const char *context, VARIABLE x, VALUE i, VALUE v) {
  write("in ", context, ":\n\t", x, " [", i, "] := ", v, "\n");
}

// "\nthe condition has type TS instead of BOOL\n".
void show_condition_types(TYPE_SET ts) {
  write("\nthe condition has type ", ts, " instead of BOOL\n");
}

// The part common to messages 88 and 89: "X is modified in the 1st and 3rd
// parallel branches".
void show_branch_ordinals(BEHAVIOUR_LIST branches, VARIABLE x, BRANCH_QUERY query, bool flag) {
  // The branches are walked twice: the separators depend on how many branches match in total, so
  // that count must be known before the first ordinal is written. QUERY has to give the same
  // answers in both walks.
  uint32_t total = 0;
  for (BEHAVIOUR b : branches) total += query(x, b, flag);
  uint32_t position = 0, k = 0;
  for (BEHAVIOUR b : branches) {
    // POSITION counts every branch and K only the matching ones. If branches 1, 3 and 4 of four
    // match, TOTAL is 3 and the text is "1st, 3rd, and 4th"; if only 1 and 3 match, it is "1st and
    // 3rd", without a comma.
    position++;
    if (!query(x, b, flag)) continue;
    k++;
    if (k == total && k == 2) show(" and ");
    if (k == total && k > 2) show(", and ");
    if (k < total && k > 1) show(", ");
    show(ORDINAL_STRING(position).c_str());
  }
  show(total == 1 ? " parallel branch" : " parallel branches");
}

// Serves both conflict messages: a null USED selects the write-write form, which stops after the
// modifying branches. The flag passed along is false for the MODIFIED query and true for the USED
// query, as BRANCH_QUERY lays down.
void explain_parallel_conflict(VARIABLE x, BEHAVIOUR_LIST branches, BRANCH_QUERY modified,
                               BRANCH_QUERY used) {
  write(x, " is modified in the ");
  show_branch_ordinals(branches, x, modified, false);
  if (used == nullptr) {
    show("\n");
    return;
  }
  show(" but used in the ");
  show_branch_ordinals(branches, x, used, true);
  show("\n");
}

// "since W has type T, [not ]all constructors of which have a field X".
void show_field_owners(VALUE w, TYPE t, const char *all, VARIABLE_LIST fields) {
  // ALL is the quantifier itself, "all" or "not all", and is pasted into the sentence unchanged.
  write("since ", w, " has type ", t, ", ", all, " constructors of which have ",
        single(fields) ? "a field " : "fields ");
  SHOW_VARIABLE_LIST(fields, false);
  show("\n");
}

// " " before one type, "s " before several, then the types.
void show_case_types(TYPE_LIST types) {
  // Completes a word the caller has left as "type", so the caller must not write a blank after it:
  // one type gives "type NAT", two give "types NAT, INT".
  show(single(types) ? " " : "s ");
  SHOW_TYPE_LIST(types, ", ");
}

// Holds for an empty list too, since no component then restricts the value.
bool all_sub_domains_any(SUB_DOMAIN_LIST l) {
  for (const SUB_DOMAIN &d : l)
    if (d.TAG != TAG_SUB_DOMAIN_ANY) return false;
  return true;
}

// One uncovered value; NAMES loses the name it uses.
void show_sub_domain(const SUB_DOMAIN &d, VARIABLE_LIST &names) {
  // NAMES is a reference to the caller's cursor over the parameter names, and a named component
  // moves it on by one so that names and components stay in step. For parameters X and Y, an
  // unrestricted NAT followed by a constructor C prints as "X : NAT, C".
  switch (d.TAG) {
  case TAG_SUB_DOMAIN_ANY:
    // Without a name left, the type is not shown either: the component is just "any".
    if (names->TAG == TAG_NIL) {
      show("any");
      return;
    }
    write(names->HEAD, " : ", d.SUB_DOMAIN_ANY.TYPE);
    names = names->TAIL;
    return;
  case TAG_SUB_DOMAIN_F: {
    // The name is dropped unprinted, because a constructor pattern is written without one; leaving
    // it in the list would give it to the next component.
    if (names->TAG == TAG_CONS) names = names->TAIL;
    FUNCTION c = d.SUB_DOMAIN_F.CONSTRUCTOR;
    SHOW_FUNCTION(c);
    // A constructor without components is written bare, with no empty parentheses.
    if (d.SUB_DOMAIN_F.SUB_DOMAINS->TAG == TAG_CONS) {
      show(" (");
      // Inside the parentheses a fresh list of names starts, the constructor's own parameters, so
      // the outer cursor is untouched by the nested call.
      SHOW_SUB_DOMAINS(d.SUB_DOMAIN_F.SUB_DOMAINS, PARAMETERS_OF(c->BINDING), false, UNLIMITED_DEPTH);
      show(")");
    }
    return;
  }
  // Writes its components side by side without parentheses. They have no parameter names, hence
  // the empty list, and NAMES is not moved.
  case TAG_SUB_DOMAIN_ANONYMOUS:
    SHOW_SUB_DOMAINS(d.SUB_DOMAIN_ANONYMOUS.SUB_DOMAINS, xVARIABLE_LIST_NIL(), false,
                     UNLIMITED_DEPTH);
    return;
  }
  // Each case above returns, so only a tag outside the three gets here.
  impossible(__LINE__);
}

} // namespace

// The last digit picks the suffix unless the last two digits are 11, 12 or 13. For 21, 21 % 10 is
// 1 and 21 % 100 is 21, giving "21st"; for 111, 111 % 100 is 11, so "th" stays.
std::string ORDINAL_STRING(uint32_t n) {
  const char *suffix = "th";
  if (n % 10 == 1 && n % 100 != 11) suffix = "st";
  if (n % 10 == 2 && n % 100 != 12) suffix = "nd";
  if (n % 10 == 3 && n % 100 != 13) suffix = "rd";
  return std::to_string(n) + suffix;
}

// ---------------------------------------------------------- ambiguities

void EXPLAIN_AMBIGUOUS_ACTION(EVENT gate, ARGUMENT_LIST offers, bool ellipsis, VALUE_OPTION where,
                              CHANNEL c, VARIABLE_LIST_LIST profiles) {
  show_action(gate, offers, ellipsis, where);
  show("\nthe offer type:\n\t");
  show_offer_types(offers, ellipsis);
  show("is matched by more than one profile of channel ");
  SHOW_CHANNEL(c);
  show(":\n\t");
  for (VARIABLE_LIST_LIST l = profiles; l->TAG == TAG_CONS; l = l->TAIL) {
    show("(");
    SHOW_VARIABLE_LIST(l->HEAD, true);
    // Each profile but the last is followed by a comma and a new indented line; the last one
    // closes the explanation with its newline.
    show(l->TAIL->TAG == TAG_CONS ? "),\n\t" : ")\n");
  }
}

void EXPLAIN_AMBIGUOUS_CASE_VALUE(VALUE v, uint32_t n, bool first, bool last, TYPE_SET ts) {
  show("in instruction:\n\tcase ");
  show_in_tuple(v, first, last);
  show(" in ...\nthe ");
  // The ordinal is left out when the "case" has a single value: "the value may have several types"
  // instead of "the 2nd value ...".
  if (!(first && last)) write(ORDINAL_STRING(n).c_str(), " ");
  write("value may have several types ", ts,
        ",\none of which should be chosen using an \"of\" coercion\n");
}

void EXPLAIN_AMBIGUOUS_PATTERN_LIST(PATTERN p, FUNCTION_LIST functions) {
  write("while expanding pattern:\n\t", p, "\nseveral functions can be used:\n");
  // A brace list names no formals, so the candidates are listed without parameter names.
  SHOW_FUNCTION_LOCATIONS(functions, false);
  show("\n");
}

void EXPLAIN_AMBIGUOUS_VALUE_LIST(VALUE v, FUNCTION_LIST functions) {
  write("while expanding value:\n\t", v, "\nseveral functions can be used:\n");
  SHOW_FUNCTION_LOCATIONS(functions, false);
  show("\n");
}

void EXPLAIN_AMBIGUOUS_CONSTANT_OR_CALL(FUNCTION_LIST functions, TYPE t, SPELLING sign,
                                        SPELLING digits) {
  // Checked before anything is written, so no half sentence precedes the event.
  if (functions->TAG == TAG_NIL) impossible(__LINE__);
  // The two spellings are written with nothing between them, so that they read as one token.
  SHOW_SPELLING(sign);
  SHOW_SPELLING(digits);
  write(" may denote a constant of type ", t, " or a call to ",
        single(functions) ? "the following function:\n" : "one of the following functions:\n");
  SHOW_FUNCTION_LOCATIONS(functions, false);
  show("\n");
}

void EXPLAIN_AMBIGUOUS_IN_OUT_PARAMETER(VARIABLE x) {
  // X is printed three times: once as the parameter and once inside each quoted expansion, where
  // ".in" and ".out" follow it directly.
  write("local \"in out\" parameter ", x, " could be expanded into either \"", x, ".in\" or \"", x,
        ".out\"\n");
}

void EXPLAIN_AMBIGUOUS_FUNCTION_CALL(const char *context, VARIABLE_OPTION result, FUNCTION f,
                                     JUNCTION_LIST j, ARGUMENT_LIST a, bool infix,
                                     bool junction_ellipsis, bool argument_ellipsis,
                                     FUNCTION_LIST candidates, TYPE_SET ts) {
  write("in ", context, ":\n\t");
  // Writes the " := " only along with a result variable, so a call whose result is not assigned
  // starts right after the tab.
  SHOW_OPTIONAL_VARIABLE(result, " := ");
  SHOW_CALL(f, j, a, infix, junction_ellipsis, argument_ellipsis, QUOTE_DEPTH);
  show("\nfunction ");
  SHOW_FUNCTION(f);
  show(" is called with profile:\n\t");
  SHOW_CALL_PROFILE(f, j, a, junction_ellipsis, argument_ellipsis, ts);
  show("\nbut several overloaded functions exist for this profile:\n");
  // One named list, junctions or arguments, is enough to show the parameter names, since the
  // reader then has to compare names as well as types.
  SHOW_FUNCTION_LOCATIONS(candidates, IS_NAMED_JUNCTION_LIST(j) || IS_NAMED_ARGUMENT_LIST(a));
  show("\n");
}

void EXPLAIN_AMBIGUOUS_OFFER(EVENT gate, ARGUMENT_LIST offers, bool ellipsis, VALUE_OPTION where,
                             ARGUMENT o, TYPE_SET ts) {
  show_action(gate, offers, ellipsis, where);
  show("\noffer ");
  // The offer is quoted a second time on its own, because the action line may hold several offers
  // and only this one is ambiguous.
  SHOW_ARGUMENT(true, QUOTE_DEPTH, o);
  write(" may have several types ", ts,
        ",\none of which should be chosen using an \"of\" coercion\n");
}

// -------------------------------------------------- parallel conflicts

void EXPLAIN_READ_WRITE_CONFLICT(VARIABLE x, BEHAVIOUR_LIST branches, BRANCH_QUERY modified,
                                 BRANCH_QUERY used) {
  explain_parallel_conflict(x, branches, modified, used);
}

void EXPLAIN_WRITE_WRITE_CONFLICT(VARIABLE x, BEHAVIOUR_LIST branches, BRANCH_QUERY modified) {
  explain_parallel_conflict(x, branches, modified, nullptr);
}

// ------------------------------------------------ fields and exceptions

void EXPLAIN_SUPERFLUOUS_EXCEPTION(EVENT e, VALUE v, VALUE w, TYPE t, VARIABLE_LIST fields) {
  show("exception ");
  SHOW_EVENT(e);
  write(" is superfluous in value:\n\t", v, "\n");
  // The reason is optional here: with no fields the explanation ends after the value.
  if (fields->TAG == TAG_CONS) show_field_owners(w, t, "all", fields);
}

void EXPLAIN_NEEDED_EXCEPTION(VALUE v, VALUE w, TYPE t, VARIABLE_LIST fields) {
  write("an exception is needed in value:\n\t", v, "\n");
  // Unlike the superfluous case, the reason is written without testing FIELDS, so the caller is
  // expected to supply at least one.
  show_field_owners(w, t, "not all", fields);
}

// ----------------------------------------------------- pattern coverage

void EXPLAIN_MISSING_PATTERNS(TYPE_LIST types, SUB_DOMAIN_LIST missing) {
  // Both this line and the verb below depend on the number of missing patterns, while
  // show_case_types makes its own choice from the number of types.
  show(single(missing) ? "the following pattern of type" : "the following patterns of type");
  show_case_types(types);
  show(single(missing) ? " is missing:\n" : " are missing:\n");
  // The top-level call ends its own last line, so nothing follows it here.
  SHOW_SUB_DOMAINS(missing, xVARIABLE_LIST_NIL(), true, MISSING_PATTERN_LIMIT);
}

void EXPLAIN_POSSIBLY_UNMATCHED_VALUES(TYPE_LIST types, SUB_DOMAIN_LIST missing, bool conditional,
                                       bool constants) {
  show("some values of type");
  show_case_types(types);
  // A single uncovered tuple made only of unrestricted components means that any value may be
  // missed. Listing it as "any, any" would tell nothing, so the sentence runs straight on: "some
  // values of type NAT might not be matched by ...".
  if (single(missing) && missing->HEAD.TAG == TAG_SUB_DOMAIN_ANONYMOUS &&
      all_sub_domains_any(missing->HEAD.SUB_DOMAIN_ANONYMOUS.SUB_DOMAINS)) {
    show(" ");
  } else {
    show(single(missing) ? ", namely those of the following form:\n"
                         : ", namely those of the following forms:\n");
    // Ends with a newline, so the text after the branch starts a line of its own; the other branch
    // writes a blank instead to stay on the same line.
    SHOW_SUB_DOMAINS(missing, xVARIABLE_LIST_NIL(), true, MISSING_PATTERN_LIMIT);
  }
  show("might not be matched by the given ");
  // With both flags set the text is "constants and conditional patterns"; with one set, only that
  // kind is named.
  if (constants) show(conditional ? "constants and " : "constants");
  if (conditional) show("conditional patterns");
  write("\n(", single(types) ? "an \"any\" pattern" : "\"any\" patterns",
        " might be necessary to match the missing cases)\n");
}

// Recurses with show_sub_domain, which calls back here for the components of constructors and
// tuples. NAMES is this call's own copy: it advances from one element to the next, but the
// caller's list stays where it was.
void SHOW_SUB_DOMAINS(SUB_DOMAIN_LIST l, VARIABLE_LIST names, bool top, uint32_t limit) {
  SUB_DOMAIN_LIST rest = l;
  for (; rest->TAG == TAG_CONS && limit != 0; rest = rest->TAIL) {
    if (top) show("\t");
    show_sub_domain(rest->HEAD, names);
    limit = DECREMENT_DEPTH(limit);
    // The separator depends on whether another element exists, not on whether the limit lets it be
    // shown. When the list is cut off, the newline is therefore already there and the count below
    // starts on its own line.
    if (rest->TAIL->TAG == TAG_CONS) show(top ? "\n" : ", ");
  }
  // A nested list ends without a newline or a count, since its caller still has to write the
  // closing parenthesis or the next component.
  if (!top) return;
  if (rest->TAG == TAG_CONS) {
    // REST stands at the first element not shown. With seven missing patterns and a limit of 5,
    // five are listed and count gives 2: "(plus 2 other patterns not listed here)".
    const uint32_t unlisted = count(rest);
    show("\t(plus ");
    show_number(unlisted);
    write(" other pattern", unlisted > 1 ? "s" : "", " not listed here)");
  }
  show("\n");
}

// ------------------------------------------------------- type mismatches

void EXPLAIN_OFFER_CHANNEL_MISMATCH(EVENT gate, ARGUMENT_LIST offers, bool ellipsis,
                                    VALUE_OPTION where, CHANNEL c) {
  show_action(gate, offers, ellipsis, where);
  show("\nchannel ");
  SHOW_CHANNEL(c);
  show(" cannot match the offer type:\n\t");
  // Supplies the final newline, so no other one is written here.
  show_offer_types(offers, ellipsis);
}

void EXPLAIN_NON_ARRAY_VALUE(VALUE v, TYPE_SET ts) {
  write("in value:\n\t", v, "\nthe left-hand value has non-array type ", ts, "\n");
}

void EXPLAIN_NON_ARRAY_VARIABLE(const char *context, VARIABLE x, VALUE i, VALUE v) {
  show_array_assignment(context, x, i, v);
  // The declared type is read through the binding, so X must already be bound to its declaration
  // when this is called.
  write("variable ", x, " has non-array type ", x->BINDING->TYPE, "\n");
}

void EXPLAIN_ARRAY_ASSIGNMENT_TYPE(const char *context, VARIABLE x, VALUE i, VALUE v,
                                   TYPE element) {
  show_array_assignment(context, x, i, v);
  // The types of the right-hand side are computed here from V, whereas the index explanation below
  // receives the offending types as TS.
  write("the type ", x->BINDING->TYPE, " of ", x, " is an array of ", element,
        " but the right-hand value has type ", TYPES_OF_VALUE(v), "\n");
}

void EXPLAIN_ARRAY_ASSIGNMENT_INDEX(const char *context, VARIABLE x, VALUE i, VALUE v, TYPE_SET ts,
                                    TYPE nat) {
  show_array_assignment(context, x, i, v);
  write("the bracketed array index has type ", ts, " instead of ", nat, "\n");
}

void EXPLAIN_ARRAY_ACCESS_INDEX(VALUE a, VALUE i, TYPE_SET ts, TYPE nat) {
  write("in value:\n\t", a, " [", i, "]\nthe bracketed array index has type ", ts, " instead of ",
        nat, "\n");
}

void EXPLAIN_AS_PATTERN_TYPE(PATTERN p, VARIABLE x, TYPE_SET ts) {
  write("in pattern:\n\t", p, "\nvariable ", x, " has type ", x->BINDING->TYPE,
        " but the right-hand pattern has type ", ts, "\n");
}

void EXPLAIN_ANY_ASSIGNMENT_TYPE(VARIABLE x, TYPE t, VALUE_OPTION where) {
  write("in instruction:\n\t", x, " := any ", t);
  // The condition is only hinted at, because the mismatch concerns T and not the "where" part.
  if (where.TAG == TAG_PRESENT) show(" where ...");
  write("\nvariable ", x, " has type ", x->BINDING->TYPE, " but the right-hand type is ", t, "\n");
}

void EXPLAIN_ASSIGNMENT_TYPE(VARIABLE x, VALUE v, TYPE_SET ts) {
  write("in instruction:\n\t", x, " := ", v, "\nvariable ", x, " has type ", x->BINDING->TYPE,
        " but the right-hand value has type ", ts, "\n");
}

void EXPLAIN_CASE_PATTERN_TYPE(VALUE v, PATTERN p, bool first, bool last, TYPE_SET value_types,
                               TYPE_SET pattern_types) {
  show("in instruction:\n\tcase ");
  show_in_tuple(v, first, last);
  // A tab and five blanks put the pattern under the value.
  show(" in ...\n\t     ");
  // The pattern takes the same FIRST and LAST as the value, so both lines carry the same ellipses
  // and the two stay aligned.
  show_in_tuple(p, first, last);
  write(" -> ...\nthe value has type ", value_types, " but the pattern has type ", pattern_types,
        "\n");
}

void EXPLAIN_HOMONYMOUS_PARAMETER(const char *kind, const char *name, const char *what,
                                  const char *has, const char *parameter_has) {
  // WHAT is written twice, once for each side of the comparison, so it must be a bare noun such as
  // "type".
  write(kind, " ", name, " has ", what, " ", has, " whereas the homonymous parameter has ", what,
        " ", parameter_has, "\n");
}

void EXPLAIN_FIELD_ACCESS(VALUE v, VARIABLE x, TYPE_SET ts) {
  write("in value:\n\t", v, "\nthe left-hand value has type ", ts, ", thus no field named ", x,
        "\n");
}

void EXPLAIN_FIELD_UPDATE(VALUE v, ARGUMENT_LIST fields, TYPE_SET ts) {
  write("in value:\n\t", v, "\nthe left-hand value has type ", ts,
        ", thus no constructor with profile:\n\t");
  SHOW_ARGUMENT_TYPES(fields);
  // The ellipsis is written every time: the update gives only the fields it changes, while a
  // constructor takes the others as well.
  show(", ...\n");
}

void EXPLAIN_FOR_CONDITION(VALUE v, TYPE_SET ts) {
  // Only the "while" part is quoted. The line stays open because show_condition_types begins with
  // a newline; the other condition explanations rely on this too.
  write("in instruction:\n\tfor ... while ", v, " by ... loop ...");
  show_condition_types(ts);
}

void EXPLAIN_FUNCTION_PROFILE(const char *context, VARIABLE_OPTION result, FUNCTION f,
                              JUNCTION_LIST j, ARGUMENT_LIST a, bool infix, bool junction_ellipsis,
                              bool argument_ellipsis, TYPE_SET ts, FUNCTION_LIST overloads) {
  write("in ", context, ":\n\t");
  SHOW_OPTIONAL_VARIABLE(result, " := ");
  SHOW_CALL(f, j, a, infix, junction_ellipsis, argument_ellipsis, QUOTE_DEPTH);
  show("\nno function exists with the requested profile:\n\t");
  // Shows the profile in the same form as the call above it, with TS as the result types, so it
  // can be compared with the overloads that follow.
  SHOW_CALL_PROFILE(f, j, a, junction_ellipsis, argument_ellipsis, ts);
  show("\nbut other functions exist with the same name and different profiles:\n");
  SHOW_FUNCTION_LOCATIONS(overloads, IS_NAMED_JUNCTION_LIST(j) || IS_NAMED_ARGUMENT_LIST(a));
  show("\n");
}

void EXPLAIN_CONDITION(VALUE v, TYPE_SET ts, const char *keyword) {
  write("in instruction:\n\t", keyword, " ", v, " ...");
  show_condition_types(ts);
}

void EXPLAIN_IF_CONDITION(VALUE v, bool first, TYPE_SET ts) {
  // For "elsif" the leading "..." stands for the branches before it, which are not quoted.
  write("in instruction:\n\t", first ? "if " : "... elsif ", v, " then ...");
  show_condition_types(ts);
}

void EXPLAIN_PATTERN_ELEMENT_TYPE(PATTERN p, uint32_t n, TYPE_SET ts, TYPE_SET previous) {
  write("in pattern:\n\t", p, "\nthe element in position ");
  // A plain decimal follows the word "position", so ORDINAL_STRING is not used here.
  show_number(n);
  write(" has type ", ts, " but the previous one(s) have type ", previous, "\n");
}

void EXPLAIN_VALUE_ELEMENT_TYPE(VALUE v, uint32_t n, TYPE_SET ts, TYPE_SET previous) {
  write("in value:\n\t", v, "\nthe element in position ");
  show_number(n);
  write(" has type ", ts, " but the previous one(s) have type ", previous, "\n");
}

void EXPLAIN_OF_PATTERN_TYPE(PATTERN p, TYPE t, TYPE_SET ts) {
  write("in pattern:\n\t", p, "\nthe left-hand pattern has type ", ts, " instead of ", t, "\n");
}

void EXPLAIN_OF_VALUE_TYPE(VALUE v, TYPE t, TYPE_SET ts) {
  write("in value:\n\t", v, "\nthe left-hand value has type ", ts, " instead of ", t, "\n");
}

void EXPLAIN_PROCESS_PROFILE(PROCESS p, JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                             bool argument_ellipsis) {
  // The call, without a colon after "behaviour" and with every argument.
  show("in behaviour\n\t");
  // The process name is repeated before the call, the profile used and the declared profile, so
  // that the three lines can be compared side by side.
  SHOW_PROCESS(p);
  SHOW_ACTUAL_PARAMETERS(j, a, junction_ellipsis, argument_ellipsis, UNLIMITED_DEPTH);
  // The profile that the call uses.
  show("\nthe call uses process profile:\n\t");
  SHOW_PROCESS(p);
  SHOW_ACTUAL_PARAMETER_TYPES(j, a, junction_ellipsis, argument_ellipsis);
  // The declared profile.
  show("\nbut the called process has profile:\n\t");
  SHOW_PROCESS(p);
  // The formal parameters come from the declaration through BINDING; their names are asked for
  // only when the call itself names junctions or arguments.
  SHOW_FORMAL_PARAMETERS(p->BINDING->EVENTS, p->BINDING->PARAMETERS,
                         IS_NAMED_JUNCTION_LIST(j) || IS_NAMED_ARGUMENT_LIST(a));
  show("\n");
}

void EXPLAIN_RETURN_TYPE(VALUE v, TYPE t, TYPE_SET ts) {
  write("in instruction:\n\treturn ", v, "\nthe returned value has type ", ts, " where type ", t,
        " is expected\n");
}

void EXPLAIN_WHERE_CONDITION(PATTERN p, TYPE_SET ts) {
  write("in pattern:\n\t", p, "\nthe right-hand value has type ", ts, " instead of BOOL\n");
}

void EXPLAIN_WHILE_CONDITION(VALUE v, TYPE_SET ts) {
  write("in instruction:\n\twhile ", v, " loop ...");
  show_condition_types(ts);
}

// ----------------------------------------------------------- brace lists

void EXPLAIN_PATTERN_EXPANSION(PATTERN p) { write("while expanding pattern ", p, "\n"); }

void EXPLAIN_MISSING_PATTERN_CONSTRUCTORS(PATTERN p, const char *what, TYPE_SET ts) {
  write("while expanding pattern:\n\t", p, "\nno ", what, " defined");
  // With ANY_TYPE nothing is known about the elements, so the sentence stops after "defined". The
  // value form below does the same.
  if (ts.TAG != TAG_ANY_TYPE) write(" for elements of type ", ts);
  show("\n");
}

void EXPLAIN_MISSING_VALUE_CONSTRUCTORS(VALUE v, const char *what, TYPE_SET ts) {
  write("while expanding value:\n\t", v, "\nno ", what, " defined");
  if (ts.TAG != TAG_ANY_TYPE) write(" for elements of type ", ts);
  show("\n");
}

// ------------------------------------------------ pointer representation

void EXPLAIN_NOPOINTER_CYCLE(TYPE_LIST l) {
  // Must come first, since the next line reads the head of the list.
  if (l->TAG == TAG_NIL) impossible(__LINE__);
  const uint32_t component = l->HEAD->BINDING->COMPONENT;
  show("remove !nopointer from some of the following mutually-recursive types:\n");
  // Stops at the first type of another component, so the types of one component must be adjacent
  // in L. With components 2, 2, 5 the first two types are listed; with 2, 5, 2 only the first
  // would be.
  for (; l->TAG == TAG_CONS && l->HEAD->BINDING->COMPONENT == component; l = l->TAIL) {
    write("\t", l->HEAD, " at ");
    // The position goes to SHOW_STREAM directly and not through SHOW_STRING; it lands between the
    // pieces around it because those are written to the same stream.
    SOURCE_LOCATION_PRINT(SHOW_STREAM, l->HEAD->NAME.LOCATION);
    show("\n");
  }
}
