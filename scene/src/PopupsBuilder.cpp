/*
 * Builds four of the text and button popups and assembles the whole popup layer. Each builder
 * takes a common card, puts a controller on its always active owner node and hands that controller
 * the widgets it drives, so the controller is alive while its popup is still hidden. BuildPopups
 * runs the builders in scene order, then connects the big-image popup to the game's pause and
 * resume and returns the coin header.
 */
#include "PopupsCard.h"
#include "PopupsParts.h"
#include "ScreenBuilders.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "puzzle/GameMnager.h"
#include "scene/UiFactory.h"
#include "shell/ClosePopup.h"
#include "shell/GenaricPopup.h"
#include "shell/PopupBigImage.h"
#include "shell/PopupEscape.h"
#include "shell/PopupHooks.h"
#include "shell/PopupPanel.h"
#include "shell/PopupWithImage.h"
#include "shell/PopupYesNo.h"

namespace popups {

// The yes, no and close buttons get no listeners here; they are only handed to the controller.
void BuildYesNo(qe::Node* canvas) {
  Card c = BuildCard(canvas, "PopupYesNo", {640, 560});
  auto* p = c.owner->AddComponent<PopupYesNo>();
  // The first two sprites match the colours yes and no are built with, the last two are the same
  // pair swapped. The order matters to whoever indexes the list.
  p->buttonsprites = {"Art/UI/button_green", "Art/UI/button_red", "Art/UI/button_red", "Art/UI/button_green"};
  p->popup = c.popup;
  p->baseCanvas = c.card;
  p->popupTitleText = c.title;
  p->popupText = AddText(c.card, "popupText", {0, 30}, {595, 200}, 38);
  p->yesButton = AddCardButton(c.card, "yesButton", {140, -175}, "Art/UI/button_green", "Yes");
  p->noButton = AddCardButton(c.card, "noButton", {-140, -175}, "Art/UI/button_red", "No");
  p->yesText = LabelOf(p->yesButton);
  p->closeButton = c.close;
}

void BuildWithImage(qe::Node* canvas) {
  Card c = BuildCard(canvas, "PopupWithImage", {640, 860});
  c.popup->AddComponent<PopupEscape>();
  auto* p = c.owner->AddComponent<PopupWithImage>();
  p->popup = c.popup;
  // The background handed over is the card's own image, not the dimming panel behind it.
  p->popupBgImage = c.card->GetComponent<qe::Image>();
  p->popupTitleText = c.title;
  p->popupText = AddText(c.card, "popupText", {0, 245}, {595, 80}, 44);
  qe::Node* icon = ui::Box(c.card, "icon", {0, 60}, {280, 280});
  p->icon = ui::AddImage(icon, "");
  p->icon->preserveAspect = true;
  p->icon->raycastTarget = false;
  p->iconText = AddText(c.card, "iconText", {0, -120}, {560, 70}, 48);
  p->bottomText = AddText(c.card, "bottomText", {0, -195}, {560, 60}, 40);
  p->yesButton = AddCardButton(c.card, "yesButton", {0, -320}, "Art/UI/button_green", "OK");
  p->noButton = AddCardButton(c.card, "noButton", {-140, -320}, "Art/UI/button_red", "No");
  p->yesText = LabelOf(p->yesButton);
  p->closeButton = c.close;
}

// The cross and the OK button share one ClosePopup on the popup node, so both ways out run the
// same code.
void BuildGeneric(qe::Node* canvas) {
  Card c = BuildCard(canvas, "GenaricPopup", {640, 520});
  c.popup->AddComponent<PopupEscape>();
  auto* closer = c.popup->AddComponent<ClosePopup>();
  auto* p = c.owner->AddComponent<GenaricPopup>();
  p->popup = c.popup;
  p->popupTitleText = c.title;
  p->popupText = AddText(c.card, "popupText", {0, 10}, {560, 220}, 36);
  c.close->AddListener([closer] { closer->OnClose(); });
  AddCardButton(c.card, "okButton", {0, -170}, "Art/UI/button_blue", "OK")->AddListener([closer] {
    closer->OnClose();
  });
}

// Works like the generic popup, but the controller gets no title field, so the heading is fixed to
// "Notice" below.
void BuildMessagePanel(qe::Node* canvas) {
  Card c = BuildCard(canvas, "PopupPanel", {600, 420});
  c.popup->AddComponent<PopupEscape>();
  auto* closer = c.popup->AddComponent<ClosePopup>();
  auto* p = c.owner->AddComponent<PopupPanel>();
  p->popupObject = c.popup;
  p->popupText = AddText(c.card, "popupText", {0, 30}, {520, 220}, 38);
  c.title->text = "Notice";
  c.close->AddListener([closer] { closer->OnClose(); });
  AddCardButton(c.card, "okButton", {0, -130}, "Art/UI/button_blue", "OK")->AddListener([closer] {
    closer->OnClose();
  });
}

}  // namespace popups

// The scene and the resources are not used. The order of the calls is the order of the nodes under
// the canvas, so moving a line changes what covers what.
qe::Node* BuildPopups(qe::Scene&, qe::Node* canvas, const qe::Resources&) {
  popups::BuildBigImage(canvas);
  popups::BuildCoins(canvas);
  popups::BuildWithImage(canvas);
  popups::BuildGeneric(canvas);
  popups::BuildMessagePanel(canvas);
  qe::Node* header = popups::BuildHeader(canvas);
  popups::BuildYesNo(canvas);  // the exit question stands over everything else
  popups::BuildToasts(canvas);
  popups::BuildLoadingOverlay(canvas);
  // Both callbacks look the game up when they run, so none has to exist yet. Pausing also requires
  // the game's node to be visible.
  PopupBigImage::pauseGame = [] {
    if (GameMnager::instance && GameMnager::instance->node()->activeInHierarchy()) GameMnager::instance->PauseGame();
  };
  // No visibility test here: a game that was paused and then hidden while the popup was up is
  // still resumed.
  PopupBigImage::resumeGame = [] {
    if (GameMnager::instance) GameMnager::instance->ResumeGame();
  };
  PopupHooks::Install();
  return header;
}
