// copyorder (and copyspcl, the special edition): puts a customer's order onto floppies.
#include "dos_system.hpp"
#include "start_up.hpp"
#include "stop.hpp"

int main(int argc, char** argv) {
  dos::StartProgram(argc, argv);
  copier::StartUp();
  [[maybe_unused]] const copier::OrderSource source = copier::AskOrderSource();
  // Order entry and copying carry on from here.
  dos::EndProgram(0);
}
