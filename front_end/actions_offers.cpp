// Semantic actions of the offers of a gate action "G (O1, O2, ...)": an
// emitted value, "?" and a received pattern, or "!?" and a variable both
// sent and received.  Offers are all positional or all named ("X -> O"); a
// named list may end with "..." (or be "..." alone), which adds no offer and
// sets ARGUMENT_ELLIPSIS.  Offers carry no location of their own.
#include "front_end/actions_entities.h"

bool PERFORM_OFFERS_ACTION(int action) {
  switch (action) {
  case 369: // offer ::= value
    RESULT<STACK_ARGUMENT>() = A_VALUE(ABSENT_VARIABLE(), ATTRIBUTE<STACK_VALUE>(1));
    return true;
  case 370: // offer ::= "?" pattern
    RESULT<STACK_ARGUMENT>() = A_PATTERN(ABSENT_VARIABLE(), ATTRIBUTE<STACK_PATTERN>(2));
    return true;
  case 371: // offer ::= "!?" variable-name
    RESULT<STACK_ARGUMENT>() = A_VALUE_RESULT(ABSENT_VARIABLE(), ATTRIBUTE<STACK_VARIABLE>(2));
    return true;
  case 372: // offers ::= offer
    RESULT<STACK_ARGUMENT_LIST>() = ONE_ARGUMENT(ATTRIBUTE<STACK_ARGUMENT>(1));
    return true;
  case 373: // offers ::= offer "," offers
    RESULT<STACK_ARGUMENT_LIST>() = xARGUMENT_LIST_CONS(ATTRIBUTE<STACK_ARGUMENT>(1), ATTRIBUTE<STACK_ARGUMENT_LIST>(3));
    return true;
  case 374: // named-offer ::= identifier "->" offer
    RESULT<STACK_ARGUMENT>() = NAMED_ARGUMENT();
    return true;
  case 375: // named-offers ::= "..."
    SET_ARGUMENTS(xARGUMENT_LIST_NIL(), true);
    return true;
  case 376: // named-offers ::= named-offer
    SET_ARGUMENTS(ONE_ARGUMENT(ATTRIBUTE<STACK_ARGUMENT>(1)), false);
    return true;
  case 377: // named-offers ::= named-offer "," named-offers
    SET_ARGUMENTS(xARGUMENT_LIST_CONS(ATTRIBUTE<STACK_ARGUMENT>(1), ATTRIBUTE<STACK_ARGUMENT_LIST>(3)),
                  ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(3));
    return true;
  case 378: // optional-offers ::= (empty)
    SET_ARGUMENTS(xARGUMENT_LIST_NIL(), false);
    return true;
  case 379: // optional-offers ::= offers
    SET_ARGUMENTS(ATTRIBUTE<STACK_ARGUMENT_LIST>(1), false);
    return true;
  // 380 optional-offers ::= named-offers: no action (the list and its "..."
  // flag pass on in place)
  default: return false;
  }
}
