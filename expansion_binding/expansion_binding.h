// Expansion and binding: entry points called by the driver, in this order.
#pragma once
#include <cstdint>

void CHECK_CONTEXT();
void EXPAND_MODULES();
void CHECK_UPDATE();
void BIND_TABLE_ALLOCATE(uint64_t count);
void BIND_TABLE_FREE();
void BIND_TYPES();
void BIND_CHANNELS();
void BIND_VARIABLES();
void BIND_EVENTS();
void BIND_LOOPS();
void BIND_PROCESSES();
void BIND_FUNCTIONS();
