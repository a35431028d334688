#pragma once

#include <string>
#include <vector>

// velmap run and velmap export: scripts over a map without a window.
int RunScript(const std::vector<std::string>& args);
int ExportMap(const std::vector<std::string>& args);
