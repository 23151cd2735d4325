// Programs of types built as bound trees (see program_builder.h).  The
// test program's set-up (string tables, include table, exception runtime)
// is the tree tests' (tree/tests/stand_ins.cpp).
#include "types/tests/program_builder.h"

#include <cstring>
#include <map>

#include "base/options.h"
#include "front_end/semantic_frame.h"
#include "parser_runtime/varnok.h"

namespace types_test {

namespace {

// Builds small programs as bound trees, without parsing any source text. PROGRAM collects types,
// functions and variables, keeping the type names of fields and results as text; finish() resolves
// those names, builds the module list and stores it in PROGRAM_MODULE_LIST. Declarations therefore
// come first, then finish(), then code that reads the global list, such as type_names(). The types
// lie in three groups: 0 for the predefined ones, 1 for module m and 2 for module n.
TYPE_BINDING new_type_binding(FUNCTION_LIST constructors, ORIGIN origin) {
  // KIND starts as KIND_ORDINARY and the lists other than the constructors start empty; callers
  // fill in what they need on the returned binding.
  return xTYPE_BINDING(SCHEME_GENERAL(), constructors, xFUNCTION_LIST_NIL(), xFUNCTION_LIST_NIL(),
                       xPRAGMA_LIST_LIST_NIL(), false, false, origin, xPRAGMA_LIST_NIL(), false, "", "", "", "",
                       "", false, REPRESENTATION_DEFAULT(), xTYPE_LIST_NIL(), 0, 0, 0, false, false, false,
                       false, KIND_ORDINARY);
}

FUNCTION new_constructor(SPELLING name, VARIABLE_LIST fields, TYPE result, ORIGIN origin, uint32_t number) {
  // Unlike the binding made in PROGRAM::function, this one has its result type from the start and
  // passes true for the flag after xI_NULL(0).
  FUNCTION_BINDING b = xFUNCTION_BINDING(fields, PRESENT_TYPE(result), xEVENT_LIST_NIL(),
                                         xGUARANTEE_LIST_NIL(), xGUARANTEE_LIST_NIL(), xI_NULL(0), true,
                                         origin, xPRAGMA_LIST_NIL(), false, "", number, 0, nullptr);
  return xFUNCTION(name, b);
}

MODULE new_module(const char *name, const std::vector<TYPE> &types) {
  TYPE_LIST list = xTYPE_LIST_NIL();
  // Consing puts an element in front, so walking backwards keeps the order of declaration. The
  // other list builders here do the same.
  for (auto t = types.rbegin(); t != types.rend(); ++t) list = xTYPE_LIST_CONS(*t, list);
  MODULE_BINDING b = xMODULE_BINDING(list, xCHANNEL_LIST_NIL(), xFUNCTION_LIST_NIL(), xPROCESS_LIST_NIL(),
                                     xFUNCTION_LIST_NIL(), xPRAGMA_LIST_NIL(), "");
  return xMODULE(MAKE_SPELLING(name, 0), b);
}

} // namespace

// The predefined types exist as soon as the PROGRAM does, without constructors and at location 0,
// so tests can fetch and change them before finish().
PROGRAM::PROGRAM() {
  for (const char *name : {"BOOL", "NAT", "INT", "REAL", "CHAR", "STRING"}) {
    TYPE t = xTYPE(MAKE_SPELLING(name, 0), new_type_binding(xFUNCTION_LIST_NIL(), ORIGIN_PREDEFINED));
    TYPE_BINDING b = t->BINDING;
    const std::string n = name;
    // The pairs hold pointers to the binding's text fields, so the loop can fill them in one by
    // one. For NAT, IMPLEMENTED_BY becomes ADT_NAT and COMPARED_BY becomes ADT_CMP_NAT.
    for (auto [field, prefix] : {std::pair{&b->IMPLEMENTED_BY, "ADT_"}, {&b->COMPARED_BY, "ADT_CMP_"},
                                 {&b->PRINTED_BY, "ADT_PRINT_"}, {&b->ITERATED_BY_FIRST, "ADT_FIRST_"},
                                 {&b->ITERATED_BY_NEXT, "ADT_NEXT_"}}) {
      const std::string text = prefix + n;
      *field = TREE_TEXT(text.data(), text.size());
    }
    b->EXTERNAL = true;
    types_[0].push_back(t);
  }
}

TYPE PROGRAM::type(const char *name, const std::vector<CONSTRUCTOR> &constructors, int module) {
  // Each declaration takes a line of its own, which its constructors and their fields share.
  const SOURCE_LOCATION at = MAKE_LOCATION(USER_FILE_INDEX, line++);
  // The binding stays null for now: the constructors need t as their result type, while the
  // binding needs the finished constructor list.
  TYPE t = xTYPE(MAKE_SPELLING(name, at), nullptr);
  std::vector<FUNCTION> made;
  for (const CONSTRUCTOR &c : constructors) {
    VARIABLE_LIST fields = xVARIABLE_LIST_NIL();
    for (auto f = c.fields.rbegin(); f != c.fields.rend(); ++f) {
      VARIABLE x = xVARIABLE(MAKE_SPELLING(f->name, at), xVARIABLE_BINDING(MODE_IN, nullptr, false, 0));
      // The field's type is kept as a name until finish(), so a type may refer to itself or to one
      // declared later.
      fields_.push_back({x, f->type});
      fields = xVARIABLE_LIST_CONS(x, fields);
    }
    // Constructors are made in forward order so that their numbers rise as declared; the list is
    // then consed from the back. The counter is shared with function().
    made.push_back(new_constructor(MAKE_SPELLING(c.name, at), fields, t, ORIGIN_USER_DEFINED, next_number_++));
  }
  FUNCTION_LIST list = xFUNCTION_LIST_NIL();
  for (auto f = made.rbegin(); f != made.rend(); ++f) list = xFUNCTION_LIST_CONS(*f, list);
  t->BINDING = new_type_binding(list, ORIGIN_USER_DEFINED);
  types_[module].push_back(t);
  return t;
}

FUNCTION PROGRAM::function(const char *name, const std::vector<PARAMETER> &parameters, const char *result,
                           ORIGIN origin) {
  const SOURCE_LOCATION at = MAKE_LOCATION(USER_FILE_INDEX, line++);
  VARIABLE_LIST list = xVARIABLE_LIST_NIL();
  for (auto x = parameters.rbegin(); x != parameters.rend(); ++x) {
    list = xVARIABLE_LIST_CONS(variable(x->name, x->type, x->mode), list);
  }
  FUNCTION_BINDING b = xFUNCTION_BINDING(list, ABSENT_TYPE(), xEVENT_LIST_NIL(), xGUARANTEE_LIST_NIL(),
                                         xGUARANTEE_LIST_NIL(), xI_NULL(0), false, origin, xPRAGMA_LIST_NIL(),
                                         false, "", next_number_++, 0, nullptr);
  FUNCTION f = xFUNCTION(MAKE_SPELLING(name, at), b);
  // An empty result text means no result, and the binding keeps ABSENT_TYPE; otherwise finish()
  // fills in the type.
  if (result[0] != '\0') results_.push_back({f, result});
  functions_.push_back(f);
  return f;
}

FUNCTION PROGRAM::with(TYPE t, const char *name, const std::vector<PARAMETER> &parameters, const char *result) {
  FUNCTION f = function(name, parameters, result, ORIGIN_GENERATED);
  // function() has just added f to the module's functions, and this takes it out again, as it
  // belongs to t. Its recorded parameter and result types remain, so finish() still resolves them.
  functions_.pop_back();
  // Pointing at the link rather than the node lets an empty list and a longer one be extended
  // alike, and keeps the functions in the order of the calls.
  FUNCTION_LIST *end = &t->BINDING->WITH_FUNCTIONS;
  while ((*end)->TAG == TAG_CONS) end = &(*end)->TAIL;
  *end = xFUNCTION_LIST_CONS(f, xFUNCTION_LIST_NIL());
  return f;
}

// The current line is used but not advanced, so variables made in a row share it. The type stays
// null until finish().
VARIABLE PROGRAM::variable(const char *name, const char *type, MODE mode) {
  VARIABLE x = xVARIABLE(MAKE_SPELLING(name, MAKE_LOCATION(USER_FILE_INDEX, line)),
                         xVARIABLE_BINDING(mode, nullptr, false, 0));
  fields_.push_back({x, type});
  return x;
}

TYPE PROGRAM::predefined(const char *name) const {
  for (TYPE t : types_[0]) {
    if (strcmp(SPELLING_TEXT(t->NAME), name) == 0) return t;
  }
  return nullptr;
}

void PROGRAM::finish() {
  // Names are keyed by their UPPER form. Groups are entered in the order 0, 1, 2, so for a
  // repeated name the later declaration replaces the earlier.
  std::map<std::string, TYPE_BINDING> by_name;
  for (const auto &types : types_) {
    for (TYPE t : types) by_name[NAME_TEXT(t->NAME.UPPER)] = t->BINDING;
  }
  for (const DECLARED_FIELD &f : fields_) {
    const SPELLING use = MAKE_SPELLING(f.type.c_str(), f.variable->NAME.LOCATION);
    auto found = by_name.find(NAME_TEXT(use.UPPER));
    // Each use gets its own TYPE node with the spelling and location of the use, but shares the
    // declared binding. An undeclared name gets a null binding.
    f.variable->BINDING->TYPE = xTYPE(use, found == by_name.end() ? nullptr : found->second);
  }
  for (const DECLARED_RESULT &r : results_) {
    const SPELLING use = MAKE_SPELLING(r.type.c_str(), r.function->NAME.LOCATION);
    r.function->BINDING->RESULT_TYPE = PRESENT_TYPE(xTYPE(use, by_name[NAME_TEXT(use.UPPER)]));
  }
  MODULE_LIST modules = xMODULE_LIST_NIL();
  // Going from 2 down to 0 yields the order keldar_predefined, m, n. The first two are made even
  // when empty, while n appears just when it has types.
  for (int m = 2; m >= 0; --m) {
    if (m <= 1 || !types_[m].empty()) {
      modules = xMODULE_LIST_CONS(new_module(m == 0 ? "keldar_predefined" : m == 1 ? "m" : "n", types_[m]), modules);
    }
  }
  FUNCTION_LIST functions = xFUNCTION_LIST_NIL();
  for (auto f = functions_.rbegin(); f != functions_.rend(); ++f) functions = xFUNCTION_LIST_CONS(*f, functions);
  // The second module is m, so functions from function() go there whatever types they use. This
  // relies on m being present even without types.
  modules->TAIL->HEAD->BINDING->FUNCTIONS = functions;
  PROGRAM_MODULE_LIST = modules;
}

// Reads the list as it stands, so it shows the current order of the types. Straight after
// finish(), module 0 gives "BOOL, NAT, INT, REAL, CHAR, STRING" if nothing was added to it. The
// module must exist, which for 2 means that it has types.
std::string type_names(int module) {
  MODULE_LIST l = PROGRAM_MODULE_LIST;
  for (int m = 0; m < module; ++m) l = l->TAIL;
  std::string names;
  for (TYPE_LIST t = l->HEAD->BINDING->TYPES; t->TAG == TAG_CONS; t = t->TAIL) {
    names += (names.empty() ? "" : ", ") + std::string(SPELLING_TEXT(t->HEAD->NAME));
  }
  return names;
}

PRAGMA_LIST pragmas(std::vector<PRAGMA> list) {
  PRAGMA_LIST l = xPRAGMA_LIST_NIL();
  for (auto p = list.rbegin(); p != list.rend(); ++p) l = xPRAGMA_LIST_CONS(*p, l);
  return l;
}

} // namespace types_test
