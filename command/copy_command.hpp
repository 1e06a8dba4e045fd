// copy SOURCE [DEST]: one file, DOS names on both sides.
//
// DEST is a drive ("A:"), a directory ("B:\ORDER", "/media/floppy"), or a file name; missing,
// it is the current directory. In a directory the copy keeps the source's name, and a file
// there whose name differs only in letter case is the one replaced. An entry there that is a
// link, dangling or not, is itself replaced: nothing is ever written through it. The copy
// keeps the source's modification time; a new file gets the source's permission bits under
// the umask, a replaced one keeps its own, both without set-user and set-group bits. It is
// written as a file without a name in the destination directory (or, where the file system
// has no such files, under a hidden temporary name) and renamed into place only when complete,
// so a failed or interrupted copy never leaves a file under the destination name, and a file
// it was to replace stays as it was.
// "*" and "?" are never expanded: a name holding them matches nothing.
#pragma once

#include "command_line.hpp"
#include "names/names.hpp"

namespace command {

// Says what happened on standard output; true when the file was copied.
bool CopyCommand(names::Names& names, const CommandLine& line);

}  // namespace command
