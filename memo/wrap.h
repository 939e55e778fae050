// Word wrap at the margin, paragraph reformatting and the word-level edits
// that share their machinery.
#pragma once

#include <cstdint>

#include "memo/textstore.h"

void WrapSplit(const LineString& s, uint8_t margin, LineString& kept, LineString& carried);
uint8_t LeadingBlanks(const LineString& s);
void WrapLine(EditSession& e, bool flag);
void ReformatParagraph(EditSession& e);
void ReformatAll(EditSession& e);
void DeleteWord(EditSession& e);
void JoinNextLine(EditSession& e);
