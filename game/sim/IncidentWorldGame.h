// Joins an incident world to the game object: messages go out through the game, sounds through its player, and
// the facilities set up go into the players' log.
#pragma once

#include <string>

class CGame;
class CIncidentWorld;

// The world posts its messages with the game's PostGameMessage and plays sounds on the game's sound manager; a
// facility set up on any machine's map is told in that machine's log.
void ConnectIncidentWorld(CGame& game, CIncidentWorld& world);

// "Command Post set up 60 meters West of the incident site (West of the yard)." for a facility kind (191 to 196)
// whose cells centre on (x, y): where it lies from the incident site, and the scenario's zone there.
std::string FacilitySetUpText(const CGame& game, const CIncidentWorld& world, int kind, int x, int y);
