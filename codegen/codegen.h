// C code generator: entry points called by the driver.
#pragma once

void COMPUTE_KINDS();
void GENERATE_PRAGMAS();
void GENERATE_TYPES();
void GENERATE_FUNCTIONS();
