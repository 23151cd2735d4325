// Classes of operators, by their text as written (so letter case counts):
// logical "and", "and then", "or", "or else", "xor", "=>", "<=>";
// comparison "==", "=", "!=", "<>", "<", "<=", ">", ">="; arithmetic "+",
// "-", "*", "/", "div", "mod", "rem", "**"; other, every other name.
#pragma once

#include "tree/tree.h"

bool IS_LOGICAL_OPERATOR(FUNCTION f);
bool IS_COMPARISON_OPERATOR(FUNCTION f);
bool IS_ARITHMETIC_OPERATOR(FUNCTION f);
bool IS_OTHER_OPERATOR(FUNCTION f);
