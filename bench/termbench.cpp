// termbench: runs our editor, a bare curses program and the peer editors in
// an emulated 80 by 25 terminal on the same workloads, and prints the bytes
// each wrote against the changed-cell bound, the time to the first complete
// screen, the time the measured steps took, each key's latency, CPU time and
// the program's peak memory.
//
// Usage: termbench [--ours PATH] [--bare PATH] [--only NAME,...]
//                  [--workload N] [--quiet MS] [--repeat N] [--parallel] [--dump]
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "steps.h"
#include "term_prices.h"
#include "workloads.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string Ours;       // our editor's binary; empty to leave it out
  std::string Bare;       // the bare curses program; empty to leave it out
  std::string Only;       // comma-separated program names; empty for all
  int OnlyWorkload = -1;  // one workload by number, or -1 for all
  bool Dump = false;      // print every step's screen to stderr
  int Repeat = 1;         // runs of each workload; times and memory are their medians
  bool Parallel = false;  // each program in a process of its own, all at once
  SettleTimes Times = {40, 2000, 5000, 20000};
};

struct Measure {
  bool Ran = false;               // false when the program was not run on this workload
  bool Exited = true;             // false when it had to be killed
  bool Drew = true;               // false when start-up changed nothing on the screen
  int64_t Bytes = 0;              // written during the measured steps
  int64_t Bound = 0;              // the changed-cell bound of those steps
  double FirstMs = 0;             // start to the last change of the start-up screen
  double StepMs = 0;              // the measured steps, each from its keys to its last change
  double CpuMs = 0;               // user plus system time of the run
  int64_t RssKb = 0;              // the program's peak resident memory (VmHWM)
  std::vector<double> LatencyMs;  // each measured step that changed the screen
};

struct Dirs {
  fs::path Work;  // the current directory of each run, with Input.dat
  fs::path Home;  // an empty HOME
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--dump") {
      options.Dump = true;
    } else if (arg == "--ours" && hasValue) {
      options.Ours = argv[++i];
    } else if (arg == "--bare" && hasValue) {
      options.Bare = argv[++i];
    } else if (arg == "--only" && hasValue) {
      options.Only = argv[++i];
    } else if (arg == "--workload" && hasValue) {
      options.OnlyWorkload = std::atoi(argv[++i]);
    } else if (arg == "--quiet" && hasValue) {
      options.Times.QuietMs = std::atoi(argv[++i]);
    } else if (arg == "--parallel") {
      options.Parallel = true;
    } else if (arg == "--repeat" && hasValue) {
      options.Repeat = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr,
                   "usage: termbench [--ours PATH] [--bare PATH] [--only NAME,...] "
                   "[--workload N] [--quiet MS] [--repeat N] [--parallel] [--dump]\n");
      return false;
    }
  }
  return true;
}

bool Selected(const Options& options, const std::string& name) {
  if (options.Only.empty()) return true;
  std::string list = "," + options.Only + ",";
  return list.find("," + name + ",") != std::string::npos;
}

// The absolute path of `name`: as given when it holds a '/', else from PATH.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    std::error_code error;
    fs::path path = fs::absolute(name, error);
    return !error && access(path.c_str(), X_OK) == 0 ? path.string() : "";
  }
  for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin"}) {
    fs::path path = fs::path(dir) / name;
    if (access(path.c_str(), X_OK) == 0) return path.string();
  }
  return "";
}

void ResetDirs(const Dirs& dirs, const std::string& text) {
  fs::remove_all(dirs.Work);
  fs::remove_all(dirs.Home);
  fs::create_directories(dirs.Work);
  fs::create_directories(dirs.Home);
  std::ofstream(dirs.Work / "Input.dat", std::ios::binary) << text;
}

void DumpStep(const Options& options, const std::string& label, const std::string& keys,
              const StepResult& step, const TermScreen& screen) {
  if (!options.Dump) return;
  std::fprintf(stderr, "== %s keys=%s bytes=%lld bound=%lld\n%s", label.c_str(), keys.c_str(),
               static_cast<long long>(step.Bytes), static_cast<long long>(step.Bound),
               ScreenText(screen).c_str());
}

// Runs the steps, adding their bytes and bounds to `measure` when `counted`,
// each followed by the unmeasured keys `between`.
void RunSteps(BenchSession& session, const std::vector<std::string>& steps, bool counted,
              const std::string& label, const Options& options, Measure& measure,
              const std::string& between = "") {
  // The bound, which takes some computing, only of the steps that count.
  const TermPrices* prices = session.Prices;
  for (const std::string& keys : steps) {
    if (session.Pty.HungUp) return;
    if (!between.empty() && &keys != &steps.front()) {
      session.Prices = nullptr;
      StepResult back = RunStep(session, between, options.Times.FirstMs, options.Times);
      ReadPeakMemory(session);
      DumpStep(options, label, between, back, session.Shown);
    }
    session.Prices = counted ? prices : nullptr;
    StepResult step = RunStep(session, keys, options.Times.FirstMs, options.Times);
    session.Prices = prices;
    ReadPeakMemory(session);
    DumpStep(options, label, keys, step, session.Shown);
    if (!counted) continue;
    measure.Bytes += step.Bytes;
    measure.Bound += step.Bound;
    measure.StepMs += step.StepMs;
    if (step.ChangeMs >= 0) measure.LatencyMs.push_back(step.StepMs);
  }
}

// The paste, counted with the measured steps.
void RunPaste(BenchSession& session, const std::string& text, const std::string& label,
              const Options& options, Measure& measure) {
  if (text.empty() || session.Pty.HungUp) return;
  StepResult step = RunPasteStep(session, text, options.Times);
  ReadPeakMemory(session);
  DumpStep(options, label, "(paste)", step, session.Shown);
  measure.Bytes += step.Bytes;
  measure.Bound += step.Bound;
  measure.StepMs += step.StepMs;
  if (step.ChangeMs >= 0) measure.LatencyMs.push_back(step.StepMs);
}

// The bound is worked out only when `prices` is given: it is the same on
// every run of a workload.
Measure RunWorkload(const Program& program, Workload workload, const Dirs& dirs,
                    const std::string& text, const Options& options, const TermPrices* prices) {
  Measure measure;
  Script script = BuildScript(program, workload);
  ResetDirs(dirs, script.EmptyFile ? "" : text);
  BenchSession session;
  session.Prices = prices;
  std::vector<std::string> argv = program.Argv;
  argv.insert(argv.begin() + 1, script.Args.begin(), script.Args.end());
  if (!StartSession(session, argv, dirs.Work.string(), dirs.Home.string())) return measure;
  measure.Ran = true;
  std::string label = program.Name + " / " + WorkloadName(workload);
  const bool startCounted = workload == WorkStartQuit;
  if (!startCounted) session.Prices = nullptr;
  StepResult start = RunStep(session, "", options.Times.StartMs, options.Times);
  session.Prices = prices;
  ReadPeakMemory(session);
  DumpStep(options, label, "(start)", start, session.Shown);
  measure.FirstMs = start.ChangeMs;
  measure.Drew = start.ChangeMs >= 0;
  if (startCounted) {
    measure.Bytes += start.Bytes;
    measure.Bound += start.Bound;
  }
  RunSteps(session, script.Setup, false, label, options, measure);
  RunSteps(session, script.Measured, true, label, options, measure, script.Between);
  RunPaste(session, script.Paste, label, options, measure);
  // Read before the quit keys, while the program still runs.
  ReadPeakMemory(session);
  measure.RssKb = session.PeakKb;
  RunSteps(session, script.Quit, startCounted, label, options, measure);
  if (startCounted) measure.LatencyMs.clear();  // a quit is not a keystroke to time
  RunUsage usage = EndSession(session, options.Times);
  measure.Exited = usage.Exited;
  measure.CpuMs = usage.CpuMs;
  return measure;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The value below which `share` of the values lie (nearest rank); 0 for none.
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t rank = static_cast<size_t>(share * static_cast<double>(values.size()) + 0.999999);
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// The first run's bytes, with the medians of the runs' times and memory and
// the latencies of all runs' steps together.
Measure RunRepeated(const Program& program, Workload workload, const Dirs& dirs,
                    const std::string& text, const Options& options, const TermPrices& prices) {
  std::vector<Measure> runs;
  for (int i = 0; i < options.Repeat; ++i) {
    runs.push_back(RunWorkload(program, workload, dirs, text, options, i == 0 ? &prices : nullptr));
  }
  Measure measure = runs[0];
  measure.LatencyMs.clear();
  std::vector<double> first, steps, cpu;
  std::vector<int64_t> rss;
  for (const Measure& run : runs) {
    first.push_back(run.FirstMs);
    steps.push_back(run.StepMs);
    cpu.push_back(run.CpuMs);
    rss.push_back(run.RssKb);
    measure.LatencyMs.insert(measure.LatencyMs.end(), run.LatencyMs.begin(), run.LatencyMs.end());
    measure.Exited = measure.Exited && run.Exited;
    measure.Drew = measure.Drew && run.Drew;
  }
  measure.FirstMs = Median(first);
  measure.StepMs = Median(steps);
  measure.CpuMs = Median(cpu);
  measure.RssKb = Median(rss);
  return measure;
}

double Ratio(double num, double den) {
  return den > 0 ? num / den : 0;
}

// A latency column: "-" where no step was timed.
std::string LatencyText(const Measure& m, double share) {
  if (m.LatencyMs.empty()) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", Percentile(m.LatencyMs, share));
  return text;
}

void PrintMeasureRow(const std::string& name, const Measure& m) {
  std::printf("  %-12s %9lld %9lld %6.2f %9.1f %8.1f %7s %7s %8.1f %8lld%s%s\n", name.c_str(),
              static_cast<long long>(m.Bytes), static_cast<long long>(m.Bound),
              Ratio(m.Bytes, m.Bound), m.FirstMs, m.StepMs, LatencyText(m, 0.5).c_str(),
              LatencyText(m, 0.99).c_str(), m.CpuMs, static_cast<long long>(m.RssKb),
              m.Exited ? "" : "  (killed: did not quit)", m.Drew ? "" : "  (drew nothing)");
}

using Results = std::vector<std::vector<Measure>>;  // [program][workload]

void PrintMeasures(const std::vector<Program>& programs, const Results& results) {
  for (int w = 0; w < WorkloadCount; ++w) {
    bool any = false;
    for (const std::vector<Measure>& row : results) any = any || row[w].Ran;
    if (!any) continue;
    std::printf("\n%s\n  %-12s %9s %9s %6s %9s %8s %7s %7s %8s %8s\n", WorkloadName(Workload(w)),
                "program", "bytes", "bound", "ratio", "first-ms", "step-ms", "lat-p50", "lat-p99",
                "cpu-ms", "rss-KB");
    for (size_t p = 0; p < programs.size(); ++p) {
      if (results[p][w].Ran) PrintMeasureRow(programs[p].Name, results[p][w]);
    }
  }
}

// Ours divided by the peer: below 1 means ours is better. The bytes are
// compared as they are, for the same keys on the same text; each program's
// bytes/bound is its own, against its own screens, in the tables above.
void PrintComparison(const std::vector<Program>& programs, const Results& results) {
  if (programs.empty() || programs[0].Name != "autoedit") return;
  std::printf("\nautoedit against each peer (ours / peer; below 1 is better for ours)\n");
  std::printf("  %-12s %-18s %8s %8s %8s %8s %8s\n", "peer", "workload", "bytes", "first",
              "latency", "cpu", "rss");
  for (size_t p = 1; p < programs.size(); ++p) {
    for (int w = 0; w < WorkloadCount; ++w) {
      const Measure& ours = results[0][w];
      const Measure& peer = results[p][w];
      if (!ours.Ran || !peer.Ran) continue;
      char latency[16] = "-";
      if (!ours.LatencyMs.empty() && !peer.LatencyMs.empty()) {
        std::snprintf(latency, sizeof latency, "%.2f",
                      Ratio(Percentile(ours.LatencyMs, 0.5), Percentile(peer.LatencyMs, 0.5)));
      }
      std::printf("  %-12s %-18s %8.2f %8.2f %8s %8.2f %8.2f\n", programs[p].Name.c_str(),
                  WorkloadName(Workload(w)), Ratio(ours.Bytes, peer.Bytes),
                  Ratio(ours.FirstMs, peer.FirstMs), latency, Ratio(ours.CpuMs, peer.CpuMs),
                  Ratio(ours.RssKb, peer.RssKb));
    }
  }
}

// Our editor first, then the bare program, then the peers that are installed.
std::vector<Program> ChoosePrograms(const Options& options) {
  std::vector<Program> chosen;
  std::vector<Program> candidates;
  if (!options.Ours.empty()) candidates.push_back(OurProgram(options.Ours));
  if (!options.Bare.empty()) candidates.push_back(BareProgram(options.Bare));
  for (Program& peer : PeerPrograms()) candidates.push_back(peer);
  for (Program& program : candidates) {
    if (!Selected(options, program.Name)) continue;
    std::string path = FindProgram(program.Argv[0]);
    if (path.empty()) {
      std::printf("skipped %s: %s is not installed\n", program.Name.c_str(),
                  program.Argv[0].c_str());
      continue;
    }
    program.Argv[0] = path;
    std::printf("%-12s %s\n", program.Name.c_str(), program.Note.c_str());
    chosen.push_back(program);
  }
  return chosen;
}

// A program's measures, one workload a line, through a pipe from the
// process that ran it.
void WriteMeasures(FILE* out, const std::vector<Measure>& row) {
  for (const Measure& m : row) {
    std::fprintf(out, "%d %d %d %lld %lld %.17g %.17g %.17g %lld %zu", m.Ran, m.Exited, m.Drew,
                 static_cast<long long>(m.Bytes), static_cast<long long>(m.Bound), m.FirstMs,
                 m.StepMs, m.CpuMs, static_cast<long long>(m.RssKb), m.LatencyMs.size());
    for (double ms : m.LatencyMs) std::fprintf(out, " %.17g", ms);
    std::fprintf(out, "\n");
  }
}

bool ReadMeasures(FILE* in, std::vector<Measure>& row) {
  for (Measure& m : row) {
    int ran = 0, exited = 0, drew = 0;
    long long bytes = 0, bound = 0, rss = 0;
    size_t n = 0;
    if (std::fscanf(in, "%d %d %d %lld %lld %lf %lf %lf %lld %zu", &ran, &exited, &drew, &bytes,
                    &bound, &m.FirstMs, &m.StepMs, &m.CpuMs, &rss, &n) != 10) {
      return false;
    }
    m.Ran = ran != 0, m.Exited = exited != 0, m.Drew = drew != 0;
    m.Bytes = bytes, m.Bound = bound, m.RssKb = rss;
    m.LatencyMs.resize(n);
    for (double& ms : m.LatencyMs) {
      if (std::fscanf(in, "%lf", &ms) != 1) return false;
    }
  }
  return true;
}

// Runs run(p) for every program at once, each in a child process that
// hands back its row of results.
template <typename Run>
void RunInParallel(size_t count, const Run& run, Results& results) {
  std::vector<FILE*> pipes(count, nullptr);
  std::vector<pid_t> children(count, -1);
  for (size_t p = 0; p < count; ++p) {
    int fds[2];
    if (pipe(fds) != 0) continue;
    std::fflush(nullptr);
    children[p] = fork();
    if (children[p] == 0) {
      close(fds[0]);
      run(p);
      FILE* out = fdopen(fds[1], "w");
      if (out != nullptr) WriteMeasures(out, results[p]);
      if (out != nullptr) std::fclose(out);
      _exit(0);
    }
    close(fds[1]);
    if (children[p] > 0) pipes[p] = fdopen(fds[0], "r");
    if (pipes[p] == nullptr) close(fds[0]);
  }
  for (size_t p = 0; p < count; ++p) {
    if (pipes[p] != nullptr) {
      if (!ReadMeasures(pipes[p], results[p])) {
        std::fprintf(stderr, "termbench: no results from the run of program %zu\n", p);
      }
      std::fclose(pipes[p]);
    }
    if (children[p] > 0) waitpid(children[p], nullptr, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  std::vector<Program> programs = ChoosePrograms(options);
  TermPrices prices;
  if (!LoadTermPrices("xterm-256color", prices)) {
    std::fprintf(stderr, "termbench: no terminfo description of xterm-256color\n");
    return 1;
  }
  char rootTemplate[] = "/tmp/termbench.XXXXXX";
  if (programs.empty() || mkdtemp(rootTemplate) == nullptr) return 1;
  const std::string text = GenerateText();
  Results results(programs.size(), std::vector<Measure>(WorkloadCount));
  const auto runProgram = [&](size_t p) {
    const fs::path root = fs::path(rootTemplate) / std::to_string(p);
    const Dirs dirs{root / "work", root / "home"};
    for (int w = 0; w < WorkloadCount; ++w) {
      if (options.OnlyWorkload >= 0 && options.OnlyWorkload != w) continue;
      if (!programs[p].Edits && w != WorkStartQuit) continue;
      results[p][w] = RunRepeated(programs[p], Workload(w), dirs, text, options, prices);
    }
  };
  if (options.Parallel) {
    RunInParallel(programs.size(), runProgram, results);
  } else {
    for (size_t p = 0; p < programs.size(); ++p) runProgram(p);
  }
  fs::remove_all(rootTemplate);
  PrintMeasures(programs, results);
  PrintComparison(programs, results);
  return 0;
}
