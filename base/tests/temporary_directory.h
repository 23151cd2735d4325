// A fresh temporary directory made current for each test of a fixture, and
// removed after it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

class TemporaryDirectory : public ::testing::Test {
protected:
  std::string dir, previous;
  void SetUp() override {
    char name[] = "/tmp/molven_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previous = cwd;
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous.c_str()), 0);
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
};
