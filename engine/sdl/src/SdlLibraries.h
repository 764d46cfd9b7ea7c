#pragma once
// Process-wide start of SDL's image and font libraries, once.
namespace qe {
bool EnsureSdlLibraries(bool withVideo);
}
