// resultview: the results viewer. The command line is ignored.
#include "resultview/resultview.h"
#include "shell/program.h"

int main() {
  return RunProgram(ResultViewProfile);
}
