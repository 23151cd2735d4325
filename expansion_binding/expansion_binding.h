// Expansion and binding: entry points called by the driver, in this order.
#pragma once
#include <cstdint>

void CHECK_CONTEXT();
void EXPAND_MODULES();
void CHECK_UPDATE();
void BIND_TABLE_ALLOCATE(uint64_t count);
void BIND_TABLE_FREE();
// Type binding; once it has left no delayed error (else the run stops
// there), the type kinds (types/kinds.h), which the later phases read.
void BIND_TYPES();
void BIND_CHANNELS();
void BIND_VARIABLES();
void BIND_EVENTS();
void BIND_LOOPS();
void BIND_PROCESSES();
void BIND_FUNCTIONS();
