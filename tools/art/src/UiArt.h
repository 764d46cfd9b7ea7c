#pragma once
#include "Color.h"
#include "Image.h"

// Interface pictures. Buttons, panels, slots and rows are drawn for 9-slice scaling:
// their corners fit inside the insets listed in resources/Art.md and their middles are
// plain enough to stretch.
class UiArt {
 public:
  enum class Tint { Normal, Fail, Success };

  struct ButtonColors {
    Color top, bottom;
  };
  static ButtonColors Green() { return {Color::Hex(0x6FE06A), Color::Hex(0x2FA84F)}; }
  static ButtonColors Blue() { return {Color::Hex(0x63C0FF), Color::Hex(0x2F7CE8)}; }
  static ButtonColors Orange() { return {Color::Hex(0xFFC94B), Color::Hex(0xFF8A1F)}; }
  static ButtonColors Red() { return {Color::Hex(0xFF7A7A), Color::Hex(0xE03A4A)}; }
  static ButtonColors Purple() { return {Color::Hex(0xBE98FF), Color::Hex(0x7B4BE0)}; }
  static ButtonColors Grey() { return {Color::Hex(0xD5DAE1), Color::Hex(0x8E96A3)}; }

  static Image Button(ButtonColors colors);
  static Image Panel();
  static Image AnswerSlot(Tint tint);
  static Image AnswerRow(Tint tint);
  static Image Star(bool filled);
  static Image Coin(int size = 128);
  static Image CoinBox();
  static Image Arrow();
  static Image Lock();
  static Image Pause();

 private:
  static Color TintColor(Tint tint);
};
