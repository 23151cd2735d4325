// The compiler's outermost trap and its UNEXPECTED event.
//
// Every routine of the compiler that meets an impossible case (a checked
// selector finding no field, a query given an untyped value, ...) raises
// MOLVEN_EVENT_UNEXPECTED_0.  The event is the outermost trap's, opened by
// MOLVEN_INIT around the whole run, and nothing else catches it: the run
// ends at the raise itself, with the trap dump and SIGTERM, without jumping
// over the frames in between, so that a phase may hold objects with
// destructors (std::vector, std::unordered_map) across any call.
#pragma once

#include <csetjmp>

// The compiler records no routine names and prints no call stack.
#ifndef MOLVEN_LIB_NO_DIAGNOSTICS
#define MOLVEN_LIB_NO_DIAGNOSTICS
#endif
#include "runtime/exceptions/keldar_exceptions.h"

extern jmp_buf MOLVEN_EVENT_CONTEXT;

// Defined with the checked predefined functions (runtime/predefined), the
// lowest code that raises it.
extern "C" MOLVEN_LIB_EVENT MOLVEN_EVENT_UNEXPECTED_0;

// Initialises the exception runtime, opens the outermost trap in its own
// frame, declares MOLVEN_EVENT_UNEXPECTED_0 in it, then runs REST (the rest
// of the run, which ends the process itself) under that trap.  A raise of
// the UNEXPECTED event prints the trap dump and raises SIGTERM where it is
// raised.
[[noreturn]] void MOLVEN_INIT(void (*rest)());
