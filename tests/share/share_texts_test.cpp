// The share texts and the e-mail link of the desktop share panel.
#include <gtest/gtest.h>

#include "rewards/NativeSharePanel.h"
#include "rewards/NativeShareWrapper.h"

namespace {

const std::string kLink = "https://store.example/app?id=com.quibbly.game";

TEST(ShareTexts, AskForHelpNamesLevelStageAndLink) {
  EXPECT_EQ(NativeShareWrapper::AskForHelpText(37, "SPORTS", kLink),
            "Help me solve Level 37 in Stage SPORTS, " + kLink);
  EXPECT_STREQ(NativeShareWrapper::kAskSubject, "Can you help in Quibbly");
}

TEST(ShareTexts, RecommendAndInvite) {
  EXPECT_EQ(NativeShareWrapper::RecommendText(kLink), "This game is absolutely addictive, join me " + kLink);
  // No space between "fun!" and the link.
  EXPECT_EQ(NativeShareWrapper::MultiplayerText(kLink),
            "Let's play Quibbly, Trivia challenge mode. It is real fun!" + kLink);
}

TEST(ShareTexts, MailtoEncodesSubjectAndBody) {
  EXPECT_EQ(NativeSharePanel::MailtoLink("Can you help", "Level 3, a&b=c?\n"),
            "mailto:?subject=Can%20you%20help&body=Level%203%2C%20a%26b%3Dc%3F%0A");
  // Bytes of a multi-byte character are encoded one by one.
  EXPECT_EQ(NativeSharePanel::MailtoLink("", "\xC3\xA9"), "mailto:?subject=&body=%C3%A9");
}

}  // namespace
