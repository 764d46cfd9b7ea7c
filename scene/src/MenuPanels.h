#pragma once
// The panels the main menu opens: the credits page and the all-stages-completed panel.
namespace qe {
class Node;
}
class MainMenu;

qe::Node* BuildCreditPanel(qe::Node* canvas);
void BuildAllLevelsPanel(MainMenu* menu, qe::Node* canvas);
