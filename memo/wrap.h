// Word wrap at the margin, paragraph reformatting and the word-level edits
// that share their machinery.
#pragma once

#include <cstdint>

#include "memo/textstore.h"

// Splits s at margin m: kept ends with the last word that ends at or before
// column m (a first word longer than m is cut after column m); carried is the
// rest without the blanks at the break.
void WrapSplit(const LineString& s, uint8_t margin, LineString& kept, LineString& carried);
// Blanks before the first non-blank character; 0 for an empty or blank line.
uint8_t LeadingBlanks(const LineString& s);

// Breaks the current line at Margin. On success (SplitDone) the carried part,
// indented like the line when AutoIndent is on, is the new current line and
// the cursor keeps its distance from the line's end. Otherwise the line and
// the text are as before and error 1 or 3 has been reported. work is passed
// to GoToLine.
void WrapLine(EditSession& e, While work);
// Re-flows the paragraph starting at the current line (up to the next empty
// line) and puts the cursor on the line after it.
void ReformatParagraph(EditSession& e);
void ReformatAll(EditSession& e);
// Deletes from the cursor to the start of the next word, within LineBuf.
void DeleteWord(EditSession& e);
// With the cursor past the line's end: pads LineBuf with blanks up to the
// cursor and appends the next line there.
void JoinNextLine(EditSession& e);
