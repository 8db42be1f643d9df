#include "VeltraProcessor.h"

using namespace veltra;

// Program order; each list holds the values that differ from (or restate) the defaults, applied in order.
std::vector<FactoryPreset> VeltraProcessor::createFactoryPresets()
{
    return {
        { "Default", {} },
        { "Deep Space Vocal",
          { { "sat_drive", 0.18f }, { "orb_on", 1.0f }, { "orb_mix", 0.35f }, { "dly_note", 7.0f },
            { "dly_fb", 0.42f }, { "dly_mix", 0.28f }, { "rev_type", 3.0f }, { "rev_size", 0.7f },
            { "rev_decay", 6.0f }, { "rev_mix", 0.3f }, { "nov_on", 1.0f }, { "nov_mix", 0.18f },
            { "m_width", 1.24f }, { "m_color", 0.2f } } },
        { "Ping-Pong Trap",
          { { "sat_drive", 0.1f }, { "dly_note", 2.0f }, { "dly_mode", 2.0f }, { "dly_fb", 0.35f },
            { "dly_mix", 0.3f }, { "dly_duck", 1.0f }, { "rev_type", 1.0f }, { "rev_mix", 0.16f },
            { "rev_decay", 1.8f } } },
        { "Lo-Fi Nocturno",
          { { "noi_on", 1.0f }, { "noi_vinyl", 0.45f }, { "noi_hiss", 0.25f }, { "noi_wow", 0.35f },
            { "noi_bits", 12.0f }, { "flt_on", 1.0f }, { "flt_cut", 4200.0f }, { "flt_res", 0.15f },
            { "flt_depth", 0.1f }, { "sat_type", 1.0f }, { "sat_drive", 0.35f }, { "dly_on", 0.0f },
            { "rev_type", 0.0f }, { "rev_mix", 0.18f } } },
        { "Shimmer Celestial",
          { { "nov_on", 1.0f }, { "nov_mix", 0.38f }, { "nov_fb", 0.7f }, { "rev_type", 3.0f },
            { "rev_decay", 9.0f }, { "rev_size", 0.9f }, { "rev_mix", 0.38f }, { "dly_mix", 0.18f },
            { "dly_note", 6.0f }, { "sat_on", 0.0f } } },
        { "Radio Vieja",
          { { "noi_on", 1.0f }, { "noi_type", 2.0f }, { "noi_hiss", 0.35f }, { "noi_vinyl", 0.1f },
            { "flt_on", 1.0f }, { "flt_type", 2.0f }, { "flt_cut", 1500.0f }, { "flt_res", 0.3f },
            { "flt_depth", 0.0f }, { "sat_type", 2.0f }, { "sat_drive", 0.45f }, { "dly_on", 0.0f },
            { "rev_type", 0.0f }, { "rev_mix", 0.12f } } },
        { "Gate Trance",
          { { "mot_on", 1.0f }, { "mot_shape", 4.0f }, { "mot_rate", 0.78f }, { "mot_depth", 0.9f },
            { "dly_note", 2.0f }, { "dly_mix", 0.25f }, { "rev_mix", 0.22f } } },
        { "Chorus Ancho",
          { { "orb_on", 1.0f }, { "orb_voices", 2.0f }, { "orb_depth", 0.55f }, { "orb_mix", 0.5f },
            { "orb_width", 1.0f }, { "dly_on", 0.0f }, { "rev_mix", 0.15f }, { "m_width", 1.4f } } },
        { "Filtro en Movimiento",
          { { "flt_on", 1.0f }, { "flt_slope", 1.0f }, { "flt_cut", 900.0f }, { "flt_res", 0.45f },
            { "flt_depth", 0.55f }, { "flt_rate", 0.333f }, { "dly_mix", 0.2f } } },
        { "Golpe Seco",
          { { "foc_on", 1.0f }, { "foc_att", 0.6f }, { "foc_sus", -0.3f }, { "sat_drive", 0.15f },
            { "dly_on", 0.0f }, { "rev_on", 0.0f } } },
    };
}
