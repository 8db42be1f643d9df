#include "VeltraProcessor.h"

using namespace veltra;

// Placeholder list; the full values arrive with the preset work.
std::vector<FactoryPreset> VeltraProcessor::createFactoryPresets()
{
    std::vector<FactoryPreset> list;
    for (const char* name : { "Default", "Deep Space Vocal", "Ping-Pong Trap", "Lo-Fi Nocturno", "Shimmer Celestial",
                              "Radio Vieja", "Gate Trance", "Chorus Ancho", "Filtro en Movimiento", "Golpe Seco" })
        list.push_back ({ name, {} });
    return list;
}
