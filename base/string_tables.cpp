// The string tables (IDENTIFIER_TABLE is the parser runtime's own).
#include "base/string_tables.h"

qz_string_table NAME_TABLE;
qz_string_table C_IDENTIFIER_TABLE;
qz_string_table LOTOS_IDENTIFIER_TABLE;
qz_string_table INCLUDED_FILE_TABLE;
QZINT C_RESERVED_LAST = 0;
QZINT LOTOS_RESERVED_LAST = 0;
