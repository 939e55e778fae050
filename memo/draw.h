// Drawing the window and moving the view: rows of cells from text lines,
// scrolling through the platform, and the view step before each command.
#pragma once

#include <cstdint>

#include "memo/textstore.h"

void WriteCtrlText(const LineString& s, uint8_t row, uint8_t col, Attr textAttr, Attr ctrlAttr);
void DrawRow(EditSession& e, const LineString& s, int16_t line);
void DrawCurrentLine(EditSession& e);
void DrawWindow(EditSession& e);
void ScrollBy(EditSession& e, int16_t n);
void SetTopLine(EditSession& e, int16_t line);
void GoToTop(EditSession& e);
void GoToLine(EditSession& e, int16_t line, bool limit);
void CheckLineLimit(EditSession& e);
void RefreshView(EditSession& e);
void ToggleInsert(EditSession& e);
