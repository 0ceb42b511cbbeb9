#pragma once
// How many characters the editor control has measured: the control measures the widths of a
// line's pieces through Qt's text layout, and the lengths of the texts it lays out are counted
// here. Work counted, not time: the same on any machine and under any load.
#include <cstdint>

namespace TextMeasures {

// Characters of every text laid out since the program started.
std::int64_t Characters();

} // namespace TextMeasures
