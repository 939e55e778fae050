// autoedit: the Auto File editor. The command line is ignored.
#include "autoedit/autoedit.h"
#include "shell/program.h"

int main() {
  return RunProgram(AutoEditProfile);
}
