#pragma once

#include <ostream>

namespace render
{

// The whole program: parse, check everything, render, write, summarise. Returns the exit status:
// 0 done, 2 bad input (nothing written), 1 a write that failed midway (nothing written either).
// With showProgress a bar is drawn on err once the render takes longer than a moment.
int runRenderTool (int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool showProgress);

} // namespace render
