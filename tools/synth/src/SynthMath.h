/*
 * Holds the radians in one full cycle, for phase arithmetic.
 */
#pragma once

inline constexpr double kTwoPi = 6.283185307179586;
