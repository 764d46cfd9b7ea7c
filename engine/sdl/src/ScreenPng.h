#pragma once
// Writes a captured screen as an 8-bit RGB PNG: a screen has no transparency,
// so the picture carries no alpha channel.
#include <filesystem>
#include <string>

struct SDL_Surface;

namespace qe {
bool SaveScreenPng(SDL_Surface* screen, const std::filesystem::path& file, std::string& error);
}
