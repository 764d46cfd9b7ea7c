/*
 * Gives the drawing code pi in single precision.
 */
#pragma once

inline constexpr float kPi = 3.14159265f;
