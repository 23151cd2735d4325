// Fuzz target: the runtime's scanner and parser, with their recovery, on
// the KELDAR tables over arbitrary bytes taken as one source file.  Any
// crash, sanitizer report, hang or runaway allocation is a fault.
#include <cstddef>
#include <cstdint>

#include "front_end/front_end.h"
#include "front_end/tests/recovery_harness.h"

// The harness stands in for the grammar's scanner and semantic actions;
// these only satisfy the tables record's references.
QZINT SCANNER_ACTIONS(QZINT, QZINT) { return 0; }
void SEMANTIC_ACTIONS(QZINT, QZINT) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  recovery_test::parse_bytes(reinterpret_cast<const char *>(data), size);
  return 0;
}
