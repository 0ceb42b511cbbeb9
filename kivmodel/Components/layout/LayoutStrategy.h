#pragma once
// The recipes that run the phases of the layered layout, in the literature's order: cycle
// removal, layering, crossing reduction, coordinate assignment, line routing.
#include "kivmodel/Components/layout/LayoutGraph.h"

namespace kiv {

// The phases alone: cycles broken by scored passes, longest-path layers, barycentre sweeps,
// rows placed by forces, the leftmost box at the margin.
void LayOutPlain(TLayoutGraph &g);

// The phases with the passes that make a class diagram easier to read: a second and third
// layering tried, the order refined, long edges held straight, boxes moved along their drawn
// lines and lines taken out of boxes. Chooses by the diagram's size how much of it runs.
void LayOutFull(TLayoutGraph &g);

} // namespace kiv
