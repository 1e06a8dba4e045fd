#include "scratch_file.hpp"

#include <unistd.h>

#include <cstring>

#include "dos_names.hpp"
#include "stop.hpp"

namespace dos {
namespace {

constexpr std::size_t kMaxScratchFiles = 4;
ScratchFile* scratch_files[kMaxScratchFiles] = {};
bool stop_hook_added = false;

void RemoveAllForStop() {
  for (ScratchFile* file : scratch_files)
    if (file != nullptr) file->RemoveForStop();
}

}  // namespace

ScratchFile::ScratchFile(std::string_view dos_name) {
  const HostName resolved = ResolveDosName(dos_name);
  if (resolved.path.empty() || resolved.path.size() >= sizeof host_path_) return;
  std::memcpy(host_path_, resolved.path.c_str(), resolved.path.size() + 1);
  if (!stop_hook_added) {
    AddStopHook(RemoveAllForStop);
    stop_hook_added = true;
  }
  for (ScratchFile*& slot : scratch_files)
    if (slot == nullptr) {
      slot = this;
      armed_ = 1;
      return;
    }
}

ScratchFile::~ScratchFile() {
  armed_ = 0;
  for (ScratchFile*& slot : scratch_files)
    if (slot == this) slot = nullptr;
}

void ScratchFile::RemoveForStop() noexcept {
  if (armed_) ::unlink(host_path_);
  armed_ = 0;
}

}  // namespace dos
