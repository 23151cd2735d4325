// Entry point of molven: the whole compiler is MOLVEN_MAIN (driver.cpp),
// kept out of this file so that unit tests can link the driver.
#include "driver/driver.h"

int main(int argc, char **argv) { MOLVEN_MAIN(argc, argv); }
