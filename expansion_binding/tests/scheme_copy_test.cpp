// Two instances of one library function share no node that a later phase
// writes into: every node of a copy is its own, down to the records of
// variables, events, loop labels and called functions and their bindings.
// Only type records (the substitutes and NAT, BOOL, ...) are shared.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "expansion_binding/tests/expansion_harness.h"

namespace expansion_test {
namespace {

// A library function that holds every kind of node a body may hold.
constexpr const char *EVERY_NODE = R"(
function EVERYTHING [E : EXIT] (in var L : KDR_T1, N : NAT) : NAT is
   require N > 0 raise E;
   ensure result >= 0;
   var I : NAT, H : KDR_T2 in
      I := 0;
      trap
         F : EXIT -> I := 1
      in
         while I < N loop W in
            I := I + 1;
            if I == 3 then raise F end if;
            if I == 4 then break W end if
         end loop
      end trap;
      for I := 0 while I < N by I := I + 1 loop FL in
         case L in
            {} -> break FL
          | CONS (H, L) where H == H -> L := {H}
          | any -> use I
         end case
      end loop;
      loop LL in
         access E;
         break LL
      end loop;
      assert I >= 0 raise E;
      I := EVERYTHING [E] (!?L, I of NAT);
      return I div [E] N
   end var
end function
)";

// Every node reachable from a function's binding, with the binding records
// of the named records met; type records (shared on purpose) excepted.
std::set<const void *> nodes_of(FUNCTION f) {
  std::set<const void *> seen{f, f->BINDING};
  INSPECT(f->BINDING, VISITOR{[&seen](auto &x) {
    using X = std::decay_t<decltype(x)>;
    if constexpr (std::is_same_v<X, TYPE>) {
      return false;
    } else if constexpr (std::is_pointer_v<X>) {
      seen.insert(x);
      if constexpr (requires { x->BINDING; }) {
        if (x->BINDING != nullptr) seen.insert(x->BINDING);
      }
    }
    return true;
  }});
  return seen;
}

std::string shared_nodes() {
  const std::set<const void *> first = nodes_of(main_type("L1")->BINDING->WITH_FUNCTIONS->TAIL->HEAD);
  const std::set<const void *> second = nodes_of(main_type("L2")->BINDING->WITH_FUNCTIONS->TAIL->HEAD);
  size_t shared = 0;
  for (const void *p : first) shared += second.count(p);
  return std::to_string(first.size()) + " nodes, " + std::to_string(shared) + " shared";
}

TEST(SchemeCopy, TwoInstancesShareNoNode) {
  const Libraries libraries = {
      {"scheme_list.kdr", std::string("with !version \"test\"\n"
                                      "type KDR_T1 is NIL, CONS (HEAD : KDR_T2, TAIL : KDR_T1) end type\n"
                                      "function INSERT (X : KDR_T2, L : KDR_T1) : KDR_T1 is return CONS (X, L) end function\n"
                                      "function KDR_REVAPPEND (in out L1, L2 : KDR_T1) is null end function\n") +
                              EVERY_NODE}};
  const ExpansionRun run = expand_program("module m is\n"
                                          "   type L1 is list of NAT with EVERYTHING end type\n"
                                          "   type L2 is list of NAT with EVERYTHING end type\n"
                                          "end module\n",
                                          shared_nodes, libraries);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.description.find(" nodes, 0 shared"), std::string::npos) << run.description;
}

} // namespace
} // namespace expansion_test
