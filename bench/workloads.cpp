// The generated text, the workloads, and the keys each program uses for them.
#include "workloads.h"

#include <cstdint>

namespace {

const char* const kWords[] = {
    "cut",   "card",     "dealer", "hand",      "player",    "stands",     "hits",   "on",
    "soft",  "hard",     "total",  "seventeen", "ace",       "pair",       "split",  "double",
    "after", "before",   "each",   "round",     "of",        "a",          "shoe",   "with",
    "six",   "decks",    "counts", "every",     "value",     "from",       "two",    "to",
    "ten",   "and",      "face",   "cards",     "as",        "simulation", "runs",   "many",
    "hands", "until",    "the",    "result",    "settles",   "within",     "limits", "that",
    "table", "rules",    "allow",  "surrender", "insurance", "is",         "never",  "taken",
    "when",  "strategy", "says",   "so",        "while",     "bets",       "stay",   "flat",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::string NextWord(uint32_t& state) {
  std::string word = kWords[NextRandom(state) % kWordCount];
  if (NextRandom(state) % 11 == 0) word += '.';
  return word;
}

// One line of words no wider than `width`; `carry` holds the word that did
// not fit on the previous line.
std::string NextLine(uint32_t& state, int width, std::string& carry) {
  std::string line = carry.empty() ? NextWord(state) : carry;
  carry.clear();
  for (;;) {
    std::string word = NextWord(state);
    if (static_cast<int>(line.size() + 1 + word.size()) > width) {
      carry = word;
      return line;
    }
    line += ' ' + word;
  }
}

// The first line (from 0) of each paragraph, and in `lines` the number of
// line ends in the text.
std::vector<int> ParagraphStarts(const std::string& text, int& lines) {
  std::vector<int> starts;
  lines = 0;
  bool blank_before = true;
  for (size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) {
    bool blank = text.compare(at, 2, "\r\n") == 0;
    if (!blank && blank_before) starts.push_back(lines);
    blank_before = blank;
    ++lines;
  }
  return starts;
}

}  // namespace

std::string GenerateText() {
  uint32_t state = 0x2545F491u;
  std::string text;
  std::string carry;
  while (text.size() < 60000) {
    int lines = 8 + static_cast<int>(NextRandom(state) % 9);
    for (int i = 0; i < lines; ++i) {
      text += NextLine(state, 66 + static_cast<int>(NextRandom(state) % 12), carry) + "\r\n";
    }
    carry.clear();
    text += "\r\n";
  }
  return text;
}

std::string GenerateTyping(int length) {
  uint32_t state = 0x9E3779B9u;
  std::string typed;
  while (static_cast<int>(typed.size()) < length) typed += NextWord(state) + ' ';
  typed.resize(static_cast<size_t>(length));
  return typed;
}

const char* WorkloadName(Workload workload) {
  static const char* const kNames[kWorkloadCount] = {
      "start-up and quit", "PgDn x30", "Down x300", "type 400 chars", "end and top", "reformat all",
  };
  return kNames[workload];
}

Program OurProgram(const std::string& path) {
  Program p;
  p.name = "autoedit";
  p.argv = {path};
  p.links_curses = true;
  p.edits = true;
  p.page_down = "<PgDn>";
  p.down = "<Down>";
  p.type_setup = {"<C-PgDn>"};
  p.end_of_text = "<C-PgDn>";
  p.top_of_text = "<C-PgUp>";
  p.reformat = {"<M-r>"};
  p.quit = {"<Esc>"};
  p.quit_changed = {"<Esc>", "y"};
  p.note = "Ctrl-PgDn / Ctrl-PgUp; Alt-R reformats the whole text";
  return p;
}

Program BareProgram(const std::string& path) {
  Program p;
  p.name = "bare curses";
  p.argv = {path};
  p.links_curses = true;
  p.edits = false;
  p.quit = {"q"};
  p.quit_changed = {"q"};
  p.note = "fills one screen and waits for a key: the memory floor";
  return p;
}

namespace {

Program Vim() {
  Program p;
  p.name = "vim";
  p.argv = {"vim", "-u", "NONE", "-N", "-i", "NONE", "Input.dat"};
  p.links_curses = false;
  p.edits = true;
  p.page_down = "<PgDn>";
  p.down = "<Down>";
  p.type_setup = {"Go"};
  p.leave_typing = "<Esc>";
  p.end_of_text = "G";
  p.top_of_text = "gg";
  p.reformat = {"gqG"};
  p.quit = {":q<Enter>"};
  p.quit_changed = {":q!<Enter>"};
  p.note = "no configuration; types on a line opened below the last; gqG from the top";
  return p;
}

Program Nano() {
  Program p;
  p.name = "nano";
  p.argv = {"nano", "--ignorercfile", "Input.dat"};
  p.links_curses = true;
  p.edits = true;
  p.page_down = "<PgDn>";
  p.down = "<Down>";
  p.type_setup = {"<M-/>"};
  p.end_of_text = "<M-/>";
  p.top_of_text = "<M-\\>";
  p.reformat = {"<M-j>"};
  p.quit = {"^X"};
  p.quit_changed = {"^X", "n"};
  p.note = "M-/ and M-\\ for end and top; M-J justifies the whole file";
  return p;
}

// jstar formats one paragraph and leaves the cursor where it was, with no
// key for the next paragraph; working upwards from the last paragraph keeps
// the line numbers above the cursor those of the original text.
Program Jstar(const std::vector<int>& starts, int lines) {
  Program p;
  p.name = "jstar";
  p.argv = {"jstar", "Input.dat"};
  p.links_curses = false;
  p.edits = true;
  p.page_down = "<PgDn>";
  p.down = "<Down>";
  p.type_setup = {"^QC"};
  p.end_of_text = "^QC";
  p.top_of_text = "^QR";
  p.reformat_setup = {"^QC"};
  int line = lines;
  for (size_t k = starts.size(); k-- > 0;) {
    std::string step;
    for (; line > starts[k]; --line) step += "<Up>";
    p.reformat.push_back(step + "^B");
  }
  p.quit = {"^KQ"};
  p.quit_changed = {"^KQ", "y"};
  p.note = "WordStar keys; no whole-text format: from the end, Up to each paragraph and ^B";
  return p;
}

Program Mg(int paragraphs) {
  Program p;
  p.name = "mg";
  p.argv = {"mg", "Input.dat"};
  p.links_curses = true;
  p.edits = true;
  p.page_down = "<PgDn>";
  p.down = "<Down>";
  p.type_setup = {"<M->>"};
  p.end_of_text = "<M->>";
  p.top_of_text = "<M-<>";
  // No whole-text fill: fill each paragraph and step to the next.
  p.reformat.assign(static_cast<size_t>(paragraphs), "<M-q><M-}>");
  p.quit = {"^X^C"};
  p.quit_changed = {"^X^C", "n", "yes<Enter>"};
  p.note =
      "no whole-text fill: M-q then M-} per paragraph, each a step; no CR LF mode: shows ^M "
      "and fills it into the words";
  return p;
}

}  // namespace

std::vector<Program> PeerPrograms() {
  int lines = 0;
  std::vector<int> starts = ParagraphStarts(GenerateText(), lines);
  return {Nano(), Jstar(starts, lines), Mg(static_cast<int>(starts.size())), Vim()};
}

Script BuildScript(const Program& program, Workload workload) {
  Script script;
  script.quit = program.quit;
  switch (workload) {
    case kStartQuit:
    case kWorkloadCount:
      break;
    case kPageDown:
      script.measured.assign(30, program.page_down);
      break;
    case kCursorDown:
      script.measured.assign(300, program.down);
      break;
    case kTyping:
      script.setup = program.type_setup;
      for (char ch : GenerateTyping(400)) script.measured.push_back(std::string(1, ch));
      script.quit = program.quit_changed;
      if (!program.leave_typing.empty())
        script.quit.insert(script.quit.begin(), program.leave_typing);
      break;
    case kEndTop:
      script.measured = {program.end_of_text, program.top_of_text};
      break;
    case kReformat:
      script.setup = program.reformat_setup;
      script.measured = program.reformat;
      script.quit = program.quit_changed;
      break;
  }
  return script;
}
