// Violations the sweep and the kill test find today and expect, each class listed with what
// is wrong and who is mending it: a run whose every broken invariant belongs to a listed class
// is counted and reported as known, not failed. A class is taken off the list once mended;
// the summary names the listed classes that no run showed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fault_test {

struct KnownViolation {
  std::string id;       // "mtools-ignores-failed-write"
  std::string what;     // what is wrong, in plain words
  std::string roads;    // a regular expression over the road's name ("copy.*_fat")
  std::string program;  // one over the program whose call was failed or signalled
  std::string broken;   // one over a broken invariant's line
};

const std::vector<KnownViolation>& KnownViolations();

// When every line of `broken` belongs to a listed class (a run may show two), the class of its
// first line; nullptr when some line belongs to none. `road` is the road's name ("kill ROAD
// SIGNAL" for the kill test), `program` the one whose call was failed or signalled.
const KnownViolation* KnownClass(const std::string& road, const std::string& program,
                                 const std::vector<std::string>& broken);

// The counts of one case: "RUNS VIOLATIONS KNOWN", a line "known ID COUNT" per class seen, and
// "listed ID WHAT" for every class of the list (for the summary).
void WriteResults(const std::string& file, long runs, long violations,
                  const std::map<std::string, long>& known);

}  // namespace fault_test
