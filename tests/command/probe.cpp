// Writes its argument count, its first argument, $PROBE_VALUE and what Ctrl-C does to it, one
// per line, to the file named by $PROBE_OUT.
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* out = std::getenv("PROBE_OUT");
  if (out == nullptr) return 2;
  std::FILE* file = std::fopen(out, "w");
  if (file == nullptr) return 2;
  const char* value = std::getenv("PROBE_VALUE");
  struct sigaction interrupt {};
  sigaction(SIGINT, nullptr, &interrupt);
  std::fprintf(file, "%d\n%s\n%s\n%s\n", argc, argc > 1 ? argv[1] : "", value ? value : "(unset)",
               interrupt.sa_handler == SIG_DFL ? "interrupt default" : "interrupt taken");
  return std::fclose(file) == 0 ? 0 : 2;
}
