#pragma once
// The stage list panel with its 14 tiles, and the seasonal offer popup over it.
namespace qe {
class Node;
}

qe::Node* BuildStageList(qe::Node* canvas);
void BuildFestivePopup(qe::Node* canvas);
