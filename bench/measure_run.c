/* Runs one command and prints what it cost, for bench/compare-peers:
 *
 *     measure_run [-i FILE] COMMAND [ARG...]
 *
 * The command's standard input is FILE (or /dev/null), its output and errors go to /dev/null.
 * Prints one line, "WALL_S USER_S SYS_S MAXRSS_KB EXIT", the wall time from before the spawn to
 * after the wait, the CPU times and peak resident memory of the command and of the children it
 * waited for (wait4), and its exit code (128 + N when killed by signal N); exits 0 when the
 * command ran, 127 when it could not be started.
 *
 * Linux counts in a child's peak the resident size of the process that spawned it, as it was
 * before the exec: measured from a Python process, every command would read at least that one's
 * ~10 MB. This program is linked statically and touches little, so its own size, the floor of
 * every figure it reports, stays well under a megabyte. */
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double Seconds(struct timeval t) { return (double)t.tv_sec + (double)t.tv_usec / 1e6; }

int main(int argc, char** argv) {
  const char* input = "/dev/null";
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "-i") == 0) {
    input = argv[2];
    first = 3;
  }
  if (first >= argc) {
    fputs("usage: measure_run [-i FILE] COMMAND [ARG...]\n", stderr);
    return 2;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  const int error = posix_spawnp(&pid, argv[first], &actions, NULL, argv + first, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    fprintf(stderr, "measure_run: %s: %s\n", argv[first], strerror(error));
    return 127;
  }
  int status = 0;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      perror("measure_run: wait4");
      return 127;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &end);

  const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  printf("%.6f %.6f %.6f %ld %d\n",
         (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9,
         Seconds(usage.ru_utime), Seconds(usage.ru_stime), usage.ru_maxrss, exit_code);
  return 0;
}
