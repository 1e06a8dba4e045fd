// child_end_ignored PROGRAM [ARG...]: runs PROGRAM with SIGCHLD ignored, as a parent that
// ignores it leaves it to the programs it starts (an ignored signal stays ignored across exec).
#include <signal.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  signal(SIGCHLD, SIG_IGN);
  execv(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
