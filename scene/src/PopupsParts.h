#pragma once
// The pieces BuildPopups puts together, each in scene order.
namespace qe {
class Node;
}

namespace popups {

void BuildYesNo(qe::Node* canvas);
void BuildWithImage(qe::Node* canvas);
void BuildGeneric(qe::Node* canvas);
void BuildMessagePanel(qe::Node* canvas);
void BuildBigImage(qe::Node* canvas);
void BuildCoins(qe::Node* canvas);
// The coin header, woken (it hides itself) and returned.
qe::Node* BuildHeader(qe::Node* canvas);
// The timed toast, the toast container and the "Prefabs/GUIpopup" template.
void BuildToasts(qe::Node* canvas);
void BuildLoadingOverlay(qe::Node* canvas);

}  // namespace popups
