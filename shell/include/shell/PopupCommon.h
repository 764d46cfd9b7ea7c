#pragma once
// What every popup of the family does alike: fill a text, size the message
// box, replace a button's callbacks, show or hide the close button, and the
// popup and button sounds.
#include <functional>
#include <string>
#include <vector>

namespace qe {
class Button;
class Node;
class Text;
}  // namespace qe

namespace popup {

void SetText(qe::Text* t, const std::string& s);
// Gives the message box its width and height (canvas units).
void SizeText(qe::Text* t, float width, int height);
// Removes every callback of the button and adds these in order (empty ones skipped).
void Rewire(qe::Button* b, std::vector<std::function<void()>> actions);
// Shows the close button wired to `close`, or hides it.
void SetClose(qe::Button* b, bool enable, std::function<void()> close);
void PlayPopupSound();
void PlayButtonSound();
// The coin increment rule: coins per flying coin for `coinNum` pictures.
int CoinIncrement(int coins, int coinNum);
// The header's node (the state controller's header), null when there is none.
qe::Node* HeaderNode();

}  // namespace popup
