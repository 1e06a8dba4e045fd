#include "append_or_create.hpp"

#include "file_exists.hpp"
#include "run_context.hpp"

namespace dos {

void AppendOrCreate(RunContext& run, TextFile& file, std::string_view dos_name,
                    SourcePlace where) {
  file.Assign(run, dos_name);
  if (FileExists(run.names, dos_name)) {
    file.Append(where);
  } else {
    file.WriteWhole();  // a file made anew is there only once complete
    file.Rewrite(where);
  }
}

}  // namespace dos
