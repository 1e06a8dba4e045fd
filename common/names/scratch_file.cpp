#include "names/scratch_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "names/dos_names.hpp"
#include "run/stop.hpp"
#include "run/stops_held.hpp"

namespace names {
namespace {

// The scratch files that exist, for the stop hook that removes them: it runs from SIGTERM's
// and SIGHUP's handler, which can reach nothing a caller holds, so this one value stands at
// file scope. The list grows and shrinks with the stop signals held: a handler never sees it
// half moved.
struct ScratchFiles {
  std::vector<ScratchFile*> existing;
  bool stop_hook_added = false;
};
ScratchFiles scratch;

void RemoveAllForStop() {
  for (ScratchFile* file : scratch.existing) file->RemoveForStop();
}

}  // namespace

ScratchFile::ScratchFile(Names& names, std::string_view dos_name) {
  const HostName resolved = ResolveDosName(names, dos_name);
  if (resolved.path.empty() || resolved.path.size() >= sizeof host_path_) return;
  std::memcpy(host_path_, resolved.path.c_str(), resolved.path.size() + 1);
  if (!scratch.stop_hook_added) {
    run::AddStopHook(RemoveAllForStop);
    scratch.stop_hook_added = true;
  }
  const run::StopsHeld held;
  scratch.existing.push_back(this);
  armed_ = 1;
}

ScratchFile::~ScratchFile() {
  armed_ = 0;
  const auto found = std::find(scratch.existing.begin(), scratch.existing.end(), this);
  if (found == scratch.existing.end()) return;
  const run::StopsHeld held;
  scratch.existing.erase(found);
}

void ScratchFile::RemoveForStop() noexcept {
  if (armed_) host::Unlink(host_path_);
  armed_ = 0;
}

}  // namespace names
