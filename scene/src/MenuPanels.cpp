/*
 * Builds two panels node by node and hands their widgets to the objects that run them. The credits
 * page nests a scroll view, its content and a text label, then measures a sample of the text and
 * gives the scrolled nodes that height. The completion panel stores its widgets straight into the
 * MainMenu it is given, which also answers its button. Both panels are switched off as soon as
 * they are created, so they stay hidden until other code turns them on.
 */
#include "MenuPanels.h"

#include <cstdlib>

#include "MenuWidgets.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "scene/UiFactory.h"
#include "screens/CreditPanel.h"
#include "screens/MainMenu.h"
#include "services/GameConfig.h"

namespace {

const qe::Color kInk = qe::Color::Hex(0x4B3F9E);
// A starting height: BuildCreditPanel replaces it with the measured one on both nodes that use it.
constexpr float kCreditsHeight = 1534;  // the text's content; its top shows first

// How tall the credits text stands: its lines at their sizes (a line that opens
// a size run takes that size), the way the label lays them out, plus its margin.
float CreditsHeight(const std::string& text, int baseSize, float lineSpacing) {
  // The 20 goes with the -20 in creditText's sizeDelta. At base size 26 and spacing 1, a line
  // tagged size 40 followed by a plain line gives 20 + 40 + 26 = 86.
  float h = 20;
  size_t start = 0;
  // The test is <= so that an empty text, or the empty line after a final newline, still counts as
  // a line; start then passes the size and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    int size = baseSize;
    if (line.rfind("<size=", 0) == 0) size = std::atoi(line.c_str() + 6);
    h += float(size) * lineSpacing;
    start = end + 1;
  }
  return h;
}

qe::Node* CreditScroll(qe::Node* card) {
  qe::Node* view = ui::Box(card, "creditScroll", {0, -50}, {600, 900});
  ui::AddImage(view, "", {1, 1, 1, 0.01f})->hitTestOnly = true;  // catches drags between the rows
  auto* scroll = view->AddComponent<qe::ScrollRect>();
  qe::Node* content = view->AddChild("content");
  // Anchored and pivoted at the top edge, the content keeps its top in place when its height
  // changes later.
  content->rect.anchorMin = content->rect.anchorMax = {0.5f, 1};
  content->rect.pivot = {0.5f, 1};
  content->rect.sizeDelta = {600, kCreditsHeight};
  scroll->content = content;
  qe::Node* trans = content->AddChild("contentTrans");
  trans->rect.anchorMin = trans->rect.anchorMax = {0.5f, 1};
  trans->rect.sizeDelta = {600, kCreditsHeight};
  return trans;
}

}  // namespace

qe::Node* BuildCreditPanel(qe::Node* canvas) {
  qe::Node* panel = ui::Panel(canvas, "CreditPanel");
  panel->SetActive(false);
  menu::Dim(panel, 0.7f);
  auto* credits = panel->AddComponent<CreditPanel>();
  qe::Node* card = ui::Box(panel, "card", {0, 0}, {660, 1120});
  menu::Card(card);
  ui::AddLabel(ui::Box(card, "title", {0, 480}, {480, 90}), "Credits", 60, kInk);
  credits->contentTrans = CreditScroll(card);
  qe::Node* text = ui::Panel(credits->contentTrans, "creditText");
  text->rect.sizeDelta = {-20, -20};
  credits->creditText = ui::AddLabel(text, "", 26, kInk, "Fonts/Lato-Bold");
  credits->creditText->alignment = qe::Text::Align::UpperCenter;
  // The list scrolls as far as the text goes, and no further.
  const std::string sample = CreditPanel::CreditsText("0.0.0", GameConfig::Get().supportEmail());
  // Size and spacing are read back from the label, so the measure follows any change made to it
  // above.
  const float height = CreditsHeight(sample, credits->creditText->fontSize, credits->creditText->lineSpacing);
  credits->contentTrans->rect.sizeDelta.y = height;
  // Both nodes need the same height: the text sits in contentTrans, while the ScrollRect scrolls
  // its parent.
  if (qe::Node* content = credits->contentTrans->parent()) content->rect.sizeDelta.y = height;
  menu::CloseButton(card, "closeButton", {290, 520})->AddListener([credits] { credits->OnClose(); });
  return panel;
}

// The panel is handed over through the menu's fields, not returned. The button keeps the raw menu
// pointer, so the menu must outlive it.
void BuildAllLevelsPanel(MainMenu* menu, qe::Node* canvas) {
  qe::Node* panel = ui::Panel(canvas, "allLevelCompletedPanel");
  panel->SetActive(false);
  menu::Dim(panel);
  qe::Node* card = ui::Box(panel, "card", {0, 0}, {640, 980});
  menu::Card(card);
  ui::AddLabel(ui::Box(card, "title", {0, 400}, {520, 90}), "Congratulations!", 58, kInk);
  menu->allLevelImage = ui::AddImage(ui::Box(card, "allLevelImage", {0, 240}, {200, 200}), "Art/Stages/stage13");
  menu->allLevelImage->preserveAspect = true;
  menu->allLevelText1 = ui::AddLabel(ui::Box(card, "allLevelText1", {0, 80}, {560, 100}), "", 38, kInk);
  menu->allLevelText2 = ui::AddLabel(ui::Box(card, "allLevelText2", {0, -170}, {560, 380}), "", 28,
                                     qe::Color::Hex(0x3A3550), "Fonts/Lato-Bold");
  menu->allLevelText2->bestFit = true;
  qe::Button* ok = ui::AddButton(card, "closeButton", {0, -410}, {300, 110}, "Art/UI/button_green", "OK", 48);
  ok->AddListener([menu] { menu->OnAllLevelClose(); });
  menu->allLevelCompletedPanel = panel;
}
