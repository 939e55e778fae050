// Terminal input to PC key codes: the byte sequences terminals send for each
// key, kept as data, and a decoder that is a pure function of the bytes read
// so far and of whether more may still come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keyboard/keycodes.h"

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key (and how long a started sequence may take to complete).
constexpr unsigned EscDelayMs = 40;

// The longest key sequence the decoder stores.
constexpr size_t KeySeqMax = 12;

// What the front of the input stands for.
struct KeyDecoded {
  uint8_t Used;  // bytes consumed; 0: they may still grow into a sequence, read more
  bool HasKey;   // false: the consumed bytes give no key (an unknown sequence,
                 // a character outside code page 437)
  KeyCode Key;   // valid when HasKey
};

// Forgets terminal-specific sequences and sets how typed characters arrive:
// utf8 true for UTF-8, false for the locale's single-byte character set.
// backspaceByte is what the terminal's Backspace key sends (0x7F or 0x08):
// that byte becomes Backspace (0x0E08), the other one Ctrl-Backspace (0x0E7F).
void KeyDecodeReset(bool utf8, uint8_t backspaceByte);

// Adds a sequence that a terminal description gives for a key; these are
// tried before the built-in forms. False when the sequence is empty, does not
// begin with Esc, is longer than KeySeqMax or the table is full.
bool KeyDecodeAdd(std::string_view seq, KeyCode key);

// A terminal description's string capability by its terminfo name (kf1,
// kbs); nullptr where it has none.
using KeyCapability = const char* (*)(const char* name);

// Resets the decoder for a terminal description whose strings capability
// gives: its Backspace byte (kbs), the sequences it lists for the keys the
// system uses, and those that open and close a paste (PS, PE). The
// sequences are copied.
void KeyDecodeLoad(bool utf8, KeyCapability capability);

// Decodes the front of bytes[0, count). final: no more bytes are coming at
// once (the escape delay has passed), so a lone Esc or an unfinished
// sequence is decided now. With count > 0 and final, Used is never 0. The
// sequence that opens a paste (ESC [200~, or the description's own) gives
// KeyPaste; what follows it is for PasteDecode.
KeyDecoded KeyDecode(const uint8_t* bytes, size_t count, bool final);

// What the front of a paste's text stands for.
struct PasteDecoded {
  uint8_t Used;  // bytes consumed; 0: they may still grow into the end mark or a character
  bool End;      // they are the mark that closes the paste (ESC [201~, or the description's)
  int Ch;        // the code page 437 byte they give, or -1 for none
};

// Decodes the front of bytes[0, count) inside a paste: characters as
// KeyDecode reads typed ones, Tab, CR and LF as themselves, and nothing for
// any other control byte (a lone Esc included), for a glyph of a control
// code or for a character outside code page 437. final as for KeyDecode.
PasteDecoded PasteDecode(const uint8_t* bytes, size_t count, bool final);
