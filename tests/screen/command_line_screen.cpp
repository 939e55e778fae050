// The programs' command line, run with no terminal at all: --help and
// --version answer on standard output and end with 0; anything else is
// ignored with a warning, so the program then wants its terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/screen/autoedit_pty.h"

namespace {

struct Ran {
  int Exit;  // the exit code, or -1 when it did not end by itself in time
  std::string Out, Err;
};

// Runs the program with arguments, in a session of its own with no
// terminal: standard input from /dev/null, output into pipes (or standard
// output to stdoutPath), an environment without TERM.
Ran RunPlain(const std::string& program, const std::vector<std::string>& args,
             const char* stdoutPath = nullptr) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {-1, "", "pipe failed"};
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open("/dev/null", O_RDONLY);
    const int to = stdoutPath != nullptr ? open(stdoutPath, O_WRONLY) : out[1];
    if (in < 0 || to < 0 || dup2(in, 0) < 0 || dup2(to, 1) < 0 || dup2(err[1], 2) < 0) _exit(98);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/bin:/bin";
    char* env[] = {path, nullptr};
    execve(program.c_str(), argv.data(), env);
    _exit(99);
  }
  close(out[1]);
  close(err[1]);
  Ran r{-1, "", ""};
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.Out, &r.Err};
  for (int open = 2; open > 0 && poll(fds, 2, 3000) > 0;) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    if (waited == 3000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return r;
    }
    usleep(1000);
  }
  r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// The project's version, as the top build file gives it.
std::string ProjectVersion() {
  std::ifstream in(std::string(SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream s;
  s << in.rdbuf();
  std::smatch m;
  const std::string text = s.str();
  return std::regex_search(text, m, std::regex(R"(project\(\w+ VERSION ([0-9.]+))")) ? m[1].str()
                                                                                     : "<none>";
}

// Lines longer than 80 columns, or bytes other than printable ASCII and
// the line ends: "" when there are none.
std::string UnlikePlainText(const std::string& text) {
  std::string bad;
  size_t col = 0;
  for (const char c : text) {
    col = c == '\n' ? 0 : col + 1;
    if (col > 80) bad += "a line over 80 columns; ";
    if (c != '\n' && (c < 0x20 || c > 0x7E)) bad += "byte " + std::to_string(c) + "; ";
  }
  return bad;
}

TEST(CommandLineScreen, HelpAndVersionWithoutATerminal) {
  const std::string version = ProjectVersion();
  ASSERT_NE(version, "<none>");
  struct Program {
    const char* Name;
    const char* File;
  };
  for (const Program& program : {Program{"autoedit", "Input.dat"}, {"resultview", "Results.sim"}}) {
    SCOPED_TRACE(program.Name);
    const std::string binary = BuiltProgram(program.Name);
    const std::string name = program.Name;

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"Input.dat", "-x", "--help", "--version"}}) {
      const Ran help = RunPlain(binary, args);
      EXPECT_EQ(help.Exit, 0);
      EXPECT_EQ(help.Err, "");
      EXPECT_TRUE(help.Out.starts_with("Usage: " + name + " [--help | --version]\n")) << help.Out;
      EXPECT_TRUE(help.Out.ends_with("\n"));
      for (const std::string& part :
           {std::string(program.File), std::string("F1"), std::string("Esc"),
            std::string("Exit status: 0"), std::string(" 1 when "), name + "(1)"}) {
        EXPECT_NE(help.Out.find(part), std::string::npos) << part;
      }
      EXPECT_EQ(UnlikePlainText(help.Out), "");
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--verbose", "--version", "--help"}}) {
      const Ran ran = RunPlain(binary, args);
      EXPECT_EQ(ran.Exit, 0);
      EXPECT_EQ(ran.Out, name + " " + version + "\n");
      EXPECT_EQ(ran.Err, "");
    }
    // Output that cannot be written is an error.
    EXPECT_EQ(RunPlain(binary, {"--help"}, "/dev/full").Exit, 1);
    // Without either, the program wants its terminal, and there is none.
    const Ran plain = RunPlain(binary, {"--helpme"});
    EXPECT_EQ(plain.Exit, 1);
    EXPECT_EQ(plain.Out, "");
    EXPECT_NE(plain.Err, "");
  }
}

// Any other argument is ignored, as the program says on standard error
// before it turns to the terminal; with none it says nothing.
TEST(CommandLineScreen, OtherArgumentsAreIgnoredWithAWarning) {
  struct Program {
    const char* Name;
    const char* File;
  };
  for (const Program& program : {Program{"autoedit", "Input.dat"}, {"resultview", "Results.sim"}}) {
    SCOPED_TRACE(program.Name);
    const std::string warning = std::string(program.Name) +
                                ": the command line is ignored; the file is always " +
                                program.File + " in the current directory\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"Other.dat"}, {"-x", program.File}, {""}}) {
      SCOPED_TRACE(args.empty() ? "no arguments" : "'" + args.front() + "' first");
      const Ran ran = RunPlain(BuiltProgram(program.Name), args);
      EXPECT_EQ(ran.Exit, 1);  // the run went on, to a terminal that is not there
      EXPECT_EQ(ran.Out, "");
      if (args.empty()) {
        EXPECT_EQ(ran.Err.find("ignored"), std::string::npos) << ran.Err;
      } else {
        EXPECT_TRUE(ran.Err.starts_with(warning)) << ran.Err;
        EXPECT_GT(ran.Err.size(), warning.size()) << "no word on the missing terminal";
      }
    }
  }
}

}  // namespace
