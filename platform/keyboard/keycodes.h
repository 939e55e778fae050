// PC key codes as the BIOS reports them (low byte the character or 0, high
// byte the scan code), and the names of the keys the system uses.
#pragma once

#include <cstdint>

using KeyCode = uint16_t;

constexpr KeyCode KeyOf(uint8_t scan, uint8_t ch) {
  return static_cast<KeyCode>(scan << 8 | ch);
}
constexpr uint8_t KeyChar(KeyCode k) {
  return static_cast<uint8_t>(k & 0xFF);
}
constexpr uint8_t KeyScan(KeyCode k) {
  return static_cast<uint8_t>(k >> 8);
}

// Scan codes of the US keyboard for the characters 0x20..0x7E, as the BIOS
// reports them with the character.
inline constexpr uint8_t AsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// The codes of keys without a character, and of the few with one that the
// terminal sends as a control byte, alone and with Shift, Ctrl and Alt.
// clang-format off
constexpr KeyCode
    KeyEsc = 0x011B, KeyBackspace = 0x0E08, KeyCtrlBackspace = 0x0E7F, KeyShiftTab = 0x0F00,

    KeyF1  = 0x3B00, KeyShiftF1  = 0x5400, KeyCtrlF1  = 0x5E00, KeyAltF1  = 0x6800,
    KeyF2  = 0x3C00, KeyShiftF2  = 0x5500, KeyCtrlF2  = 0x5F00, KeyAltF2  = 0x6900,
    KeyF3  = 0x3D00, KeyShiftF3  = 0x5600, KeyCtrlF3  = 0x6000, KeyAltF3  = 0x6A00,
    KeyF4  = 0x3E00, KeyShiftF4  = 0x5700, KeyCtrlF4  = 0x6100, KeyAltF4  = 0x6B00,
    KeyF5  = 0x3F00, KeyShiftF5  = 0x5800, KeyCtrlF5  = 0x6200, KeyAltF5  = 0x6C00,
    KeyF6  = 0x4000, KeyShiftF6  = 0x5900, KeyCtrlF6  = 0x6300, KeyAltF6  = 0x6D00,
    KeyF7  = 0x4100, KeyShiftF7  = 0x5A00, KeyCtrlF7  = 0x6400, KeyAltF7  = 0x6E00,
    KeyF8  = 0x4200, KeyShiftF8  = 0x5B00, KeyCtrlF8  = 0x6500, KeyAltF8  = 0x6F00,
    KeyF9  = 0x4300, KeyShiftF9  = 0x5C00, KeyCtrlF9  = 0x6600, KeyAltF9  = 0x7000,
    KeyF10 = 0x4400, KeyShiftF10 = 0x5D00, KeyCtrlF10 = 0x6700, KeyAltF10 = 0x7100,
    KeyF11 = 0x8500, KeyShiftF11 = 0x8700, KeyCtrlF11 = 0x8900, KeyAltF11 = 0x8B00,
    KeyF12 = 0x8600, KeyShiftF12 = 0x8800, KeyCtrlF12 = 0x8A00, KeyAltF12 = 0x8C00,

    KeyUp    = 0x4800, KeyCtrlUp    = 0x8D00, KeyAltUp    = 0x9800,
    KeyDown  = 0x5000, KeyCtrlDown  = 0x9100, KeyAltDown  = 0xA000,
    KeyRight = 0x4D00, KeyCtrlRight = 0x7400, KeyAltRight = 0x9D00,
    KeyLeft  = 0x4B00, KeyCtrlLeft  = 0x7300, KeyAltLeft  = 0x9B00,
    KeyHome  = 0x4700, KeyCtrlHome  = 0x7700, KeyAltHome  = 0x9700,
    KeyEnd   = 0x4F00, KeyCtrlEnd   = 0x7500, KeyAltEnd   = 0x9F00,
    KeyIns   = 0x5200, KeyCtrlIns   = 0x9200, KeyAltIns   = 0xA200,
    KeyDel   = 0x5300, KeyCtrlDel   = 0x9300, KeyAltDel   = 0xA300,
    KeyPgUp  = 0x4900, KeyCtrlPgUp  = 0x8400, KeyAltPgUp  = 0x9900,
    KeyPgDn  = 0x5100, KeyCtrlPgDn  = 0x7600, KeyAltPgDn  = 0xA100;
// clang-format on

// A pseudo key that no keyboard produces, beside the mouse's 0xED to 0xEF:
// a whole paste has come, and its text is read with ReadPaste (keyboard.h).
constexpr KeyCode KeyPaste = 0xEC00;

// Scan codes alone, for codes made with KeyOf.
namespace Scan {
constexpr uint8_t AltR = 0x13, Alt1 = 0x78, Alt0 = 0x81;  // Alt-1 to Alt-9 follow Alt1
constexpr uint8_t F1 = KeyScan(KeyF1), F2 = KeyScan(KeyF2), F3 = KeyScan(KeyF3),
                  F4 = KeyScan(KeyF4), F5 = KeyScan(KeyF5), F6 = KeyScan(KeyF6),
                  F7 = KeyScan(KeyF7), F8 = KeyScan(KeyF8), F9 = KeyScan(KeyF9),
                  F10 = KeyScan(KeyF10), F11 = KeyScan(KeyF11), F12 = KeyScan(KeyF12),
                  CtrlF2 = KeyScan(KeyCtrlF2), AltF2 = KeyScan(KeyAltF2);
constexpr uint8_t Home = KeyScan(KeyHome), Up = KeyScan(KeyUp), PgUp = KeyScan(KeyPgUp),
                  Left = KeyScan(KeyLeft), Right = KeyScan(KeyRight), End = KeyScan(KeyEnd),
                  Down = KeyScan(KeyDown), PgDn = KeyScan(KeyPgDn), Ins = KeyScan(KeyIns),
                  Del = KeyScan(KeyDel), CtrlLeft = KeyScan(KeyCtrlLeft),
                  CtrlRight = KeyScan(KeyCtrlRight), CtrlEnd = KeyScan(KeyCtrlEnd),
                  CtrlPgDn = KeyScan(KeyCtrlPgDn), CtrlHome = KeyScan(KeyCtrlHome),
                  CtrlPgUp = KeyScan(KeyCtrlPgUp);
}  // namespace Scan
