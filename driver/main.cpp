// Entry point of molven: the whole compiler is MOLVEN_MAIN (driver.cpp),
// kept out of this file so that unit tests can link the driver.  It runs on
// a deep stack, since the phases walk nested constructs recursively.
#include "driver/deep_stack.h"
#include "driver/driver.h"

int main(int argc, char **argv) { RUN_ON_DEEP_STACK(MOLVEN_MAIN, argc, argv); }
