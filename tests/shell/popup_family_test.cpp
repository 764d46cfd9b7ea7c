// The question, picture and toast popups on the real game scene: their looks,
// the buttons they rewire and the way each one closes.
#include <string>

#include "PopupScene.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/PopupText.h"
#include "shell/PopupWithImage.h"
#include "shell/PopupYesNo.h"

namespace {

std::string SpriteOf(qe::Button* b) { return b->node()->GetComponent<qe::Image>()->sprite; }
std::string NoLabel(PopupYesNo* p) { return p->noButton->node()->child(0)->GetComponent<qe::Text>()->text; }

using PopupFamily = PopupScene;

TEST_F(PopupFamily, ExitQuestionHasTheQuitLookAndNope) {
  struct Case {
    bool isquit;
    int yesSprite, noSprite;
    const char* noLabel;
  };
  PopupYesNo* p = PopupYesNo::instance;
  ASSERT_NE(p, nullptr);
  // The quit look first, so the ordinary question must put the usual look back.
  for (Case c : {Case{true, 2, 3, "Nope"}, Case{false, 0, 1, "No"}}) {
    SCOPED_TRACE(c.noLabel);
    p->setPopUp("Oh Boy!", "Do you intend to exit from the game?", nullptr, nullptr, 200, "Yes", false, c.isquit);
    EXPECT_TRUE(p->popup->activeSelf());
    EXPECT_EQ(SpriteOf(p->yesButton), p->buttonsprites[c.yesSprite]);
    EXPECT_EQ(SpriteOf(p->noButton), p->buttonsprites[c.noSprite]);
    EXPECT_EQ(NoLabel(p), c.noLabel);
    EXPECT_TRUE(p->noButton->node()->activeSelf());
    EXPECT_FALSE(p->closeButton->node()->activeSelf());
    Shot(c.isquit ? "yesno_quit" : "yesno_question");
  }
}

TEST_F(PopupFamily, NoticeHidesTheNoButtonOfTheQuestionBefore) {
  PopupYesNo* p = PopupYesNo::instance;
  int no = 0, yes = 0;
  p->setPopUp("Question", "Sure?", nullptr, [&] { ++no; }, 150, "Yes", false, false);
  p->setPopUpOk("Notice", "Done.", [&] { ++yes; }, 150, "OK", true);
  EXPECT_FALSE(p->noButton->node()->activeSelf());
  EXPECT_TRUE(p->closeButton->node()->activeSelf());
  EXPECT_EQ(p->yesText->text, "OK");
  Frame();
  Shot("yesno_notice");
  // The yes button runs the caller's action once and closes; the old no action is gone.
  p->yesButton->Click();
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  EXPECT_FALSE(p->popup->activeSelf());
}

TEST_F(PopupFamily, ANoticesLoneButtonIsCentredAndAQuestionsSitsBesideNo) {
  PopupYesNo* p = PopupYesNo::instance;
  auto centreX = [](qe::Button* b) { return b->node()->CanvasRect().Center().x; };
  const float cardX = p->popupTitleText->node()->parent()->CanvasRect().Center().x;
  // Notice first, question, then a notice again: each showing puts the button back.
  p->setPopUpOk("Rate us", "Please rate.", nullptr, 240, "Rate", true);
  EXPECT_NEAR(centreX(p->yesButton), cardX, 0.5f);
  p->setPopUp("Question", "Sure?", nullptr, nullptr, 150, "Yes", false, false);
  qe::Rect yes = p->yesButton->node()->CanvasRect(), no = p->noButton->node()->CanvasRect();
  EXPECT_TRUE(yes.x >= no.x + no.w || no.x >= yes.x + yes.w) << "yes and no side by side, apart";
  p->setPopUpOk("Notice", "Done.", nullptr, 150, "OK", true);
  EXPECT_NEAR(centreX(p->yesButton), cardX, 0.5f);
}

TEST_F(PopupFamily, PictureTextsAreWhiteOnColourAndBlackOnWhite) {
  struct Case {
    qe::Color bg;
    qe::Color text;
    const char* shot;
  };
  PopupWithImage* p = PopupWithImage::instance;
  ASSERT_NE(p, nullptr);
  for (Case c : {Case{qe::Color::Hex(0x6A3FB0), qe::Color::White(), "withimage_coloured"},
                 Case{qe::Color::White(), qe::Color::Black(), "withimage_white"}}) {
    SCOPED_TRACE(c.shot);
    p->setPopUpOk(c.bg, "Yay!!!", " Stage 2", "Art/Stages/stage1", "ANIMALS", "  is unlocked!", nullptr, 80, "Cool",
                  false);
    for (qe::Text* t : {p->popupText, p->iconText, p->bottomText}) EXPECT_EQ(t->color, c.text);
    EXPECT_EQ(p->popupBgImage->color, c.bg);
    EXPECT_FALSE(p->noButton->node()->activeSelf());
    Frame();
    Shot(c.shot);
  }
}

TEST_F(PopupFamily, ToastClosesAfterItsTime) {
  PopupText* t = PopupText::instance;
  ASSERT_NE(t, nullptr);
  t->SetPopup("x", 2);
  Wait(1.5);
  Shot("toast");
  EXPECT_TRUE(t->popup->activeSelf());
  Wait(1.0);
  EXPECT_FALSE(t->popup->activeSelf());
}

TEST_F(PopupFamily, ToastClosesAtTheFirstTapReleaseAfterItShowed) {
  PopupText* t = PopupText::instance;
  // A release in the frame the toast shows in belongs to the tap that opened it.
  qe::Input& in = qe::Input::Get();
  in.pointerUp = true;
  t->SetPopup("x", 2);
  Frame();
  EXPECT_TRUE(t->popup->activeSelf());
  Frame();
  EXPECT_TRUE(t->popup->activeSelf());
  TapRelease();
  EXPECT_FALSE(t->popup->activeSelf());
}

}  // namespace
