// pairpick NAMES LOOKUP OUTPUT
//
// For every line of NAMES: writes that line to OUTPUT, then the line that follows each line
// of LOOKUP equal to it, a to z taken as capitals. LOOKUP is read from its start for every name.
#include "console.hpp"
#include "dos_system.hpp"
#include "line_search.hpp"
#include "stop.hpp"
#include "text_file.hpp"
#include "upper_case.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: pairpick NAMES LOOKUP OUTPUT\n"
    "Writes each line of NAMES to OUTPUT, followed by the line after each line of LOOKUP\n"
    "that equals it with the letters a to z taken as capitals (no other letters are folded).\n"
    "NAMES left out or \"\" is standard input, OUTPUT left out or \"\" standard output.\n"
    "See pairpick(1).\n";

dos::TextFile names_file;
dos::TextFile lookup_file;
dos::TextFile output_file;
dos::String255 current_name;

// Every line of the lookup file equal to the name, a to z taken as capitals, is followed by its
// partner. The partner is read even at the end of the file (an empty line then), and it is
// never compared itself: the search goes on after it.
void WritePartners(std::string_view upper_name) {
  lookup_file.Reset();
  while (dos::SkipPastFoldedLine(lookup_file, upper_name))
    output_file.WriteLine(lookup_file.ReadLineView());
}

}  // namespace

int main(int argc, char** argv) {
  dos::StartProgram(argc, argv, kUsage);
  console::Start();
  names_file.Assign(dos::ParamStr(1));
  lookup_file.Assign(dos::ParamStr(2));
  output_file.Assign(dos::ParamStr(3));

  names_file.Reset();
  output_file.WriteWhole();  // of use only whole: the old one stays until this one is complete
  output_file.Rewrite();
  while (!names_file.Eof()) {
    names_file.ReadLine(current_name);
    output_file.WriteLine(current_name.view());
    WritePartners(dos::UpStr(current_name.view()).view());
  }
  names_file.Close();
  if (lookup_file.is_open()) lookup_file.Close();
  output_file.Close();
  dos::EndProgram(0);
}
