// Flow analysis: entry point called by the driver.
#pragma once
#include <cstdint>

void CHECK_FLOW(uint32_t identifier_count);
