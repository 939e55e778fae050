// Runs the memo engine on one input of bytes, for the fuzz target and the
// soak run alike, checking the engine after every command; any failed check
// prints what broke and aborts.
//
// Input layout (every field is optional: missing bytes read as 0):
//
//   byte 0   buffer size: the top two bits pick the kind, v is the low six
//              00 tiny     3 + v bytes
//              01 tight    text length + 3 + v (v 0: full, 1: one byte short)
//              10 largest  65521 bytes
//              11 roomy    1024 * (v + 1) bytes, at most 65521
//   byte 1   MaxLines: 0x80 the text's own line count (at the limit), 0x81 one
//            less (past it), any other value a signed byte (0 or less: none)
//   byte 2   Margin as MemoSetup takes it
//   byte 3   flags: 1 insert, 2 auto-indent, 4 word wrap, 8 control
//            attribute equal to the text attribute, 16 MemoShowError as the
//            error hook (else errors are only counted), 32 the programs' exit
//            bindings, 64 a help hook, 128 window against the right edge
//   byte 4   window: 1 + (b & 31) % 23 rows from row 3, width WidthTable[b >> 5]
//   byte 5   1 + (b & 3) MemoEdit calls, call i read-only when bit 2 + i is
//            set; tab size TabTable[b >> 6]. A call that ends with CmdFind
//            or CmdFindNext is followed by a search (MemoFind), one with
//            CmdGoToLine by a move to a line (MemoGoTo), one with
//            CmdCheckLines by the Auto File's check and a move to its fault.
//   bytes 6-7  text length n, little endian
//   n bytes  the text, cut to the bytes present and to BufSize - 3, then 26
//   1 byte   script length m
//   m bytes  the command script; a 0 is appended (after a 1 when the script
//            ends in literal mode), as callers guarantee
//   the rest keys, one byte each: 0xE0 s is the extended key with scan code
//            s, any other byte b the key with character b (0 is Ctrl-Break);
//            0xE0 0xEC n0 n1 is a paste of the next n bytes (n little endian),
//            which the programs' bindings (flag 32) make a command; at most
//            MaxKeys keys and pastes are queued, and when they run out the
//            keyboard gives Esc
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t MaxKeys = 4096;

// What the runs have done so far, summed over all inputs.
struct DriveCounts {
  uint64_t Inputs;         // inputs run
  uint64_t Calls;          // MemoEdit calls
  uint64_t Commands;       // commands carried out (the loop's passes)
  uint64_t Errors[5];      // errors reported, by number 1..4 (0: others)
  uint64_t FullBuffer;     // commands after which the text filled the buffer
  uint64_t AtLineLimit;    // commands after which LineCount >= MaxLines
  uint64_t ContentChecks;  // commands whose text was compared with the one before
  uint64_t BadTexts;       // inputs whose text held 0, 26, a lone CR or LF,
                           // bytes above 127 or lines over 127 characters
  uint64_t LongLines;      // inputs with a line over 255 characters
  uint64_t HelpCalls;      // calls of the help hook
  uint64_t Finds;          // searches between calls that found their text
  uint64_t Replaced;       // matches replaced between calls
  uint64_t Pastes;         // paste commands carried out
  uint64_t BlockEdits;     // block copies, moves and deletions that changed the text
  uint64_t GoTos;          // moves to a line between calls
  uint64_t LineChecks;     // checks of the Auto File's lines between calls
  uint64_t Faults;         // of those, the ones that went to a line at fault
};
extern DriveCounts Counts;

// Runs one input as laid out above; returns normally only when every check
// held.
void RunInput(const uint8_t* data, size_t size);
