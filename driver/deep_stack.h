// The stack the compiler runs on.
//
// The parser nests without limit, but every phase after it walks the tree
// recursively, a few frames per level of nesting of the source, so a deeply
// nested value (a million nested parentheses is a two-megabyte file) needs a
// deep stack.  RUN_ON_DEEP_STACK runs the compiler on a thread whose stack is
// reserved large (address space only: pages are committed as the walks touch
// them; under a limit of address space, a share of what it leaves) and
// waits for it; the program stays single-threaded in effect.  Should
// a source nest deeper still, the overflow is caught on an alternate signal
// stack and ends the run with a message and status 1 instead of a crash.
#pragma once

// Calls RUN (ARGC, ARGV) on the deep stack; RUN ends the process itself.
[[noreturn]] void RUN_ON_DEEP_STACK(void (*run)(int, char **), int argc, char **argv);
