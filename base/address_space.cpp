// The limit of address space and what is mapped (see address_space.h).
#include "base/address_space.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

// Returns false with USE untouched both when there is no limit and when getrlimit itself fails.
bool ADDRESS_SPACE_LIMITED(ADDRESS_SPACE_USE &use) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  use.limit = static_cast<size_t>(limit.rlim_cur);
  long pages = 0;
  FILE *statm = fopen("/proc/self/statm", "re");
  if (statm != nullptr) {
    use.known = fscanf(statm, "%ld", &pages) == 1;
    fclose(statm);
  }
  // The first field of statm counts pages, so 1000 pages of 4096 bytes give 4096000.
  use.mapped = use.known ? static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
  return true;
}
