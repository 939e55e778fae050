// The generated text, the workloads, and the keys each program uses for them.
#include "workloads.h"

#include <cstdint>

namespace {

const char* const Words[] = {
    "cut",   "card",     "dealer", "hand",      "player",    "stands",     "hits",   "on",
    "soft",  "hard",     "total",  "seventeen", "ace",       "pair",       "split",  "double",
    "after", "before",   "each",   "round",     "of",        "a",          "shoe",   "with",
    "six",   "decks",    "counts", "every",     "value",     "from",       "two",    "to",
    "ten",   "and",      "face",   "cards",     "as",        "simulation", "runs",   "many",
    "hands", "until",    "the",    "result",    "settles",   "within",     "limits", "that",
    "table", "rules",    "allow",  "surrender", "insurance", "is",         "never",  "taken",
    "when",  "strategy", "says",   "so",        "while",     "bets",       "stay",   "flat",
};
constexpr int WordCount = sizeof Words / sizeof Words[0];

uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::string NextWord(uint32_t& state) {
  std::string word = Words[NextRandom(state) % WordCount];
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
  bool blankBefore = true;
  for (size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) {
    bool blank = text.compare(at, 2, "\r\n") == 0;
    if (!blank && blankBefore) starts.push_back(lines);
    blankBefore = blank;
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

std::string AsPasted(const std::string& text) {
  std::string pasted;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') continue;
    pasted += text[i];
  }
  return pasted;
}

const char* WorkloadName(Workload workload) {
  static const char* const Names[WorkloadCount] = {
      "start-up and quit", "PgDn x30",      "Down x300",       "type 400 chars", "end and top",
      "reformat all",      "paste 60 KB",   "Enter x50",       "BS join x50",    "Ctrl-Y x50",
      "Ctrl-Q Ctrl-Y x50", "word wrap x50", "type 400 at top",
  };
  return Names[workload];
}

Program OurProgram(const std::string& path) {
  Program p;
  p.Name = "autoedit";
  p.Argv = {path};
  p.LinksCurses = true;
  p.Edits = true;
  p.PageDown = "<PgDn>";
  p.Down = "<Down>";
  p.TypeSetup = {"<C-PgDn>"};
  p.EndOfText = "<C-PgDn>";
  p.TopOfText = "<C-PgUp>";
  p.Reformat = {"<A-r>"};
  p.Quit = {"<Esc>"};
  p.QuitChanged = {"<Esc>", "y"};
  p.DeleteLine = "^Y";
  p.DeleteToEnd = "^Q^Y";
  p.Note = "Ctrl-PgDn / Ctrl-PgUp; Alt-R reformats the whole text; wraps at its margin, 78";
  return p;
}

Program BareProgram(const std::string& path) {
  Program p;
  p.Name = "bare curses";
  p.Argv = {path};
  p.LinksCurses = true;
  p.Edits = false;
  p.Quit = {"q"};
  p.QuitChanged = {"q"};
  p.Note = "fills one screen and waits for a key: the memory floor";
  return p;
}

namespace {

Program Vim() {
  Program p;
  p.Name = "vim";
  p.Argv = {"vim", "-u", "NONE", "-N", "-i", "NONE", "-c", "set backspace=2", "Input.dat"};
  p.LinksCurses = false;
  p.Edits = true;
  p.PageDown = "<PgDn>";
  p.Down = "<Down>";
  p.TypeSetup = {"Go"};
  p.LeaveTyping = "<Esc>";
  p.EndOfText = "G";
  p.TopOfText = "gg";
  p.Reformat = {"gqG"};
  p.Quit = {":q<Enter>"};
  p.QuitChanged = {":q!<Enter>"};
  p.WrapArgs = {"-c", "set textwidth=78"};
  p.StartInsert = "i";
  p.DeleteLine = "dd";
  p.DeleteToEnd = "D";
  p.Note =
      "no configuration but backspace=2 (Backspace joins lines); types on a line opened below the "
      "last; gqG from the top; textwidth=78 where typing wraps; dd and D in normal mode";
  return p;
}

Program Nano() {
  Program p;
  p.Name = "nano";
  p.Argv = {"nano", "--ignorercfile", "Input.dat"};
  p.LinksCurses = true;
  p.Edits = true;
  p.PageDown = "<PgDn>";
  p.Down = "<Down>";
  p.TypeSetup = {"<A-/>"};
  p.EndOfText = "<A-/>";
  p.TopOfText = "<A-\\>";
  p.Reformat = {"<A-j>"};
  p.Quit = {"^X"};
  p.QuitChanged = {"^X", "n"};
  p.WrapArgs = {"-b", "-r", "78"};
  p.WrapBack = 10;  // the blank before the wrapped word stays
  p.CutEndArgs = {"-k"};
  p.DeleteLine = "^K";
  p.DeleteToEnd = "^K";
  p.Note =
      "M-/ and M-\\ for end and top; M-J justifies the whole file; -b -r 78 where typing wraps; "
      "^K cuts the line, with -k to its end";
  return p;
}

// jstar formats one paragraph and leaves the cursor where it was, with no
// key for the next paragraph; working upwards from the last paragraph keeps
// the line numbers above the cursor those of the original text.
Program Jstar(const std::vector<int>& starts, int lines) {
  Program p;
  p.Name = "jstar";
  p.Argv = {"jstar", "Input.dat"};
  p.LinksCurses = false;
  p.Edits = true;
  p.PageDown = "<PgDn>";
  p.Down = "<Down>";
  p.TypeSetup = {"^QC"};
  p.EndOfText = "^QC";
  p.TopOfText = "^QR";
  p.ReformatSetup = {"^QC"};
  int line = lines;
  for (size_t k = starts.size(); k-- > 0;) {
    std::string step;
    for (; line > starts[k]; --line) step += "<Up>";
    p.Reformat.push_back(step + "^B");
  }
  p.Quit = {"^KQ"};
  p.QuitChanged = {"^KQ", "y"};
  p.WrapArgs = {"-rmargin", "78", "--pastehack"};
  p.DeleteLine = "^Y";
  p.DeleteToEnd = "^QY";
  p.Note =
      "WordStar keys; no whole-text format: from the end, Up to each paragraph and ^B; "
      "-wordwrap -rmargin 78 where typing wraps";
  return p;
}

Program Mg(int paragraphs) {
  Program p;
  p.Name = "mg";
  p.Argv = {"mg", "Input.dat"};
  p.LinksCurses = true;
  p.Edits = true;
  p.PageDown = "<PgDn>";
  p.Down = "<Down>";
  p.TypeSetup = {"<A->>"};
  p.EndOfText = "<A->>";
  p.TopOfText = "<A-<>";
  // No whole-text fill: fill each paragraph and step to the next.
  p.Reformat.assign(static_cast<size_t>(paragraphs), "<A-q><A-}>");
  p.Quit = {"^X^C"};
  p.QuitChanged = {"^X^C", "n", "yes<Enter>"};
  p.WrapArgs = {"-f", "auto-fill-mode"};
  p.WrapSetup = {"^U78^Xf"};
  p.WrapWord = " strategy ";  // a blank wraps, nothing else
  p.WrapBack = 10;
  p.Home = "^A";
  p.DeleteLine = "^U1^K";
  p.DeleteToEnd = "^K";
  p.Note =
      "no whole-text fill: M-q then M-} per paragraph, each a step; no CR LF mode: shows ^M "
      "and fills it into the words; auto-fill at 78 where typing wraps; C-u 1 C-k kills a line";
  return p;
}

}  // namespace

std::vector<Program> PeerPrograms() {
  int lines = 0;
  std::vector<int> starts = ParagraphStarts(GenerateText(), lines);
  return {Nano(), Jstar(starts, lines), Mg(static_cast<int>(starts.size())), Vim()};
}

namespace {

// Leaving what typing started, then throwing the changes away.
std::vector<std::string> QuitAfterTyping(const Program& program) {
  std::vector<std::string> quit = program.QuitChanged;
  if (!program.LeaveTyping.empty()) quit.insert(quit.begin(), program.LeaveTyping);
  return quit;
}

std::string Repeat(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

// Typing with the program's hard wrap at 78 where it has one.
void TypeWrapped(const Program& program, Script& script) {
  script.Args = program.WrapArgs;
  script.Setup = program.WrapSetup;
  script.Quit = QuitAfterTyping(program);
}

// A line in the middle of the text and of a full window, at its start.
void ToMiddle(const Program& program, Script& script) {
  script.Setup.push_back(Repeat("<PgDn>", 15) + Repeat("<Down>", 11) + program.Home);
  script.Quit = QuitAfterTyping(program);
}

// Words typed at the end of a line near the margin, each wrapping: a blank
// line is opened in the middle of the window and filled with words to
// column 72; each step types a blank and a word of eight letters, which
// passes the margin (and a blank where only a blank wraps), and Backspace
// takes the word and its new line away again.
void WordWrapScript(const Program& program, Script& script) {
  TypeWrapped(program, script);
  ToMiddle(program, script);
  script.Setup.push_back(program.StartInsert + program.Enter + "<Up>");
  std::string filler = "dealer stands on soft seventeen after each";
  while (filler.size() < 72) filler += " a";
  script.Setup.push_back(filler);
  script.Measured.assign(50, program.WrapWord);
  script.Between = Repeat(program.Backspace, program.WrapBack);
}

// The edits in the middle of a full window, 50 of each.
void InWindowScript(const Program& program, Workload workload, Script& script) {
  switch (workload) {
    case WorkEnter:
      // At the start of a line, then back up to the new line.
      ToMiddle(program, script);
      script.Setup.back() += program.StartInsert;
      script.Measured.assign(50, program.Enter);
      script.Between = "<Up>";
      break;
    case WorkJoin:
      // Each join is split again at the same place.
      ToMiddle(program, script);
      script.Setup.back() += program.StartInsert;
      script.Measured.assign(50, program.Backspace);
      script.Between = program.Enter;
      break;
    case WorkDeleteLine:
      ToMiddle(program, script);
      script.Measured.assign(50, program.DeleteLine);
      break;
    case WorkDeleteToEnd:
      // From the 41st column of each line down.
      script.Args = program.CutEndArgs;
      ToMiddle(program, script);
      script.Setup.back() += Repeat("<Right>", 40);
      script.Measured.assign(50, program.DeleteToEnd);
      script.Between = "<Down>";
      break;
    case WorkWordWrap:
      WordWrapScript(program, script);
      break;
    default:
      break;
  }
}

}  // namespace

Script BuildScript(const Program& program, Workload workload) {
  Script script;
  script.Quit = program.Quit;
  switch (workload) {
    case WorkStartQuit:
    case WorkloadCount:
      break;
    case WorkPageDown:
      script.Measured.assign(30, program.PageDown);
      break;
    case WorkCursorDown:
      script.Measured.assign(300, program.Down);
      break;
    case WorkTyping:
      TypeWrapped(program, script);
      for (const std::string& keys : program.TypeSetup) script.Setup.push_back(keys);
      for (char ch : GenerateTyping(400)) script.Measured.push_back(std::string(1, ch));
      break;
    case WorkTypeTop:
      TypeWrapped(program, script);
      // On a line opened above the first, so that each line typed wraps
      // and pushes the text down.
      script.Setup.push_back(program.TopOfText + program.StartInsert + program.Enter + "<Up>");
      for (char ch : GenerateTyping(400)) script.Measured.push_back(std::string(1, ch));
      break;
    case WorkEnter:
    case WorkJoin:
    case WorkDeleteLine:
    case WorkDeleteToEnd:
    case WorkWordWrap:
      InWindowScript(program, workload, script);
      break;
    case WorkEndTop:
      script.Measured = {program.EndOfText, program.TopOfText};
      break;
    case WorkReformat:
      script.Setup = program.ReformatSetup;
      script.Measured = program.Reformat;
      script.Quit = program.QuitChanged;
      break;
    case WorkPaste:
      // Into an empty text, where the whole of it fits, as typing starts.
      script.EmptyFile = true;
      script.Setup = program.TypeSetup;
      script.Paste = AsPasted(GenerateText());
      script.Quit = QuitAfterTyping(program);
      break;
  }
  return script;
}
