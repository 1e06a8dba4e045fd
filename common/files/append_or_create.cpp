#include "files/append_or_create.hpp"

#include "files/run_context.hpp"
#include "names/file_exists.hpp"

namespace files {

void AppendOrCreate(RunContext& run, TextFile& file, std::string_view dos_name,
                    WriteOptions options, base::SourcePlace where) {
  file.Assign(run, dos_name);
  if (names::FileExists(run.names, dos_name)) {
    file.Append(options, where);
  } else {
    options.whole = true;  // a file made anew is there only once complete
    file.Rewrite(options, where);
  }
}

}  // namespace files
