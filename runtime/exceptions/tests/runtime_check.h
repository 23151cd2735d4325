/*
 * runtime_check.h: the small harness of the runtime libraries' C tests.
 *
 * CHECK_* macros count failures and report them with their line; a test
 * program returns check_failures () != 0 from main.  Code that ends the
 * process or jumps out of it runs in a forked child with standard output
 * and standard error sent to temporary files, which the parent reads back
 * with the child's exit status or terminating signal; code that only
 * prints runs in the test's own process with its output captured.
 */
#ifndef RUNTIME_CHECK_H
#define RUNTIME_CHECK_H

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int check_failure_count = 0;

static inline int check_failures (void)
{
  if (check_failure_count != 0)
    fprintf (stderr, "%d check(s) failed\n", check_failure_count);
  return check_failure_count;
}

#define CHECK(cond)                                                     \
  do {                                                                  \
    if (!(cond)) {                                                      \
      fprintf (stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
               #cond);                                                  \
      check_failure_count++;                                            \
    }                                                                   \
  } while (0)

#define CHECK_LONG(actual, expected)                                    \
  do {                                                                  \
    long check_a_ = (long) (actual), check_e_ = (long) (expected);      \
    if (check_a_ != check_e_) {                                         \
      fprintf (stderr, "%s:%d: %s is %ld, expected %ld\n", __FILE__,    \
               __LINE__, #actual, check_a_, check_e_);                  \
      check_failure_count++;                                            \
    }                                                                   \
  } while (0)

#define CHECK_TEXT(actual, expected)                                    \
  do {                                                                  \
    const char *check_a_ = (actual), *check_e_ = (expected);            \
    if (check_a_ == NULL || strcmp (check_a_, check_e_) != 0) {         \
      fprintf (stderr, "%s:%d: %s is \"%s\", expected \"%s\"\n",        \
               __FILE__, __LINE__, #actual,                             \
               check_a_ == NULL ? "(null)" : check_a_, check_e_);       \
      check_failure_count++;                                            \
    }                                                                   \
  } while (0)

/* Outcome of code run in a child process. */
typedef struct {
  char *out;        /* what it wrote on standard output */
  char *err;        /* what it wrote on standard error */
  int exit_code;    /* -1 when killed by a signal */
  int signal;       /* 0 when it exited */
} check_run;

static inline char *check_slurp (FILE *file)
{
  long size;
  char *text;
  fflush (file);
  size = ftell (file);
  text = (char *) malloc ((size_t) size + 1);
  if (text == NULL)
    abort ();
  rewind (file);
  text[fread (text, 1, (size_t) size, file)] = '\0';
  fclose (file);
  return text;
}

/* Runs body (arg) in a child; the child exits with status 0 when the body
   returns. */
static inline check_run check_in_child (void (*body) (void *), void *arg)
{
  check_run run;
  FILE *out = tmpfile (), *err = tmpfile ();
  pid_t pid;
  int status;
  if (out == NULL || err == NULL)
    abort ();
  fflush (stdout);
  fflush (stderr);
  pid = fork ();
  if (pid < 0)
    abort ();
  if (pid == 0) {
    dup2 (fileno (out), 1);
    dup2 (fileno (err), 2);
    body (arg);
    fflush (stdout);
    fflush (stderr);
    exit (0);
  }
  waitpid (pid, &status, 0);
  fseek (out, 0, SEEK_END);
  fseek (err, 0, SEEK_END);
  run.out = check_slurp (out);
  run.err = check_slurp (err);
  run.exit_code = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
  run.signal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
  return run;
}

/* Runs body (arg) in this process with standard output sent to a temporary
   file; for code that returns (a raise caught by a trap inside the body
   included).  Standard error is not captured. */
static inline check_run check_in_process (void (*body) (void *), void *arg)
{
  check_run run;
  FILE *out = tmpfile ();
  int saved;
  if (out == NULL)
    abort ();
  fflush (stdout);
  saved = dup (1);
  dup2 (fileno (out), 1);
  body (arg);
  fflush (stdout);
  dup2 (saved, 1);
  close (saved);
  fseek (out, 0, SEEK_END);
  run.out = check_slurp (out);
  run.err = (char *) calloc (1, 1);
  run.exit_code = 0;
  run.signal = 0;
  return run;
}

static inline void check_run_free (check_run *run)
{
  free (run->out);
  free (run->err);
}

#endif /* RUNTIME_CHECK_H */
