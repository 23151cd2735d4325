// Test support: programs of types built directly as bound trees, the way the
// analysis phases leave them for the generator.
//
//   PROGRAM p;                                   // the predefined types
//   TYPE color = p.type("Color", {{"RED"}, {"GREEN"}, {"BLUE"}});
//   TYPE shape = p.type("Shape", {{"CIRCLE", {{"c", "Color"}}}, {"NONE"}});
//   p.finish();                                  // binds and installs
//
// Field types are named and resolved by finish(), so that types may use
// each other in any order; the names are compared in upper case.  The
// predefined module holds BOOL, NAT, INT, REAL, CHAR and STRING with the C
// names of the predefined library; each user type is declared in file
// "m.kdr" at a line of its own, in order.  finish() sets
// PROGRAM_MODULE_LIST; the types' kinds are left for the test to compute.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tree/tree.h"

namespace codegen_test {

struct FIELD {
  const char *name;
  const char *type;
};

struct CONSTRUCTOR {
  const char *name;
  std::vector<FIELD> fields = {};
};

struct PARAMETER {
  const char *name;
  const char *type;
  MODE mode = MODE_IN;
};

class PROGRAM {
public:
  PROGRAM();
  // A user type of module MODULE (1 the first user module, 2 a second one).
  TYPE type(const char *name, const std::vector<CONSTRUCTOR> &constructors, int module = 1);
  // A function of module 1 (ORIGIN_USER_DEFINED unless said), numbered in
  // order of creation from 100 on; RESULT "" for none.
  FUNCTION function(const char *name, const std::vector<PARAMETER> &parameters, const char *result,
                    ORIGIN origin = ORIGIN_USER_DEFINED);
  // A variable of mode VAR (a local) or any other mode, of type TYPE.
  VARIABLE variable(const char *name, const char *type, MODE mode = MODE_VAR);
  // A predefined type by its name (BOOL, NAT, ...).
  TYPE predefined(const char *name) const;
  // Resolves field types, numbers the constructors, sets PROGRAM_MODULE_LIST.
  void finish();

  // The line of the next declaration in "m.kdr".
  uint32_t line = 10;

private:
  struct DECLARED_FIELD {
    VARIABLE variable;
    std::string type;
  };
  struct DECLARED_RESULT {
    FUNCTION function;
    std::string type;
  };
  std::vector<TYPE> types_[3];
  std::vector<FUNCTION> functions_;
  std::vector<DECLARED_FIELD> fields_;
  std::vector<DECLARED_RESULT> results_;
  uint32_t next_number_ = 100;
};

// The include index of "m.kdr" in the test's include table.
constexpr uint32_t USER_FILE_INDEX = 3;

// The names of the types of module M's list, in order, comma separated.
std::string type_names(int module = 1);

// A pragma list of these pragmas, in order.
PRAGMA_LIST pragmas(std::vector<PRAGMA> list);

// What WRITE runs writes on C_FILE.
std::string c_text(const std::function<void()> &write);

} // namespace codegen_test
