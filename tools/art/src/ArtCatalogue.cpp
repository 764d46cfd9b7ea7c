/*
 * Builds the list that pairs each picture's path with a function that draws it. Nothing is painted
 * while the list is built: an item's function runs only when a caller invokes it with a glyph
 * source. Stage icons and backgrounds come first, then the interface pieces, most of which need no
 * glyphs and go through a small adapter.
 */
#include "ArtCatalogue.h"

#include "BackgroundArt.h"
#include "StageIconArt.h"
#include "StageTheme.h"
#include "UiArt.h"
#include "WheelArt.h"

// The list is built on the first call and kept for the rest of the run, so the reference stays
// valid. C++ makes this initialisation happen once even if several threads call together.
const std::vector<ArtCatalogue::Item>& ArtCatalogue::All() {
  static const std::vector<Item> items = Build();
  return items;
}

std::vector<ArtCatalogue::Item> ArtCatalogue::Build() {
  std::vector<Item> items;
  for (int i = 0; i < StageTheme::kStages; ++i) {
    // The index is captured by value because the function runs long after the loop has ended.
    items.push_back({"Stages/stage" + std::to_string(i) + ".png", [i](GlyphSource& g) {
                       return StageIconArt::Render(StageTheme::Stages()[i], g, kStageIconSize);
                     }});
    // Backgrounds are opaque: JPEG, a tenth of the decode time of a PNG.
    items.push_back({"Backgrounds/game" + std::to_string(i) + ".jpg", [i](GlyphSource& g) {
                       // Stage i takes seed 1000 + i, so stage 3 uses 1003 and no two stages share
                       // a scatter seed.
                       return BackgroundArt::Render(StageTheme::Stages()[i], g, 1000 + i);
                     }});
  }
  // The theme is passed as a function and called only at render time. The stored lambda copies
  // both arguments, since they are gone once this helper returns.
  auto background = [&](const char* name, StageTheme (*theme)(), std::uint64_t seed) {
    items.push_back({std::string("Backgrounds/") + name + ".jpg",
                     [theme, seed](GlyphSource& g) { return BackgroundArt::Render(theme(), g, seed); }});
  };
  background("menu", StageTheme::Menu, 2001);
  background("stagemenu", StageTheme::StageMenu, 2002);
  background("multiplayer", StageTheme::Multiplayer, 2003);
  background("multiplayergame", StageTheme::MultiplayerGame, 2004);

  // Adapts a maker without parameters to the item's signature by ignoring the glyph source.
  auto ui = [&](const std::string& name, std::function<Image()> make) {
    items.push_back({"UI/" + name + ".png", [make](GlyphSource&) { return make(); }});
  };
  ui("button_green", [] { return UiArt::Button(UiArt::Green()); });
  ui("button_blue", [] { return UiArt::Button(UiArt::Blue()); });
  ui("button_orange", [] { return UiArt::Button(UiArt::Orange()); });
  ui("button_red", [] { return UiArt::Button(UiArt::Red()); });
  ui("button_purple", [] { return UiArt::Button(UiArt::Purple()); });
  ui("button_grey", [] { return UiArt::Button(UiArt::Grey()); });
  ui("panel", UiArt::Panel);
  using T = UiArt::Tint;
  ui("answer_slot_normal", [] { return UiArt::AnswerSlot(T::Normal); });
  ui("answer_slot_fail", [] { return UiArt::AnswerSlot(T::Fail); });
  ui("answer_slot_success", [] { return UiArt::AnswerSlot(T::Success); });
  ui("answer_row_normal", [] { return UiArt::AnswerRow(T::Normal); });
  ui("answer_row_fail", [] { return UiArt::AnswerRow(T::Fail); });
  ui("answer_row_success", [] { return UiArt::AnswerRow(T::Success); });
  ui("star_full", [] { return UiArt::Star(true); });
  ui("star_empty", [] { return UiArt::Star(false); });
  ui("coin", [] { return UiArt::Coin(); });
  ui("coin_box", UiArt::CoinBox);
  ui("arrow", UiArt::Arrow);
  ui("lock", UiArt::Lock);
  ui("pause", UiArt::Pause);
  // The wheel draws with glyphs, so it bypasses the adapter, which would drop the source.
  items.push_back({"UI/wheel.png", [](GlyphSource& g) { return WheelArt::Wheel(g); }});
  ui("wheel_segment", WheelArt::SegmentHighlight);
  ui("wheel_pointer", WheelArt::Pointer);
  return items;
}
