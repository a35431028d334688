#pragma once

#include <map>
#include <string>

// Prints the goals' ratios from the measured figures, keyed by benchmark
// name ("BM_Load/100000") or by name and counter ("BM_Pick/1000000:median_us").
void PrintRatios(const std::map<std::string, double>& figures);
// The same for groups and linked copies (GroupBench.cpp).
void PrintGroupRatios(const std::map<std::string, double>& figures);
