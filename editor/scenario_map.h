// The provinces and their links as a Graphviz graph.
#pragma once

#include <string>

#include "data/scenario_image.h"

// The DOT text of the scenario in image: one node per province (its number,
// its name, its daimyo's name, in UTF-8), one line without arrow heads for
// two provinces that list each other, and a red, bold arrow for a link that
// is not returned. Letters that name no province draw nothing.
std::string scenario_map_dot(const scenario_image& image);
