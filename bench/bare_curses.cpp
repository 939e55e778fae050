// The memory floor for the terminal benchmark: the least a wide-character
// curses program does to show one screen of Input.dat and quit on a key.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstring>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  std::FILE* file = std::fopen("Input.dat", "rb");
  char line[256];
  for (int row = 0; row < LINES && file != nullptr && std::fgets(line, sizeof line, file); ++row) {
    line[std::strcspn(line, "\r\n")] = '\0';
    mvaddnstr(row, 0, line, COLS);
    clrtoeol();
  }
  if (file != nullptr) std::fclose(file);
  move(0, 0);
  refresh();
  getch();
  endwin();
  return 0;
}
