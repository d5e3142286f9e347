// The process entry: everything happens in run.
#include <cstdio>
#include <cstdlib>

#include "lib/run.h"

int main(int argc, char** argv) {
  const int status = quillmere_lib::run(std::vector<std::string>(argv, argv + argc));
  // Command tasks may still be running (or waiting on a dialog); the process
  // ends here without tearing down what they use.
  std::fflush(nullptr);
  std::_Exit(status);
}
