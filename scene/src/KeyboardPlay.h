#pragma once
// The game's keys on top of the keyboard focus: H the hint, S the solve, P the
// back key on the board, Backspace sends the row's last tile back, 1-9 pick a
// pool tile; popups and screens put their yes, OK or next button under Enter.
namespace qe {
class KeyboardFocus;
}

void InstallKeyboardPlay(qe::KeyboardFocus* focus);
