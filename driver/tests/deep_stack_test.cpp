// The thread that starts the compiler's and waits for it takes no signal,
// however late the system runs it again once the compiler's thread runs.
//
// pthread_create is wrapped in this program (-Wl,--wrap=pthread_create):
// once the compiler's thread is made, the thread that made it waits until
// the compiler has looked at its signal mask, as a thread that the system
// runs again only late would.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/deep_stack.h"

extern "C" int __real_pthread_create(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

namespace {

// Set in the child that runs the compiler's stand-in, where pthread_create
// holds its caller.
bool holding = false;
sem_t looked;

// The signals blocked in the thread TASK of this process, from its status.
unsigned long long blocked_in(const std::string &task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

bool blocks(unsigned long long mask, int signal) { return (mask >> (signal - 1)) & 1; }

// The compiler's stand-in: SIGTERM, SIGSEGV and a real-time signal are
// blocked in the waiting thread, and open in the compiler's, as they were
// in the caller.
void look_at_the_masks(int, char **) {
  const unsigned long long waiting = blocked_in(std::to_string(getpid()));
  const unsigned long long compiler = blocked_in(std::to_string(gettid()));
  bool right = true;
  for (int signal : {SIGTERM, SIGSEGV, SIGRTMIN}) right = right && blocks(waiting, signal) && !blocks(compiler, signal);
  sem_post(&looked);
  _exit(right ? 0 : 1);
}

TEST(DeepStack, TheWaitingThreadTakesNoSignal) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    sem_init(&looked, 0, 0);
    holding = true;
    char name[] = "molven";
    char *argv[] = {name, nullptr};
    RUN_ON_DEEP_STACK(look_at_the_masks, 1, argv);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace

extern "C" int __wrap_pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                                     void *(*start)(void *), void *argument) {
  const int made = __real_pthread_create(thread, attributes, start, argument);
  if (made == 0 && holding) {
    while (sem_wait(&looked) != 0) {
    }
  }
  return made;
}
