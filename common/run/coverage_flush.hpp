// Coverage builds only: the counts of the lines and branches run are written out before the
// process ends at once. The program's stops end it with _exit or by a signal's default action,
// and neither runs the exit handler that would write them; shipped builds have nothing here.
#pragma once

#ifdef TOOLKIT_COVERAGE_FLUSH
extern "C" void __gcov_dump();  // NOLINT(bugprone-reserved-identifier): the counting's own
#endif

namespace run {

// Writes the counts once per process; a later call, or the exit handler, writes nothing more.
// Never from a child that shares this program's memory: its counts are this program's, and the
// dump would mark them written before the program's own later work is counted.
inline void FlushCoverage() noexcept {
#ifdef TOOLKIT_COVERAGE_FLUSH
  __gcov_dump();
#endif
}

}  // namespace run
