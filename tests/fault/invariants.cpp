#include "invariants.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace fault_test {

namespace {

bool StartsWith(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}
bool EndsWholeLine(const std::string& text) {
  return text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
}
std::string Shown(const std::optional<std::string>& bytes) {
  if (!bytes) return "(none)";
  std::string text = bytes->substr(0, 120);
  for (char& c : text)
    if (c == '\r' || c == '\n')
      c = '|';
    else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
      c = '.';  // a zip file's bytes, shown plainly
  return "\"" + text + (bytes->size() > 120 ? "...\"" : "\"");
}
std::optional<std::string> Find(const Tree& tree, const std::string& name) {
  const auto it = tree.find(name);
  if (it == tree.end()) return std::nullopt;
  return it->second;
}

bool IsFloppy(const std::string& name) { return StartsWith(name, "floppy"); }

// The differences between two trees, as "name: A, the clean run left B" lines; the messages
// of the interpreter are left out (a message it could not write does not undo its copy).
std::vector<std::string> Differences(const Road& road, const Tree& seen, const Tree& wanted) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : seen) names.insert(name);
  for (const auto& [name, bytes] : wanted) names.insert(name);
  std::vector<std::string> found;
  for (const std::string& name : names) {
    const auto rule = road.outputs.find(name.substr(name.find('/') + 1));
    if (StartsWith(name, "work/") && rule != road.outputs.end() &&
        rule->second == Leaves::kAnything)
      continue;
    auto a = Find(seen, name), b = Find(wanted, name);
    if (a == b) continue;
    if (a && b) {  // from a little before the first byte that differs
      std::size_t at = 0;
      while (at < a->size() && at < b->size() && (*a)[at] == (*b)[at]) ++at;
      const std::size_t from = at > 40 ? at - 40 : 0;
      a = "at byte " + std::to_string(from) + ": " + a->substr(from);
      b = b->substr(from);
    }
    found.push_back(name + ": " + Shown(a) + ", the clean run left " + Shown(b));
  }
  return found;
}

// One file of the working directory after a run that did not end well.
std::optional<std::string> CheckOutput(const Road& road, Leaves rule, const std::string& name,
                                       const RunRecord& clean, const RunRecord& run) {
  const std::string path = "work/" + name;
  const auto old = Find(run.before, path), now = Find(run.after, path),
             whole = Find(clean.after, path);
  const std::string older = old.value_or("");
  switch (rule) {
    case Leaves::kWholeOrOld:
      if (now == old || now == whole) return std::nullopt;
      return name + " is neither the older file nor the whole new one: " + Shown(now);
    case Leaves::kWholeLines: {
      if (!now) return name + " was removed";
      const std::string added =
          whole.value_or("").substr(std::min(older.size(), whole.value_or("").size()));
      if (StartsWith(*now, older) && StartsWith(added, now->substr(older.size())) &&
          EndsWholeLine(now->substr(older.size())))
        return std::nullopt;
      return name + " is not the older file followed by whole lines of the new: " + Shown(now);
    }
    case Leaves::kLinesOnly:
      if (!now && !old) return std::nullopt;
      if (now && StartsWith(*now, older) && EndsWholeLine(*now)) return std::nullopt;
      return name + " lost its older lines or ends in half a line: " + Shown(now);
    case Leaves::kConsumed: {
      if (now == old) return std::nullopt;
      const std::string output = "work/" + road.consumed_by;
      if (!now && Find(run.after, output) == Find(clean.after, output)) return std::nullopt;
      return name + " was changed or removed before " + road.consumed_by +
             " was whole: " + Shown(now);
    }
    case Leaves::kAnything: return std::nullopt;
  }
  return std::nullopt;
}

// The file a failed call was about, when the stop should name it: a file or directory of the
// case (not the terminal, a pipe or the library's own files).
std::optional<std::string> NamedFile(const Fired& fired) {
  std::string target = fired.target;
  if (const std::size_t at = target.rfind(" (deleted)"); at != std::string::npos) target.erase(at);
  if (target == "-" || target.empty() || StartsWith(target, "/dev/") ||
      StartsWith(target, "pipe:") || StartsWith(target, "socket:") ||
      StartsWith(target, "anon_inode:") || StartsWith(target, "/proc/"))
    return std::nullopt;
  std::string name = target;
  while (name.size() > 1 && (name.back() == '/' || name.back() == '.')) name.pop_back();
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name.empty()) return std::nullopt;
  // The working directory is named as the programs know it.
  if (name == "work") return "\".\"";
  return name;
}

}  // namespace

std::vector<std::string> CheckTerminal(const Outcome& outcome) {
  std::vector<std::string> found;
  if (!outcome.modes_given_back) found.push_back("the terminal was left out of its modes");
  if (!outcome.cursor_shown) found.push_back("the cursor was left hidden");
  // After the last colour set, the colours are reset.
  const std::string& shown = outcome.shown;
  std::size_t last_colour = std::string::npos;
  for (std::size_t at = shown.find("\x1b["); at != std::string::npos;
       at = shown.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < shown.size() &&
           (std::isdigit(static_cast<unsigned char>(shown[end])) || shown[end] == ';'))
      ++end;
    if (end < shown.size() && shown[end] == 'm') {
      const std::string parameters = shown.substr(at + 2, end - at - 2);
      last_colour = parameters.empty() || parameters == "0" ? std::string::npos : at;
    }
  }
  if (last_colour != std::string::npos) found.push_back("the colours were not reset at the end");
  return found;
}

std::vector<std::string> CheckFloppies(const Tree& after) {
  std::vector<std::string> found;
  // files.lst: a rule line opens each floppy question, the disks counted from 1.
  std::map<int, std::set<std::string>> listed;  // disk -> folded names
  std::istringstream list(Find(after, "work/files.lst").value_or(""));
  int disk = 0;
  std::map<std::string, int> times;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == std::string(64, '-')) {
      ++disk;
      continue;
    }
    const std::size_t at = line.find("]  is on disk #");
    if (at == std::string::npos || line.size() < 20) continue;
    std::string name = line.substr(0, 20);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const int number = std::atoi(line.c_str() + at + 15);
    if (number != disk)
      found.push_back("files.lst: \"" + line + "\" stands under disk " + std::to_string(disk));
    if (++times[Folded(name) + "#" + std::to_string(number)] > 1)
      found.push_back("files.lst lists " + name + " twice on disk " + std::to_string(number));
    listed[number].insert(Folded(name));
  }
  std::map<std::string, std::string> board;  // folded name -> bytes
  for (const auto& [name, bytes] : after)
    if (StartsWith(name, "board/")) board[Folded(name.substr(name.find_last_of('/') + 1))] = bytes;
  for (std::size_t i = 0; i < kFloppies.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const Tree floppy = Under(after, "floppy" + kFloppies[i] + "/");
    std::set<std::string> there;
    for (const auto& [name, bytes] : floppy) {
      const std::string folded = Folded(name);
      there.insert(folded);
      if (!listed[number].count(folded))
        found.push_back("floppy " + kFloppies[i] + ": holds " + name +
                        ", which files.lst does not list on disk " + std::to_string(number));
      if (!board.count(folded) || board[folded] != bytes)
        found.push_back("floppy " + kFloppies[i] + ": " + name + " differs from its board file");
    }
    for (const std::string& name : listed[number])
      if (!there.count(name))
        found.push_back("files.lst lists " + name + " on disk " + std::to_string(number) +
                        ", floppy " + kFloppies[i] + " does not hold it");
  }
  return found;
}

std::vector<std::string> CheckCopiedOnto(const Tree& before, const Tree& after) {
  std::vector<std::string> found;
  std::map<std::string, std::string> board;  // folded name -> bytes
  for (const auto& [name, bytes] : after)
    if (StartsWith(name, "board/")) board[Folded(name.substr(name.find_last_of('/') + 1))] = bytes;
  for (const std::string& floppy : kFloppies) {
    const std::string head = "floppy" + floppy + "/";
    const Tree then = Under(before, head), now = Under(after, head);
    for (const auto& [name, bytes] : now) {
      const auto old = then.find(name);
      if (old != then.end() && old->second == bytes) continue;
      const auto source = board.find(Folded(name));
      if (source == board.end() || source->second != bytes)
        found.push_back(
            "floppy " + floppy + ": " + name +
            " is neither as it was nor the whole copy of its board file: " + Shown(bytes));
    }
    for (const auto& [name, bytes] : then)
      if (!now.count(name)) found.push_back("floppy " + floppy + ": " + name + " was lost");
  }
  return found;
}

std::vector<std::string> CheckLeftovers(const Road& road, const RunRecord& clean,
                                        const RunRecord& run) {
  std::vector<std::string> found;
  // Inputs unchanged; outputs whole or as they were; nothing new left behind.
  std::set<std::string> names;
  for (const auto& [name, bytes] : run.before) names.insert(name);
  for (const auto& [name, bytes] : run.after) names.insert(name);
  for (const std::string& name : names) {
    if (IsFloppy(name)) continue;
    const bool work = StartsWith(name, "work/");
    const auto rule = work ? road.outputs.find(name.substr(5)) : road.outputs.end();
    if (rule != road.outputs.end()) {
      if (auto broken = CheckOutput(road, rule->second, rule->first, clean, run))
        found.push_back(*broken);
      continue;
    }
    const auto old = Find(run.before, name), now = Find(run.after, name);
    if (old && now != old)
      found.push_back(name + " was changed: " + Shown(now));
    else if (!old && (run.outcome.exit_code != 0 || !Find(clean.after, name)))
      found.push_back("left " + name + " behind");
  }
  return found;
}

std::vector<std::string> CheckFaultRun(const Road& road, const RunRecord& clean,
                                       const RunRecord& run, const std::optional<Fired>& fired) {
  std::vector<std::string> found;
  const Outcome& out = run.outcome;
  if (out.exit_code == -2)
    found.push_back("the run stood still (" +
                    (out.stood_at.empty() ? std::string("no end") : out.stood_at + ", no end") +
                    "), showing:\n" + out.stuck_screen);
  if (out.signal != 0) found.push_back("ended by signal " + std::to_string(out.signal));
  for (const std::string& broken : CheckTerminal(out)) found.push_back(broken);
  for (const std::string& broken : CheckImages(run.after)) found.push_back(broken);
  const auto floppies =
      road.copier ? CheckFloppies(run.after) : CheckCopiedOnto(run.before, run.after);
  found.insert(found.end(), floppies.begin(), floppies.end());

  // An exit 0 must leave what the clean run left. Only a copier that asked for another floppy
  // after a copy that did not arrive may end otherwise, as its operator chose.
  // A floppy question whose first line could not be drawn ("floppy?") may have been either.
  const bool out_of_space = std::count(out.questions.begin(), out.questions.end(), "floppy!") +
                                std::count(out.questions.begin(), out.questions.end(), "floppy?") >
                            0;
  if (out.exit_code == 0) {
    const auto differences = Differences(road, run.after, clean.after);
    if (differences.empty()) return found;
    if (!road.copier || !out_of_space) {
      for (const std::string& d : differences) found.push_back("exit 0, but " + d);
      return found;
    }
  }
  // mtools is not held to making a call again: it runs with every signal at its default, where
  // no call is ever interrupted, so an EINTR there is one more failure like any other.
  const bool interrupted =
      fired && fired->error == EINTR && CanBeInterrupted(fired->kind) && fired->program != kMtools;
  if (interrupted)
    found.push_back("an interrupted " + fired->kind + " of " + fired->program +
                    " was not made again (exit " + std::to_string(out.exit_code) + ")");
  // A copy that did not arrive is asked again on another floppy: what is listed must then
  // still be what the clean run copied, unless the floppies ran out.
  if (out.exit_code == 0 && !out.quit) {
    std::set<std::string> names_now, names_clean;
    for (auto [tree, names] :
         {std::pair{&run.after, &names_now}, std::pair{&clean.after, &names_clean}}) {
      std::istringstream list(Find(*tree, "work/files.lst").value_or(""));
      for (std::string line; std::getline(list, line);)
        if (line.find("]  is on disk #") != std::string::npos) names->insert(line.substr(0, 20));
    }
    if (names_now != names_clean) found.push_back("exit 0, but files.lst lists other files");
  }

  const auto leftovers = CheckLeftovers(road, clean, run);
  found.insert(found.end(), leftovers.begin(), leftovers.end());
  if (out.shown.find("Runtime error") != std::string::npos && fired &&
      fired->program == road.program) {
    if (const auto name = NamedFile(*fired)) {
      // A temporary (an unnamed one, "#123", or ".picked.txt.x1Y2z3") is named by the
      // output it stands for.
      std::vector<std::string> accepted = {*name};
      if ((*name)[0] == '#' || (*name)[0] == '.')
        for (const auto& [output, rule] : road.outputs) accepted.push_back(output);
      const std::string shown = Folded(out.shown);
      if (std::none_of(accepted.begin(), accepted.end(), [&](const std::string& n) {
            return shown.find(Folded(n)) != std::string::npos;
          }))
        found.push_back("the stop does not name " + *name);
    }
  }
  return found;
}

}  // namespace fault_test
