// Semantic actions of a module's declarations: types with their definition
// schemes, constructors and "with" clauses; channels; functions with their
// guarantees and bodies; processes; the lists of a module's declarations;
// the optional parts of behaviours; and sequential composition.
//
// Each declaration stores its binding record into the entity of its name
// (set once) and passes that entity on.  The ORIGIN of a declared type,
// function or constructor comes from the file of the declaration's first
// token: the predefined library is file 0.  Pragma fields of the bindings
// stay at their defaults; the pragmas themselves are kept in PRAGMAS for
// the expansion phase.  CURRENT_TYPE holds the type being declared from its
// name on, so that every constructor gets it as result type.
#include "front_end/actions_entities.h"

namespace {

ORIGIN origin_of_declaration() {
  return LOCATION_FILE_INDEX(LOC(1)) == 0 ? ORIGIN_PREDEFINED : ORIGIN_USER_DEFINED;
}

// ---------------------------------------------------------------- types

// type-definition: its scheme and its constructors (none but for the
// general scheme).
void type_definition(SCHEME scheme) {
  RESULT<STACK_FUNCTION_LIST>() = xFUNCTION_LIST_NIL();
  RESULT<STACK_SCHEME>() = scheme;
}

// type-definition ::= variable-name ":" type-name "where" value
// The variable is bound as a local variable of the base type.
void predicate_definition() {
  VARIABLE variable = ATTRIBUTE<STACK_VARIABLE>(1);
  TYPE type = ATTRIBUTE<STACK_TYPE>(3);
  type_definition(SCHEME_PREDICATE(variable, type, ATTRIBUTE<STACK_VALUE>(5)));
  SET_VARIABLE_BINDING(variable, xVARIABLE_BINDING(MODE_VAR, type, false, 0));
}

// constructor-parameters ::= "(" variable-declarations ")"
void constructor_parameters() {
  VARIABLE_LIST fields = ATTRIBUTE<STACK_VARIABLE_LIST>(2);
  SET_VARIABLE_MODES(fields, MODE_IN);
  RESULT<STACK_VARIABLE_LIST>() = fields;
}

// constructor-declaration ::= function-name constructor-parameters
//                             constructor-pragmas
void constructor_declaration() {
  FUNCTION constructor = ATTRIBUTE<STACK_FUNCTION>(1);
  FUNCTION_BINDING binding = xFUNCTION_BINDING(
      ATTRIBUTE<STACK_VARIABLE_LIST>(2), CURRENT_TYPE, xEVENT_LIST_NIL(), xGUARANTEE_LIST_NIL(),
      xGUARANTEE_LIST_NIL(), xI_NULL(NO_LOCATION()), true, origin_of_declaration(),
      ATTRIBUTE<STACK_PRAGMA_LIST>(3), false, "", 0, 0, nullptr);
  SET_FUNCTION_BINDING(constructor, binding);
  RESULT<STACK_FUNCTION>() = constructor;
}

// type-with-functions ::= type-with-function ["," type-with-functions]
// Each function's pragma list is kept parallel to the function list.
void type_with_functions(FUNCTION_LIST functions, PRAGMA_LIST_LIST pragmas) {
  RESULT<STACK_FUNCTION_LIST>() = xFUNCTION_LIST_CONS(ATTRIBUTE<STACK_FUNCTION>(1), functions);
  RESULT<STACK_PRAGMA_LIST_LIST>() =
      xPRAGMA_LIST_LIST_CONS(ATTRIBUTE<STACK_PRAGMA_LIST>(1), pragmas);
}

// declared-type-name ::= type-name
void declared_type_name() {
  TYPE type = ATTRIBUTE<STACK_TYPE>(1);
  CURRENT_TYPE = PRESENT_TYPE(type);
  RESULT<STACK_TYPE>() = type;
}

// type-declaration ::= "type" declared-type-name "is" type-pragmas
//                      type-definition type-with-clause "end" "type"
void type_declaration() {
  TYPE type = ATTRIBUTE<STACK_TYPE>(2);
  TYPE_BINDING binding = xTYPE_BINDING(
      ATTRIBUTE<STACK_SCHEME>(5), ATTRIBUTE<STACK_FUNCTION_LIST>(5),
      ATTRIBUTE<STACK_FUNCTION_LIST>(6), xFUNCTION_LIST_NIL(), ATTRIBUTE<STACK_PRAGMA_LIST_LIST>(6),
      false, false, origin_of_declaration(), ATTRIBUTE<STACK_PRAGMA_LIST>(4), false, "", "", "",
      "", "", false, REPRESENTATION_DEFAULT(), xTYPE_LIST_NIL(), 0, 0, 0, false, false, false,
      false, KIND_ORDINARY);
  SET_TYPE_BINDING(type, binding);
  CURRENT_TYPE = ABSENT_TYPE();
  RESULT<STACK_TYPE>() = type;
}

// ------------------------------------------------------------- channels

// channel-declaration ::= "channel" channel-name "is" channel-profiles
//                         "end" "channel"
// A channel named EXIT, in any letter case, is the exception channel.
void channel_declaration() {
  CHANNEL channel = ATTRIBUTE<STACK_CHANNEL>(2);
  // The name "any" comes bound to the shared channel any; a declaration
  // written with that name is the user's own channel, to be judged by the
  // later checks, not a second binding of the shared one.
  if (channel->BINDING == ANY_CHANNEL_BINDING()) channel = xCHANNEL(channel->NAME, nullptr);
  bool is_exit = channel->NAME.UPPER == NAME_EXIT();
  SET_CHANNEL_BINDING(channel, xCHANNEL_BINDING(is_exit, ATTRIBUTE<STACK_VARIABLE_LIST_LIST>(4)));
  RESULT<STACK_CHANNEL>() = channel;
}

// ----------------------------------------------- functions and processes

// preconditions ::= "require" value optional-raise-clause ";" preconditions
// postconditions ::= "ensure" value optional-raise-clause ";" postconditions
// A guarantee is located at its keyword.
void guarantee() {
  GUARANTEE clause(ATTRIBUTE<STACK_VALUE>(2), ATTRIBUTE<STACK_EVENT_OPTION>(3), LOC(1));
  RESULT<STACK_GUARANTEE_LIST>() = xGUARANTEE_LIST_CONS(clause, ATTRIBUTE<STACK_GUARANTEE_LIST>(5));
}

// function-profile ::= event-parameters value-parameters optional-result-type
// (the event parameters, in place)
void function_profile() {
  RESULT<STACK_TYPE_OPTION>() = ATTRIBUTE<STACK_TYPE_OPTION>(3);
  RESULT<STACK_VARIABLE_LIST>() = ATTRIBUTE<STACK_VARIABLE_LIST>(2);
}

// function-declaration ::= "function" function-name function-profile "is"
//   function-pragmas preconditions postconditions function-body
//   "end" "function"
// A function without body has the body I_NULL at location 0.
void function_declaration() {
  FUNCTION function = ATTRIBUTE<STACK_FUNCTION>(2);
  FUNCTION_BINDING binding = xFUNCTION_BINDING(
      ATTRIBUTE<STACK_VARIABLE_LIST>(3), ATTRIBUTE<STACK_TYPE_OPTION>(3),
      ATTRIBUTE<STACK_EVENT_LIST>(3), ATTRIBUTE<STACK_GUARANTEE_LIST>(6),
      ATTRIBUTE<STACK_GUARANTEE_LIST>(7), ATTRIBUTE<STACK_INSTRUCTION>(8), false,
      origin_of_declaration(), ATTRIBUTE<STACK_PRAGMA_LIST>(5), false, "", 0, 0, nullptr);
  SET_FUNCTION_BINDING(function, binding);
  RESULT<STACK_FUNCTION>() = function;
}

// process-declaration ::= "process" process-name event-parameters
//   value-parameters "is" process-pragmas preconditions postconditions
//   behaviour "end" "process"
void process_declaration() {
  PROCESS process = ATTRIBUTE<STACK_PROCESS>(2);
  PROCESS_BINDING binding = xPROCESS_BINDING(
      ATTRIBUTE<STACK_VARIABLE_LIST>(4), ATTRIBUTE<STACK_EVENT_LIST>(3),
      ATTRIBUTE<STACK_GUARANTEE_LIST>(7), ATTRIBUTE<STACK_GUARANTEE_LIST>(8),
      ATTRIBUTE<STACK_BEHAVIOUR>(9), ATTRIBUTE<STACK_PRAGMA_LIST>(6), "");
  SET_PROCESS_BINDING(process, binding);
  RESULT<STACK_PROCESS>() = process;
}

// ---------------------------------------------------------- declarations

// declarations: five lists at once, each in the source order of its kind;
// every rule passes on the four lists it does not extend.
void copy_declarations(int n) {
  RESULT<STACK_CHANNEL_LIST>() = ATTRIBUTE<STACK_CHANNEL_LIST>(n);
  RESULT<STACK_FUNCTION_LIST>() = ATTRIBUTE<STACK_FUNCTION_LIST>(n);
  RESULT<STACK_TYPE_LIST>() = ATTRIBUTE<STACK_TYPE_LIST>(n);
  RESULT<STACK_PRAGMA_LIST>() = ATTRIBUTE<STACK_PRAGMA_LIST>(n);
  RESULT<STACK_PROCESS_LIST>() = ATTRIBUTE<STACK_PROCESS_LIST>(n);
}

void no_declarations() {
  RESULT<STACK_CHANNEL_LIST>() = xCHANNEL_LIST_NIL();
  RESULT<STACK_FUNCTION_LIST>() = xFUNCTION_LIST_NIL();
  RESULT<STACK_TYPE_LIST>() = xTYPE_LIST_NIL();
  RESULT<STACK_PRAGMA_LIST>() = xPRAGMA_LIST_NIL();
  RESULT<STACK_PROCESS_LIST>() = xPROCESS_LIST_NIL();
}

} // namespace

bool PERFORM_DECLARATIONS_ACTION(int action) {
  switch (action) {
  // instruction ::= instruction ";" instruction
  case 261:
    RESULT<STACK_INSTRUCTION>() =
        MAKE_I_SEQUENCE(ATTRIBUTE<STACK_INSTRUCTION>(1), ATTRIBUTE<STACK_INSTRUCTION>(3));
    return true;
  // behaviour ::= behaviour ";" behaviour
  case 420:
    RESULT<STACK_BEHAVIOUR>() =
        MAKE_B_SEQUENCE(ATTRIBUTE<STACK_BEHAVIOUR>(1), ATTRIBUTE<STACK_BEHAVIOUR>(3));
    return true;

  // array-bound ::= natural-constant
  // range-bound ::= natural-constant | integer-constant | character-constant
  // (283 to 286): no action, the constant passes on in place

  // constructor-parameters ::= (empty) | "(" variable-declarations ")"
  case 287: RESULT<STACK_VARIABLE_LIST>() = xVARIABLE_LIST_NIL(); return true;
  case 288: constructor_parameters(); return true;
  // constructor-declaration ::= function-name constructor-parameters constructor-pragmas
  case 289: constructor_declaration(); return true;
  // constructor-declarations ::= constructor-declaration
  //                            | constructor-declaration "," constructor-declarations
  case 290:
    RESULT<STACK_FUNCTION_LIST>() =
        xFUNCTION_LIST_CONS(ATTRIBUTE<STACK_FUNCTION>(1), xFUNCTION_LIST_NIL());
    return true;
  case 291:
    RESULT<STACK_FUNCTION_LIST>() =
        xFUNCTION_LIST_CONS(ATTRIBUTE<STACK_FUNCTION>(1), ATTRIBUTE<STACK_FUNCTION_LIST>(3));
    return true;

  // type-definition ::= (empty)
  case 292: type_definition(SCHEME_GENERAL()); return true;
  // type-definition ::= constructor-declarations
  case 293: // (the constructors, in place)
    RESULT<STACK_SCHEME>() = SCHEME_GENERAL();
    return true;
  // type-definition ::= "list" "of" type-name
  case 294: type_definition(SCHEME_LIST(ATTRIBUTE<STACK_TYPE>(3))); return true;
  // type-definition ::= "sorted" "list" "of" type-name
  case 295: type_definition(SCHEME_SORTED_LIST(ATTRIBUTE<STACK_TYPE>(4))); return true;
  // type-definition ::= "set" "of" type-name
  case 296: type_definition(SCHEME_SET(ATTRIBUTE<STACK_TYPE>(3))); return true;
  // type-definition ::= "array" "[" array-bound ".." array-bound "]" "of" type-name
  case 297:
    type_definition(SCHEME_ARRAY(ATTRIBUTE<STACK_CONSTANT>(3), ATTRIBUTE<STACK_CONSTANT>(5),
                                 ATTRIBUTE<STACK_TYPE>(8)));
    return true;
  // type-definition ::= "range" range-bound ".." range-bound "of" type-name
  case 298:
    type_definition(SCHEME_RANGE(ATTRIBUTE<STACK_CONSTANT>(2), ATTRIBUTE<STACK_CONSTANT>(4),
                                 ATTRIBUTE<STACK_TYPE>(6)));
    return true;
  // type-definition ::= variable-name ":" type-name "where" value
  case 299: predicate_definition(); return true;

  // type-with-clause ::= (empty) | "with" type-with-functions
  case 300:
    RESULT<STACK_FUNCTION_LIST>() = xFUNCTION_LIST_NIL();
    RESULT<STACK_PRAGMA_LIST_LIST>() = xPRAGMA_LIST_LIST_NIL();
    return true;
  case 301:
    RESULT<STACK_FUNCTION_LIST>() = ATTRIBUTE<STACK_FUNCTION_LIST>(2);
    RESULT<STACK_PRAGMA_LIST_LIST>() = ATTRIBUTE<STACK_PRAGMA_LIST_LIST>(2);
    return true;
  // type-with-functions ::= type-with-function
  //                       | type-with-function "," type-with-functions
  case 302: type_with_functions(xFUNCTION_LIST_NIL(), xPRAGMA_LIST_LIST_NIL()); return true;
  case 303:
    type_with_functions(ATTRIBUTE<STACK_FUNCTION_LIST>(3), ATTRIBUTE<STACK_PRAGMA_LIST_LIST>(3));
    return true;
  // type-with-function ::= function-name function-pragmas | "set" function-pragmas
  case 304: // (the function, in place)
    RESULT<STACK_PRAGMA_LIST>() = ATTRIBUTE<STACK_PRAGMA_LIST>(2);
    return true;
  case 305:
    RESULT<STACK_FUNCTION>() = NAMED_FUNCTION("set", LOC(1));
    RESULT<STACK_PRAGMA_LIST>() = ATTRIBUTE<STACK_PRAGMA_LIST>(2);
    return true;
  // declared-type-name ::= type-name
  case 306: declared_type_name(); return true;
  // type-declaration ::= "type" declared-type-name "is" type-pragmas
  //                      type-definition type-with-clause "end" "type"
  case 307: type_declaration(); return true;

  // channel-profile ::= "(" ")" | "(" variable-declarations ")"
  case 308: RESULT<STACK_VARIABLE_LIST>() = xVARIABLE_LIST_NIL(); return true;
  case 309: RESULT<STACK_VARIABLE_LIST>() = ATTRIBUTE<STACK_VARIABLE_LIST>(2); return true;
  // channel-profiles ::= channel-profile | channel-profile "," channel-profiles
  case 310:
    RESULT<STACK_VARIABLE_LIST_LIST>() =
        xVARIABLE_LIST_LIST_CONS(ATTRIBUTE<STACK_VARIABLE_LIST>(1), xVARIABLE_LIST_LIST_NIL());
    return true;
  case 311:
    RESULT<STACK_VARIABLE_LIST_LIST>() = xVARIABLE_LIST_LIST_CONS(
        ATTRIBUTE<STACK_VARIABLE_LIST>(1), ATTRIBUTE<STACK_VARIABLE_LIST_LIST>(3));
    return true;
  // channel-declaration ::= "channel" channel-name "is" channel-profiles "end" "channel"
  case 312: channel_declaration(); return true;

  // preconditions ::= (empty) | "require" value optional-raise-clause ";" preconditions
  // postconditions ::= (empty) | "ensure" value optional-raise-clause ";" postconditions
  case 313:
  case 315: RESULT<STACK_GUARANTEE_LIST>() = xGUARANTEE_LIST_NIL(); return true;
  case 314:
  case 316: guarantee(); return true;
  // optional-result-type ::= (empty) | ":" type-name
  case 317: RESULT<STACK_TYPE_OPTION>() = ABSENT_TYPE(); return true;
  case 318: RESULT<STACK_TYPE_OPTION>() = PRESENT_TYPE(ATTRIBUTE<STACK_TYPE>(2)); return true;
  // function-profile ::= event-parameters value-parameters optional-result-type
  case 319: function_profile(); return true;
  // function-body ::= (empty) | instruction
  case 320: RESULT<STACK_INSTRUCTION>() = xI_NULL(NO_LOCATION()); return true;
  // (321: no action, the instruction passes on in place)
  // function-declaration ::= "function" function-name function-profile "is"
  //   function-pragmas preconditions postconditions function-body "end" "function"
  case 322: function_declaration(); return true;

  // declarations ::= (empty)
  case 340: no_declarations(); return true;
  // declarations ::= module-pragma declarations
  case 341:
    copy_declarations(2);
    RESULT<STACK_PRAGMA_LIST>() =
        xPRAGMA_LIST_CONS(ATTRIBUTE<STACK_PRAGMA>(1), ATTRIBUTE<STACK_PRAGMA_LIST>(2));
    return true;
  // declarations ::= type-declaration declarations
  case 342:
    copy_declarations(2);
    RESULT<STACK_TYPE_LIST>() =
        xTYPE_LIST_CONS(ATTRIBUTE<STACK_TYPE>(1), ATTRIBUTE<STACK_TYPE_LIST>(2));
    return true;
  // declarations ::= channel-declaration declarations
  case 343:
    copy_declarations(2);
    RESULT<STACK_CHANNEL_LIST>() =
        xCHANNEL_LIST_CONS(ATTRIBUTE<STACK_CHANNEL>(1), ATTRIBUTE<STACK_CHANNEL_LIST>(2));
    return true;
  // declarations ::= function-declaration declarations
  case 344:
    copy_declarations(2);
    RESULT<STACK_FUNCTION_LIST>() =
        xFUNCTION_LIST_CONS(ATTRIBUTE<STACK_FUNCTION>(1), ATTRIBUTE<STACK_FUNCTION_LIST>(2));
    return true;
  // declarations ::= process-declaration declarations
  case 345:
    copy_declarations(2);
    RESULT<STACK_PROCESS_LIST>() =
        xPROCESS_LIST_CONS(ATTRIBUTE<STACK_PROCESS>(1), ATTRIBUTE<STACK_PROCESS_LIST>(2));
    return true;
  // function-declarations ::= function-declaration
  //                         | function-declaration function-declarations
  case 346:
    RESULT<STACK_FUNCTION_LIST>() =
        xFUNCTION_LIST_CONS(ATTRIBUTE<STACK_FUNCTION>(1), xFUNCTION_LIST_NIL());
    return true;
  case 347:
    RESULT<STACK_FUNCTION_LIST>() =
        xFUNCTION_LIST_CONS(ATTRIBUTE<STACK_FUNCTION>(1), ATTRIBUTE<STACK_FUNCTION_LIST>(2));
    return true;

  // optional-any-type ::= (empty) | type-name
  case 348: RESULT<STACK_TYPE_OPTION>() = ABSENT_TYPE(); return true;
  case 349: RESULT<STACK_TYPE_OPTION>() = PRESENT_TYPE(ATTRIBUTE<STACK_TYPE>(1)); return true;
  // optional-where-clause ::= (empty) | "where" value
  case 350: RESULT<STACK_VALUE_OPTION>() = ABSENT_VALUE(); return true;
  case 351: RESULT<STACK_VALUE_OPTION>() = PRESENT_VALUE(ATTRIBUTE<STACK_VALUE>(2)); return true;

  // process-declaration ::= "process" process-name event-parameters value-parameters
  //   "is" process-pragmas preconditions postconditions behaviour "end" "process"
  case 421: process_declaration(); return true;

  default: return false;
  }
}
