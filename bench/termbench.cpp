// termbench: runs our editor, a bare curses program and the peer editors in
// an emulated 80 by 25 terminal on the same workloads, and prints the bytes
// each wrote against the changed-cell bound, the time to the first complete
// screen, CPU time and peak memory.
//
// Usage: termbench [--ours PATH] [--bare PATH] [--only NAME,...]
//                  [--workload N] [--quiet MS] [--repeat N] [--dump]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"
#include "workloads.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string ours;   // our editor's binary; empty to leave it out
  std::string bare;   // the bare curses program; empty to leave it out
  std::string only;   // comma-separated program names; empty for all
  int workload = -1;  // one workload by number, or -1 for all
  bool dump = false;  // print every step's screen to stderr
  int repeat = 1;     // runs of each workload; times and memory are their medians
  SettleTimes times = {40, 2000, 5000, 20000};
};

struct Measure {
  bool ran = false;     // false when the program was not run on this workload
  bool exited = true;   // false when it had to be killed
  bool drew = true;     // false when start-up changed nothing on the screen
  int64_t bytes = 0;    // written during the measured steps
  int64_t bound = 0;    // the changed-cell bound of those steps
  double first_ms = 0;  // start to the last change of the start-up screen
  double cpu_ms = 0;    // user plus system time of the run
  int64_t rss_kb = 0;   // peak resident memory of the run
};

struct Dirs {
  fs::path work;  // the current directory of each run, with Input.dat
  fs::path home;  // an empty HOME
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--dump") {
      options.dump = true;
    } else if (arg == "--ours" && has_value) {
      options.ours = argv[++i];
    } else if (arg == "--bare" && has_value) {
      options.bare = argv[++i];
    } else if (arg == "--only" && has_value) {
      options.only = argv[++i];
    } else if (arg == "--workload" && has_value) {
      options.workload = std::atoi(argv[++i]);
    } else if (arg == "--quiet" && has_value) {
      options.times.quiet_ms = std::atoi(argv[++i]);
    } else if (arg == "--repeat" && has_value) {
      options.repeat = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr,
                   "usage: termbench [--ours PATH] [--bare PATH] [--only NAME,...] "
                   "[--workload N] [--quiet MS] [--repeat N] [--dump]\n");
      return false;
    }
  }
  return true;
}

bool Selected(const Options& options, const std::string& name) {
  if (options.only.empty()) return true;
  std::string list = "," + options.only + ",";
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
  fs::remove_all(dirs.work);
  fs::remove_all(dirs.home);
  fs::create_directories(dirs.work);
  fs::create_directories(dirs.home);
  std::ofstream(dirs.work / "Input.dat", std::ios::binary) << text;
}

void DumpStep(const Options& options, const std::string& label, const std::string& keys,
              const StepResult& step, const Screen& screen) {
  if (!options.dump) return;
  std::fprintf(stderr, "== %s keys=%s bytes=%lld bound=%lld\n%s", label.c_str(), keys.c_str(),
               static_cast<long long>(step.bytes), static_cast<long long>(step.bound),
               ScreenText(screen).c_str());
}

// Runs the steps, adding their bytes and bounds to `measure` when `counted`.
void RunSteps(Session& session, const std::vector<std::string>& steps, bool counted,
              const std::string& label, const Options& options, Measure& measure) {
  for (const std::string& keys : steps) {
    if (session.hung_up) return;
    StepResult step = RunStep(session, keys, options.times.first_ms, options.times);
    DumpStep(options, label, keys, step, session.shown);
    if (!counted) continue;
    measure.bytes += step.bytes;
    measure.bound += step.bound;
  }
}

Measure RunWorkload(const Program& program, Workload workload, const Dirs& dirs,
                    const std::string& text, const Options& options) {
  Measure measure;
  ResetDirs(dirs, text);
  Script script = BuildScript(program, workload);
  Session session;
  if (!StartSession(session, program.argv, dirs.work.string(), dirs.home.string())) return measure;
  measure.ran = true;
  std::string label = program.name + " / " + WorkloadName(workload);
  StepResult start = RunStep(session, "", options.times.start_ms, options.times);
  DumpStep(options, label, "(start)", start, session.shown);
  measure.first_ms = start.change_ms;
  measure.drew = start.change_ms >= 0;
  bool start_counted = workload == kStartQuit;
  if (start_counted) {
    measure.bytes += start.bytes;
    measure.bound += start.bound;
  }
  RunSteps(session, script.setup, false, label, options, measure);
  RunSteps(session, script.measured, true, label, options, measure);
  RunSteps(session, script.quit, start_counted, label, options, measure);
  RunUsage usage = EndSession(session, options.times);
  measure.exited = usage.exited;
  measure.cpu_ms = usage.cpu_ms;
  measure.rss_kb = usage.max_rss_kb;
  return measure;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The first run's bytes, with the medians of the runs' times and memory.
Measure RunRepeated(const Program& program, Workload workload, const Dirs& dirs,
                    const std::string& text, const Options& options) {
  std::vector<Measure> runs;
  for (int i = 0; i < options.repeat; ++i) {
    runs.push_back(RunWorkload(program, workload, dirs, text, options));
  }
  Measure measure = runs[0];
  std::vector<double> first, cpu;
  std::vector<int64_t> rss;
  for (const Measure& run : runs) {
    first.push_back(run.first_ms);
    cpu.push_back(run.cpu_ms);
    rss.push_back(run.rss_kb);
    measure.exited = measure.exited && run.exited;
    measure.drew = measure.drew && run.drew;
  }
  measure.first_ms = Median(first);
  measure.cpu_ms = Median(cpu);
  measure.rss_kb = Median(rss);
  return measure;
}

double Ratio(double num, double den) {
  return den > 0 ? num / den : 0;
}

void PrintMeasureRow(const std::string& name, const Measure& m) {
  std::printf("  %-12s %9lld %9lld %6.2f %9.1f %8.1f %8lld%s%s\n", name.c_str(),
              static_cast<long long>(m.bytes), static_cast<long long>(m.bound),
              Ratio(m.bytes, m.bound), m.first_ms, m.cpu_ms, static_cast<long long>(m.rss_kb),
              m.exited ? "" : "  (killed: did not quit)", m.drew ? "" : "  (drew nothing)");
}

using Results = std::vector<std::vector<Measure>>;  // [program][workload]

void PrintMeasures(const std::vector<Program>& programs, const Results& results) {
  for (int w = 0; w < kWorkloadCount; ++w) {
    bool any = false;
    for (const std::vector<Measure>& row : results) any = any || row[w].ran;
    if (!any) continue;
    std::printf("\n%s\n  %-12s %9s %9s %6s %9s %8s %8s\n", WorkloadName(Workload(w)), "program",
                "bytes", "bound", "ratio", "first-ms", "cpu-ms", "rss-KB");
    for (size_t p = 0; p < programs.size(); ++p) {
      if (results[p][w].ran) PrintMeasureRow(programs[p].name, results[p][w]);
    }
  }
}

// Ours divided by the peer: below 1 means ours is better.
void PrintComparison(const std::vector<Program>& programs, const Results& results) {
  if (programs.empty() || programs[0].name != "autoedit") return;
  std::printf("\nautoedit against each peer (ours / peer; below 1 is better for ours)\n");
  std::printf("  %-12s %-18s %11s %8s %8s %8s\n", "peer", "workload", "bytes/bound", "first", "cpu",
              "rss");
  for (size_t p = 1; p < programs.size(); ++p) {
    for (int w = 0; w < kWorkloadCount; ++w) {
      const Measure& ours = results[0][w];
      const Measure& peer = results[p][w];
      if (!ours.ran || !peer.ran) continue;
      std::printf("  %-12s %-18s %11.2f %8.2f %8.2f %8.2f\n", programs[p].name.c_str(),
                  WorkloadName(Workload(w)),
                  Ratio(Ratio(ours.bytes, ours.bound), Ratio(peer.bytes, peer.bound)),
                  Ratio(ours.first_ms, peer.first_ms), Ratio(ours.cpu_ms, peer.cpu_ms),
                  Ratio(ours.rss_kb, peer.rss_kb));
    }
  }
}

// Our editor first, then the bare program, then the peers that are installed.
std::vector<Program> ChoosePrograms(const Options& options) {
  std::vector<Program> chosen;
  std::vector<Program> candidates;
  if (!options.ours.empty()) candidates.push_back(OurProgram(options.ours));
  if (!options.bare.empty()) candidates.push_back(BareProgram(options.bare));
  for (Program& peer : PeerPrograms()) candidates.push_back(peer);
  for (Program& program : candidates) {
    if (!Selected(options, program.name)) continue;
    std::string path = FindProgram(program.argv[0]);
    if (path.empty()) {
      std::printf("skipped %s: %s is not installed\n", program.name.c_str(),
                  program.argv[0].c_str());
      continue;
    }
    program.argv[0] = path;
    std::printf("%-12s %s\n", program.name.c_str(), program.note.c_str());
    chosen.push_back(program);
  }
  return chosen;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  std::vector<Program> programs = ChoosePrograms(options);
  char root_template[] = "/tmp/termbench.XXXXXX";
  if (programs.empty() || mkdtemp(root_template) == nullptr) return 1;
  Dirs dirs{fs::path(root_template) / "work", fs::path(root_template) / "home"};
  std::string text = GenerateText();
  Results results(programs.size(), std::vector<Measure>(kWorkloadCount));
  for (size_t p = 0; p < programs.size(); ++p) {
    for (int w = 0; w < kWorkloadCount; ++w) {
      if (options.workload >= 0 && options.workload != w) continue;
      if (!programs[p].edits && w != kStartQuit) continue;
      results[p][w] = RunRepeated(programs[p], Workload(w), dirs, text, options);
    }
  }
  fs::remove_all(root_template);
  PrintMeasures(programs, results);
  PrintComparison(programs, results);
  return 0;
}
