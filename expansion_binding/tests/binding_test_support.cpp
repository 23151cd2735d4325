// The test program's one-time set-up (see the header).
#include "expansion_binding/tests/binding_test_support.h"

#include <gtest/gtest.h>

#include "base/string_tables.h"
#include "parser_runtime/varnok.h"

namespace {

class BindingEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qzstr_mngr(-2, nullptr);
    qzstr_mngr(-3, &NAME_TABLE);
    MOLVEN_LIB_EVENT_INIT();
  }
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new BindingEnvironment);

} // namespace
