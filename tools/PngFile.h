#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes RGBA rows, top row first, as a PNG file. Throws zep::Error naming
// the file when it cannot be written.
void WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
