#pragma once
// printf-style formatting of one integer into a name ("BestScore_Point_%d",
// "gacha_body_%d.png"), without handing a run-time format to printf: a format holding any
// other conversion (%s would read the integer as a pointer) cannot crash the game.

#include <string>

/// `format` with each %d or %i (optional flags "-0+ " and a width) replaced by `n`, and %%
/// by %. Any other conversion is kept as written and logged once per call.
std::string formatWithInt(const std::string& format, int n);
