// Shared set-up of the binding tests: the string tables and the exception
// runtime are opened once for the whole test program (binding_test_support.cpp).
#pragma once

#include "tree/tree.h"
