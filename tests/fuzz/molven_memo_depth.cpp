// molven with recovery's memos at another depth, for the differential test
// of recovery (recovery_memos.py): "molven_memo_depth DEPTH ARGS..." runs
// molven ARGS... with the memos of descents and of walks that err used from
// DEPTH positions below the top of the stack ("off": none used), where
// molven uses them from 16, and each walk remembered checked where it is
// found again (see qz_check_recovery_memos).  Whatever the depth, the
// messages, the status and the C must be molven's.  A test program, never
// installed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/deep_stack.h"
#include "driver/driver.h"
#include "parser_runtime/varnok.h"

int main(int argc, char **argv) {
  char *end = nullptr;
  long depth = argc >= 2 ? std::strtol(argv[1], &end, 10) : 0;
  const bool off = argc >= 2 && std::strcmp(argv[1], "off") == 0;
  if (argc < 2 || (!off && (end == argv[1] || *end != 0 || depth < 1))) {
    std::fprintf(stderr, "usage: molven_memo_depth DEPTH|off MOLVEN-ARGUMENTS...\n");
    return 2;
  }
  qz_set_recovery_memo_depth(off ? QZ_RECOVERY_MEMOS_OFF : (QZINT)depth);
  qz_check_recovery_memos();
  // molven's own argument vector: its name, then the arguments after DEPTH.
  std::vector<char *> arguments{argv[0]};
  arguments.insert(arguments.end(), argv + 2, argv + argc);
  arguments.push_back(nullptr);
  RUN_ON_DEEP_STACK(MOLVEN_MAIN, argc - 1, arguments.data());
}
