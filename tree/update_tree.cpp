// In-place updates of the tree by the phases after parsing.
//
// Binding, type checking and the pattern check refine the parsed tree
// rather than copy it: every holder of a node's address sees the change.  A
// rewrite into another constructor clears the node as far as every node of
// its type reaches (the room of the constructors it may be rewritten into,
// declared in tree.def), then writes the new tag and every field of the new
// constructor, so that nothing of the old one stays.
// Asking for an update that the tree's invariants rule out (a sign on a node
// that is no constant, the head of an empty list) raises the compiler's
// UNEXPECTED event.
#include <cstring>

#include "base/messages.h"
#include "tree/tree.h"


namespace {

[[noreturn]] void impossible(int line) {
  TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, "update_tree.cpp", line);
}

void clear(VALUE node) { memset(static_cast<void *>(node), 0, VALUE_NODE_ROOM); }
void clear(PATTERN node) { memset(static_cast<void *>(node), 0, PATTERN_NODE_ROOM); }
void clear(BEHAVIOUR node) { memset(static_cast<void *>(node), 0, BEHAVIOUR_NODE_ROOM); }

// Message 39 for a sign before a constant that takes none, at the literal.
void refuse_sign(SOURCE_LOCATION location) {
  REPORT(MSG_UNEXPECTED_CONSTANT_DISCRIMINANT, location);
}

// The sign folded into K, which is held in a node of location LOCATION.
void fold_sign(CONSTANT &k, SPELLING sign, SOURCE_LOCATION location) {
  switch (k.TAG) {
  case TAG_K_NATURAL:
    k = K_INTEGER(sign, k.K_NATURAL.DIGITS);
    return;
  case TAG_K_REAL:
    k.K_REAL.SIGN = PRESENT_SPELLING(sign);
    return;
  case TAG_K_INTEGER:
  case TAG_K_CHARACTER:
  case TAG_K_STRING:
    break;
  }
  refuse_sign(location);
}

} // namespace

FUNCTION COPY_FUNCTION(FUNCTION f) { return xFUNCTION(f->NAME, f->BINDING); }

LOOP COPY_LOOP(LOOP l) {
  // A fresh copy has no binding yet, so storing one cannot be redundant.
  LOOP_BINDING binding = l->BINDING != nullptr ? xLOOP_BINDING(0, nullptr, nullptr) : nullptr;
  return xLOOP(l->NAME, binding);
}

void SET_D_CALL(PATTERN p, FUNCTION f, ARGUMENT_LIST a, TYPE_SET t, SOURCE_LOCATION l) {
  clear(p);
  p->TAG = TAG_D_CALL;
  p->D_CALL.FUNCTION = f;
  p->D_CALL.ARGUMENTS = a;
  p->D_CALL.TYPES = t;
  p->D_CALL.LOCATION = l;
}

void SET_V_CALL(VALUE v, FUNCTION f, ARGUMENT_LIST a, TYPE_SET t, SOURCE_LOCATION l) {
  JUNCTION_LIST no_junctions = xJUNCTION_LIST_NIL();
  clear(v);
  v->TAG = TAG_V_CALL;
  v->V_CALL.FUNCTION = f;
  v->V_CALL.JUNCTIONS = no_junctions;
  v->V_CALL.ARGUMENTS = a;
  v->V_CALL.TYPES = t;
  v->V_CALL.LOCATION = l;
}

void SET_D_CONSTANT_CALL(PATTERN p, SOURCE_LOCATION l, SPELLING s) {
  FUNCTION f = xFUNCTION(s, nullptr);
  SET_D_CALL(p, f, xARGUMENT_LIST_NIL(), ANY_TYPE(), l);
  p->D_CALL.FROM_IDENTIFIER = 1;
}

void SET_V_CONSTANT_CALL(VALUE v, SOURCE_LOCATION l, SPELLING s) {
  FUNCTION f = xFUNCTION(s, nullptr);
  SET_V_CALL(v, f, xARGUMENT_LIST_NIL(), ANY_TYPE(), l);
  v->V_CALL.FROM_IDENTIFIER = 1;
}

void SET_B_PROCESS(BEHAVIOUR b, JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                   bool argument_ellipsis, SOURCE_LOCATION l, SPELLING s) {
  PROCESS process = xPROCESS(s, nullptr);
  clear(b);
  b->TAG = TAG_B_PROCESS;
  b->B_PROCESS.PROCESS = process;
  b->B_PROCESS.JUNCTIONS = j;
  b->B_PROCESS.ARGUMENTS = a;
  b->B_PROCESS.JUNCTION_ELLIPSIS = junction_ellipsis;
  b->B_PROCESS.ARGUMENT_ELLIPSIS = argument_ellipsis;
  b->B_PROCESS.LOCATION = l;
}

void SET_ARGUMENT_LIST_HEAD(ARGUMENT_LIST l, ARGUMENT a) {
  // The empty list is one cell shared by every holder: it must stay empty.
  if (l == nullptr || l->TAG != TAG_CONS) impossible(__LINE__);
  l->HEAD = a;
}

void SET_PATTERN_TYPES(PATTERN p, TYPE_SET t) {
  switch (p->TAG) {
  case TAG_D_ANY: p->D_ANY.TYPES = t; return;
  case TAG_D_CONSTANT: p->D_CONSTANT.TYPES = t; return;
  case TAG_D_VARIABLE: p->D_VARIABLE.TYPES = t; return;
  case TAG_D_AS: p->D_AS.TYPES = t; return;
  case TAG_D_COERCION: p->D_COERCION.TYPES = t; return;
  case TAG_D_CONDITION: p->D_CONDITION.TYPES = t; return;
  case TAG_D_CALL: p->D_CALL.TYPES = t; return;
  case TAG_D_LIST: p->D_LIST.TYPES = t; return;
  }
  impossible(__LINE__);
}

void SET_VALUE_TYPES(VALUE v, TYPE_SET t) {
  switch (v->TAG) {
  case TAG_V_CONSTANT: v->V_CONSTANT.TYPES = t; return;
  case TAG_V_RESULT: v->V_RESULT.TYPES = t; return;
  case TAG_V_VARIABLE: v->V_VARIABLE.TYPES = t; return;
  case TAG_V_ARRAY: v->V_ARRAY.TYPES = t; return;
  case TAG_V_FIELD: v->V_FIELD.TYPES = t; return;
  case TAG_V_UPDATE: v->V_UPDATE.TYPES = t; return;
  case TAG_V_COERCION: v->V_COERCION.TYPES = t; return;
  case TAG_V_CALL: v->V_CALL.TYPES = t; return;
  case TAG_V_LIST: v->V_LIST.TYPES = t; return;
  }
  impossible(__LINE__);
}

void SET_V_VARIABLE_QUALIFIER(VALUE v, QUALIFIER q) {
  if (v->TAG == TAG_V_VARIABLE) v->V_VARIABLE.QUALIFIER = q;
}

void SET_I_CASE_COMPLETE(INSTRUCTION i) {
  if (i->TAG == TAG_I_CASE) i->I_CASE.EXHAUSTIVE = 1;
}

void SET_B_CASE_COMPLETE(BEHAVIOUR b) {
  if (b->TAG == TAG_B_CASE) b->B_CASE.EXHAUSTIVE = 1;
}

PATTERN SET_D_CALL_PARENTHESISED(PATTERN p) {
  if (p->TAG == TAG_D_CALL) p->D_CALL.PARENTHESISED = 1;
  return p;
}

VALUE SET_V_CALL_PARENTHESISED(VALUE v) {
  if (v->TAG == TAG_V_CALL) v->V_CALL.PARENTHESISED = 1;
  return v;
}

PATTERN SET_D_CONSTANT_SIGN(PATTERN p, SPELLING sign) {
  if (p->TAG != TAG_D_CONSTANT) impossible(__LINE__);
  fold_sign(p->D_CONSTANT.CONSTANT, sign, p->D_CONSTANT.LOCATION);
  return p;
}

VALUE SET_V_CONSTANT_SIGN(VALUE v, SPELLING sign) {
  if (v->TAG != TAG_V_CONSTANT) impossible(__LINE__);
  fold_sign(v->V_CONSTANT.CONSTANT, sign, v->V_CONSTANT.LOCATION);
  return v;
}
