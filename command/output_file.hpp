// The file a ">" redirection writes. It is written over in place from its start and cut at
// the end of what was written when the interpreter ends, by any of its stops, rather than cut
// to nothing at the open: the copier's USE.TXT, a line long, then keeps its one block from
// copy to copy, where truncating it at every open would free the block and have the next
// message allocate one again (a change of the host's journal each time, and with online
// discard a command to the disk). A symbolic link planted under the name is replaced, never
// followed, and so is a hard link (a name whose file has other names): what either leads to
// stays as it was.
#pragma once

namespace command {

// `path` opened for writing from its start; -1 with errno set when it cannot be. With
// `cut_now`, the file is cut to nothing at once: a ">" whose output then goes elsewhere
// ("> A.TXT > B.TXT") leaves its file empty. Without, a file longer than the output of a copy
// that arrives is cut to that length (its first block kept), and a cut that fails is a file
// that cannot be opened.
int OpenOutputFile(const char* path, bool cut_now);

// Cuts standard output, a ">" file, where the writing ended: 0, or the errno of a cut that
// failed (the file then holds an earlier output's tail). Async-signal-safe.
int CutWhereWritten() noexcept;

// The stop hook for a ">" file that is standard output: CutWhereWritten, for every stop.
void CutStandardOutputWhereWritten();

}  // namespace command
