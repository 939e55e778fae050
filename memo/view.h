// Moving the view over the text: scrolling through the platform, the top
// line, the cursor's line and the line limit's report.
#pragma once

#include <cstdint>

#include "memo/textstore.h"

// Moves TopLine by n (down the text when n > 0) with the platform's scroll
// and draws only the rows that came into view, from the stored text.
void ScrollBy(EditSession& e, int16_t n);
// Stores the current line and shows `line` (cut to 1..LineCount) on the top
// row; the cursor's line is not moved.
void SetTopLine(EditSession& e, int16_t line);
void GoToTop(EditSession& e);  // line 1 on top, cursor at line 1, column 1
// Stores the current line, scrolls `line` (cut to LineCount) into view and
// fetches it; while editing the line left drops its trailing blanks and the
// line reached is held to MemoMaxLineLen.
void GoToLine(EditSession& e, int16_t line, While work);
// Redraws and reports error 4 when the text has more lines than MaxLines.
void CheckLineLimit(EditSession& e);
