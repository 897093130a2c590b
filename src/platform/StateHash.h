// A fingerprint of where everything in a world stands: every object's name,
// active flag and world pose, in object order. Two runs that end alike have
// the same hash; one step of difference anywhere changes it.
#pragma once

#include <cstdint>
#include <string>

class World;

std::uint64_t HashWorldState(const World& world);
std::string StateHashText(std::uint64_t hash);
