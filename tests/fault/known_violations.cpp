/*
 * Sorts a run's broken invariants against a table of expected ones and writes each case's counts
 * to a file. The table is empty now, so KnownClass returns nullptr for every run.
 */
#include "known_violations.hpp"

#include <filesystem>
#include <fstream>
#include <regex>

namespace fault_test {

const std::vector<KnownViolation>& KnownViolations() {
  static const std::vector<KnownViolation> known = {};
  return known;
}

namespace {

// Searches anywhere in the line, while road and program must match in full: "copy.*_fat" does not
// match "kill copyorder_fat SIGTERM".
bool Matches(const std::string& pattern, const std::string& text) {
  return std::regex_search(text, std::regex(pattern));
}

}  // namespace

const KnownViolation* KnownClass(const std::string& road, const std::string& program,
                                 const std::vector<std::string>& broken) {
  const KnownViolation* first = nullptr;
  for (const std::string& line : broken) {
    const KnownViolation* found = nullptr;
    for (const KnownViolation& known : KnownViolations())
      if (std::regex_match(road, std::regex(known.roads)) &&
          std::regex_match(program, std::regex(known.program)) && Matches(known.broken, line)) {
        // The earliest entry that matches wins, so the table's order decides which id is counted.
        found = &known;
        break;
      }
    if (found == nullptr) return nullptr;
    if (first == nullptr) first = found;
  }
  return first;
}

void WriteResults(const std::string& file, long runs, long violations,
                  const std::map<std::string, long>& known) {
  long known_runs = 0;
  for (const auto& [id, count] : known) known_runs += count;
  // Truncating makes a rerun of a case replace its old counts.
  std::ofstream out(std::filesystem::path(FAULT_RESULTS) / file, std::ios::trunc);
  out << runs << " " << violations << " " << known_runs << "\n";
  for (const auto& [id, count] : known) out << "known " << id << " " << count << "\n";
  for (const KnownViolation& k : KnownViolations())
    out << "listed " << k.id << " " << k.what << "\n";
}

}  // namespace fault_test
