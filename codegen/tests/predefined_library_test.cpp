// The predefined library and the predefined header agree name for name:
// the library is parsed, its pragmas give their C names as expansion gives
// them, and a C file that uses every predefined type (its C type,
// comparison, printing, iteration, conversion to string, comparison
// operators, constructors with their tests and fields) and calls every
// external operation with arguments of its parameters' types, all named by
// the generator's identifier writers, must compile without a warning.
#include <gtest/gtest.h>

#include <map>

#include "codegen/pieces.h"
#include "codegen/tests/c_program.h"
#include "codegen/tests/program_builder.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"
#include "front_end/tests/program_harness.h"

namespace codegen_test {
namespace {

// The C names that the pragmas of a declaration give.
void name_type(TYPE_BINDING b) {
  for (const PRAGMA &p : b->PRAGMAS) {
    switch (p.TAG) {
    case TAG_PRAGMA_EXTERNAL: b->EXTERNAL = true; break;
    case TAG_PRAGMA_IMPLEMENTEDBY: b->IMPLEMENTED_BY = p.PRAGMA_IMPLEMENTEDBY.NAME; break;
    case TAG_PRAGMA_COMPAREDBY: b->COMPARED_BY = p.PRAGMA_COMPAREDBY.NAME; break;
    case TAG_PRAGMA_PRINTEDBY: b->PRINTED_BY = p.PRAGMA_PRINTEDBY.NAME; break;
    case TAG_PRAGMA_ITERATEDBY:
      b->ITERATED_BY_FIRST = p.PRAGMA_ITERATEDBY.NAME;
      b->ITERATED_BY_NEXT = p.PRAGMA_ITERATEDBY.NEXT_NAME;
      break;
    default: break; // no other pragma names a C object
    }
  }
}

void name_function(FUNCTION_BINDING b) {
  for (const PRAGMA &p : b->PRAGMAS) {
    if (p.TAG == TAG_PRAGMA_EXTERNAL) b->EXTERNAL = true;
    if (p.TAG == TAG_PRAGMA_IMPLEMENTEDBY) b->IMPLEMENTED_BY = p.PRAGMA_IMPLEMENTEDBY.NAME;
  }
}

// Binds the library's type names, in parameters and results, to its types.
void bind_types(MODULE_BINDING library) {
  std::map<uint64_t, TYPE_BINDING> types;
  for (TYPE t : library->TYPES) types[t->NAME.UPPER] = t->BINDING;
  auto bind = [&](TYPE t) { t->BINDING = types.at(t->NAME.UPPER); };
  auto bind_routine = [&](FUNCTION f) {
    for (VARIABLE x : f->BINDING->PARAMETERS) bind(x->BINDING->TYPE);
    if (f->BINDING->RESULT_TYPE.TAG == TAG_PRESENT) bind(f->BINDING->RESULT_TYPE.TYPE);
  };
  for (TYPE t : library->TYPES) {
    name_type(t->BINDING);
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      name_function(k->BINDING);
      bind_routine(k);
    }
  }
  for (FUNCTION f : library->FUNCTIONS) {
    name_function(f->BINDING);
    bind_routine(f);
  }
}

auto VALUE_OF(TYPE t) { return [t](GENERATOR &g) { WRITE(g, "v_", SPELLING_UPPER(t->NAME)); }; }

// A call of F with the variables of its parameters' types and the event.
void write_call(GENERATOR &g, FUNCTION f) {
  WRITE(g, FUNCTION_C_NAME(f), " (");
  const char *separator = "";
  for (VARIABLE x : f->BINDING->PARAMETERS) {
    WRITE(g, separator, VALUE_OF(x->BINDING->TYPE));
    separator = ", ";
  }
  for (EVENT e : f->BINDING->EVENTS) {
    (void)e;
    WRITE(g, separator, "e");
    separator = ", ";
  }
  WRITE_STRING(g, ")");
}

void write_type_uses(GENERATOR &g, TYPE t) {
  const auto v = VALUE_OF(t);
  WRITE(g, "(void) ", CMP_NAME(t), " (", v, ", ", v, ");\n", PRINT_NAME(t), " (stdout, ", v, ");\n", "free (",
        STRING_NAME(t), " (", v, "));\n", "{\n", C_NAME(t), " x = ", FIRST_NAME(t), " ();\n(void) ", NEXT_NAME(t),
        " (x);\n}\n");
  for (const char *op : {"==", "=", "!=", "<>", "<", ">", "<=", ">="}) {
    WRITE(g, "(void) ", OPERATOR_NAME(t, op), " (", v, ", ", v, ");\n");
  }
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, v, " = ", [k](GENERATOR &g) { write_call(g, k); }, ";\n(void) ", MATCH_NAME(k), " (", v, ");\n");
    for (VARIABLE x : k->BINDING->PARAMETERS) WRITE(g, "(void) ", SELECTOR_NAME(k, x), " (", v, ");\n");
  }
}

std::string library_uses() {
  MODULE_BINDING library = PROGRAM_MODULE_LIST->HEAD->BINDING;
  bind_types(library);
  return c_text([library](GENERATOR &g) {
    WRITE_STRING(g, "#include \"keldar_predefined.h\"\n#include \"keldar_hash.h\"\n\n"
                    "static MOLVEN_LIB_EVENT e;\n\nvoid use_everything (void);\n\nvoid use_everything (void)\n{\n");
    for (TYPE t : library->TYPES) {
      WRITE(g, C_NAME(t), " ", VALUE_OF(t), " = ",
            SPELLING_UPPER(t->NAME) == std::string("STRING") ? "ADT_STRING_NEW (\"\")" : "0", ";\n");
    }
    for (TYPE t : library->TYPES) write_type_uses(g, t);
    for (FUNCTION f : library->FUNCTIONS) {
      // A function with a body is written by the generator itself.
      if (f->BINDING->EXTERNAL) WRITE(g, "(void) ", [f](GENERATOR &g) { write_call(g, f); }, ";\n");
    }
    WRITE_STRING(g, "}\n\nint main (void)\n{\nreturn 0;\n}\n");
  });
}

TEST(PredefinedLibrary, EveryNameItGivesOrImpliesIsDefinedByTheHeader) {
  const keldar_test::ProgramRun run = keldar_test::parse_program(
      {{"keldar_predefined.kdr", keldar_test::read_file(MOLVEN_SOURCE_DIR "/lib/keldar_predefined.kdr")},
       {"m.kdr", "module m is\nend module\n"}},
      library_uses);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string directory = scratch_directory();
  for (const std::string &compiler : c_compilers()) {
    for (const char *flags : {"-std=c99 -pedantic -Wall -Wextra -Werror", "-std=c2x -Wall -Wextra -Werror"}) {
      if (compiler.find("tcc") != std::string::npos && std::string(flags).find("c2x") != std::string::npos) continue;
      const C_RUN c = compile_and_run(directory, run.dump, compiler, flags);
      EXPECT_EQ(c.status, 0) << compiler << " " << flags << "\n" << c.output << "\n" << run.dump;
    }
  }
}

} // namespace
} // namespace codegen_test
