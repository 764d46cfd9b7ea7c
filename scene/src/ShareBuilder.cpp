// Sharing: the share panel that stands in for the device's share sheet, the
// share-for-coins offer, and the share buttons of the menu, the board and the
// result screen.
#include <nlohmann/json.hpp>

#include "PopupsCard.h"
#include "ScreenBuilders.h"
#include "screens/GameOver.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "rewards/NativeSharePanel.h"
#include "rewards/NativeShareWrapper.h"
#include "rewards/ShareAndGetCoinsPopup.h"
#include "scene/UiFactory.h"
#include "shell/PopupEscape.h"

namespace {

const qe::Color kFrame = qe::Color::Hex(0xE9E5FF);

// Anchors a node to its parent's top (true) or bottom edge, keeping its offset.
void Pin(qe::Node* n, bool top, float offset) {
  // Both anchors meet in one point, so the node keeps its own size and its x offset. Offsets are
  // measured from the chosen edge with y pointing up: negative values go down from the top,
  // positive ones up from the bottom. A node pinned this way stays the same distance from its edge
  // when the parent's height changes.
  n->rect.anchorMin = n->rect.anchorMax = {0.5f, top ? 1.0f : 0.0f};
  n->rect.anchoredPosition.y = offset;
}

// Takes the node AddButton makes as child 0 to be the label and adds the icon after it, so the
// label keeps that index. BuildShareButtons and ReportSharePopups both reach the label through
// child(0).
qe::Button* IconButton(qe::Node* card, const std::string& name, qe::Vec2 pos, const std::string& sprite,
                       const std::string& icon, const std::string& label) {
  qe::Button* b = ui::AddButton(card, name, pos, {270, 100}, sprite, label, 36);
  qe::Node* text = b->node()->child(0);
  text->rect.sizeDelta = {180, 80};
  // The label moves right to clear the icon. Measured from the button's centre, the icon covers
  // -121 to -67 and the label -62 to 118, inside a face that runs from -135 to 135.
  text->rect.anchoredPosition = {28, 4};
  qe::Node* pic = ui::Box(b->node(), "icon", {-94, 6}, {54, 54});
  ui::AddImage(pic, "EmojisNew/" + icon)->raycastTarget = false;
  return b;
}

// Builds the screenshot frame and hands its image, caption and frame node to the panel. The frame
// is a unit of its own, separate from the text and buttons under `content`; the driver's report
// leaves out the caption while the frame is off.
void BuildPicture(NativeSharePanel* p, qe::Node* card) {
  qe::Node* frame = ui::Box(card, "pictureFrame", {0, 0}, {330, 470});
  Pin(frame, true, -390);
  auto* bg = ui::AddImage(frame, "Art/UI/panel", kFrame);
  bg->type = qe::Image::Type::Sliced;
  bg->border = 64;
  bg->raycastTarget = false;
  // The screenshot keeps the screen's portrait shape; the camera shows through
  // only while no picture has loaded.
  qe::Node* shot = ui::Box(frame, "shareImage", {0, 20}, {208, 370});
  ui::AddImage(ui::Box(shot, "placeholder", {0, 0}, {150, 150}), "EmojisNew/camera_with_flash")->preserveAspect = true;
  p->shareImage = shot->AddComponent<qe::RawImage>();
  p->shareImage->raycastTarget = false;
  // The caption fits under the picture: the shot reaches down to -165 from the frame's centre, the
  // caption covers -180 to -220, and the frame ends at -235.
  p->pictureText = popups::AddText(frame, "pictureText", {0, -200}, {290, 40}, 24);
  p->pictureFrame = frame;
}

// Lays out two rows from the bottom edge. Copy and e-mail, 270 wide at -145 and 145, span -280 to
// 280 with a gap of 20. Save sits below them at 85, which leaves 15 between the two rows of
// 100-high buttons.
void BuildShareButtons(NativeSharePanel* p, qe::Node* card) {
  qe::Button* copy = IconButton(card, "copyButton", {-145, 0}, "Art/UI/button_green", "clipboard", "Copy text");
  Pin(copy->node(), false, 200);
  copy->AddListener([p] { p->OnCopy(); });
  qe::Button* mail = IconButton(card, "emailButton", {145, 0}, "Art/UI/button_blue", "envelope", "E-mail");
  Pin(mail->node(), false, 200);
  mail->AddListener([p] { p->OnEmail(); });
  qe::Button* save = IconButton(card, "saveButton", {0, 0}, "Art/UI/button_purple", "floppy_disk", "Save picture");
  // The save button is stretched to 560, the width of the pair above it, so its label and icon
  // need new places too. The icon is found by the name that IconButton gives it.
  save->node()->rect.sizeDelta.x = 560;
  save->node()->child(0)->rect.sizeDelta.x = 320;
  save->node()->child(0)->rect.anchoredPosition.x = 30;
  save->node()->FindDeep("icon")->rect.anchoredPosition.x = -150;
  Pin(save->node(), false, 85);
  save->AddListener([p] { p->OnSave(); });
  p->saveButton = save->node();
}

// The desktop share sheet. Its card grows to hold the screenshot.
NativeSharePanel* BuildShareSheet(qe::Node* canvas) {
  // The component goes on the card's owner node, while `popup` is the part whose active state
  // tells whether the sheet is showing.
  popups::Card c = popups::BuildCard(canvas, "NativeSharePanel", {640, 1060});
  auto* p = c.owner->AddComponent<NativeSharePanel>();
  p->popup = c.popup;
  p->popupTitleText = c.title;
  Pin(c.title->node(), true, -80);
  c.title->node()->rect.sizeDelta.x = 470;
  Pin(c.close->node(), true, -46);
  c.close->AddListener([p] { p->Close(); });
  // Escape runs the same Close as the close button, so both ways out leave the panel in the same
  // state.
  c.popup->AddComponent<PopupEscape>()->myAction = [p] { p->Close(); };
  BuildPicture(p, c.card);
  // A little below the centre: the coin header stays above the close button.
  c.card->rect.anchoredPosition.y = -40;
  p->card = c.card;
  p->content = ui::Panel(c.card, "content");
  // Readable at any length: the link breaks across lines rather than shrinking the text.
  p->shareText = popups::AddText(p->content, "shareText", {0, 0}, {560, 150}, 30);
  p->shareText->minSize = 24;
  p->shareText->breakLongWords = true;
  // The text is 150 high and centred 340 above the bottom, so it covers 265 to 415 and ends 15
  // above the upper button row, whose top is at 250.
  Pin(p->shareText->node(), false, 340);
  BuildShareButtons(p, p->content);
  return p;
}

// Builds the offer with fixed texts. The amount appears in the sentence and on the badge, both
// taken from kShareReward, so a change to that constant reaches both.
void BuildCoinsOffer(qe::Node* canvas) {
  popups::Card c = popups::BuildCard(canvas, "ShareAndGetCoinsPopup", {640, 820});
  auto* offer = c.owner->AddComponent<ShareAndGetCoinsPopup>();
  offer->popupObject = c.popup;
  c.title->text = "Share & Earn";
  c.close->AddListener([offer] { offer->Close(); });
  c.popup->AddComponent<PopupEscape>();
  qe::Node* pic = ui::Box(c.card, "icon", {0, 160}, {230, 230});
  ui::AddImage(pic, "EmojisNew/megaphone")->preserveAspect = true;
  qe::Node* bag = ui::Box(pic, "reward", {95, -70}, {110, 110});
  ui::AddImage(bag, "EmojisNew/money_bag")->preserveAspect = true;
  qe::Text* text = popups::AddText(c.card, "popupText", {0, -55}, {570, 140}, 38);
  // Broken by hand into lines of even length: no word is left alone on a line.
  text->text = "Enjoying Quibbly?\nTell your friends and get\n" +
               std::to_string(ShareAndGetCoinsPopup::kShareReward) + " free coins!";
  qe::Node* badge = ui::Box(c.card, "coinBadge", {0, -175}, {220, 76});
  ui::AddImage(ui::Box(badge, "coin", {-60, 0}, {64, 64}), "Art/UI/coin")->preserveAspect = true;
  ui::AddLabel(ui::Box(badge, "coinText", {30, 0}, {120, 70}),
               "+" + std::to_string(ShareAndGetCoinsPopup::kShareReward), 52, qe::Color::Hex(0xA0650A));
  offer->shareButton = popups::AddCardButton(c.card, "shareButton", {140, -310}, "Art/UI/button_green", "Share");
  offer->shareButton->AddListener([offer] { offer->OnShareForCoins(); });
  qe::Button* later = popups::AddCardButton(c.card, "laterButton", {-140, -310}, "Art/UI/button_red", "Later");
  later->AddListener([offer] { offer->Close(); });
}

// The share actions take over the buttons that carry them.
void WireButtons(qe::Node* canvas, NativeShareWrapper* share) {
  // SetListeners replaces whatever the button did before; adding a listener would run the old
  // action as well. A button that is not found is skipped silently, so the screens that carry
  // these buttons have to be built first. The offer's card also has a node named shareButton, so
  // the lookup depends on the menu's being the one returned.
  if (qe::Node* menuShare = canvas->FindDeep("shareButton"))
    if (auto* b = menuShare->GetComponent<qe::Button>()) b->SetListeners({[share] { share->ShareLink(); }});
  if (qe::Node* ask = canvas->FindDeep("askButton"))
    if (auto* b = ask->GetComponent<qe::Button>()) b->SetListeners({[share] { share->ShareScreenshotwithText(); }});
  if (qe::Node* resultShare = canvas->FindDeep("nativeShareButton"))
    if (auto* b = resultShare->GetComponent<qe::Button>()) b->SetListeners({[share] { share->ShareLink(); }});
  // Every result screen counts toward the share-for-coins offer.
  GameOver::shareTimerUpdate = [] {
    // The offer is looked up on each call instead of being captured, so the hook does nothing
    // while no offer exists.
    if (ShareAndGetCoinsPopup::instance) ShareAndGetCoinsPopup::instance->TimerUpdate();
  };
}

}  // namespace

// The order matters: the wrapper must exist before WireButtons captures it in the button actions.
// The static shareSheet hook holds a plain pointer to this sheet, so it has to be set again
// whenever the sheet is rebuilt.
qe::Node* BuildSharePanel(qe::Scene& scene, qe::Node* canvas, const qe::Resources& resources) {
  NativeSharePanel* sheet = BuildShareSheet(canvas);
  auto* share = sheet->node()->AddComponent<NativeShareWrapper>();
  NativeShareWrapper::shareSheet = [sheet](const NativeShareWrapper::Request& r) { sheet->Show(r); };
  BuildCoinsOffer(canvas);
  WireButtons(canvas, share);
  return sheet->node();
}

// The driver's report of the share panel and the share-for-coins offer.
void ReportSharePopups(nlohmann::json& popups) {
  auto text = [](const qe::Text* t) { return t ? t->text : std::string(); };
  // Lists the buttons found under a popup. Each one needs a child 0, as that is where the label is
  // read; a child without a Text gives an empty label.
  auto buttons = [text](const qe::Node* popup) {
    std::vector<qe::Button*> found;
    popup->GetComponentsInChildren(found, false);
    nlohmann::json out = nlohmann::json::array();
    for (qe::Button* b : found)
      out.push_back({{"name", b->node()->name()},
                     {"label", text(b->node()->child(0)->GetComponent<qe::Text>())},
                     {"interactable", b->IsInteractable()}});
    return out;
  };
  if (NativeSharePanel* p = NativeSharePanel::instance; p && p->popup && p->popup->activeInHierarchy()) {
    nlohmann::json texts = {text(p->shareText)};
    // The caption counts as shown only while its frame is on, so `texts` holds one entry without a
    // picture and two with one.
    if (p->pictureFrame && p->pictureFrame->activeSelf()) texts.push_back(text(p->pictureText));
    popups.push_back({{"class", "NativeSharePanel"}, {"title", text(p->popupTitleText)}, {"texts", texts},
                      {"buttons", buttons(p->popup)}});
  }
  ShareAndGetCoinsPopup* o = ShareAndGetCoinsPopup::instance;
  if (o && o->popupObject && o->popupObject->activeInHierarchy()) {
    // The offer's texts are looked up by node name without a null check, so "card",
    // "popupTitleText" and "popupText" must stay as the builders name them.
    const qe::Node* card = o->popupObject->Find("card");
    popups.push_back({{"class", "ShareAndGetCoinsPopup"},
                      {"title", text(card->Find("popupTitleText")->GetComponent<qe::Text>())},
                      {"texts", {text(card->Find("popupText")->GetComponent<qe::Text>())}},
                      {"buttons", buttons(o->popupObject)}});
  }
}
