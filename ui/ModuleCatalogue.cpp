#include "ModuleCatalogue.h"

#include "../processor/ParamTable.h"

namespace veltra
{
const ParamSpec* findParamSpec (const juce::String& id)
{
    for (const auto& spec : getParamSpecs())
        if (id == spec.id)
            return &spec;

    return nullptr;
}

namespace ui
{
// Data, not code: one record per module in module order, however long the list of its texts runs.
const std::vector<ModuleInfo>& getModuleCatalogue()
{
    static const std::vector<ModuleInfo> catalogue {
        { "sat", "Saturate", "Calor y armónicos",
          "Calor y armónicos analógicos",
          0xffe8a65e,
          { "sat_drive", "sat_mix", "sat_tone", "sat_bias", "sat_out", "sat_type" },
          "Tipo", 0,
          {
              { "Carácter", "Cuánto calienta", "sat_drive", "sat_bias" },
              { "Tono", "Color del sonido", "sat_tone", "sat_out" },
              { "Filtros", "Antes y después", "sat_low", "sat_high" },
              { "Mezcla", "Con el original", "sat_mix", nullptr }
          },
          {
              { OptionKind::Selector, "sat_type", "Tipo", nullptr },
              { OptionKind::Toggle, "sat_hq", "Alta calidad", "Agudos más limpios al saturar" },
              { OptionKind::Toggle, "sat_auto", "Ganancia automática", "Mantiene el volumen parejo" }
          } },
        { "orb", "Orbit", "Chorus giratorio",
          "Chorus que gira alrededor de tu voz",
          0xffe8908a,
          { "orb_depth", "orb_mix", "orb_rate", "orb_width", "orb_fb", "orb_voices" },
          "Voces", 1,
          {
              { "Movimiento", "Velocidad del giro", "orb_rate", "orb_depth" },
              { "Voces", "Retardo y realimentación", "orb_delay", "orb_fb" },
              { "Estéreo", "Abre el sonido", "orb_width", "orb_tone" },
              { "Mezcla", "Con el original", "orb_mix", nullptr }
          },
          {
              { OptionKind::Selector, "orb_voices", "Voces", nullptr },
              { OptionKind::Toggle, "orb_vint", "Modo vintage", "Suena como un chorus analógico" }
          } },
        { "wrp", "Warp", "Phaser y flanger",
          "Phaser y flanger con movimiento",
          0xffde92b8,
          { "wrp_depth", "wrp_mix", "wrp_rate", "wrp_fb", "wrp_center", "wrp_mode" },
          "Modo", 2,
          {
              { "Movimiento", "Velocidad del barrido", "wrp_rate", "wrp_depth" },
              { "Resonancia", "Intensidad de los picos", "wrp_fb", "wrp_center" },
              { "Estéreo", "Desfase entre lados", "wrp_width", nullptr },
              { "Mezcla", "Con el original", "wrp_mix", nullptr }
          },
          {
              { OptionKind::Selector, "wrp_mode", "Modo", nullptr },
              { OptionKind::Selector, "wrp_stages", "Etapas del phaser", nullptr },
              { OptionKind::Toggle, "wrp_inv", "Invertir fase", "Cambia el carácter de los picos" }
          } },
        { "dly", "Delay", "Eco sincronizado",
          "Eco sincronizado al tempo",
          0xff8ea6e8,
          { "dly_fb", "dly_mix", "dly_tone", "dly_width", "dly_pan", nullptr },
          "Tiempo", 3,
          {
              { "Tiempo", "Izquierda y derecha", "dly_ms", "dly_ratio" },
              { "Feedback", "Cuánto se repite", "dly_fb", "dly_color" },
              { "Filtro", "Del eco", "dly_hp", "dly_tone" },
              { "Modulación", "Movimiento de cinta", "dly_mrate", "dly_mdepth" }
          },
          {
              { OptionKind::NoteGrid, "dly_note", "Valor de nota", nullptr },
              { OptionKind::Selector, "dly_mode", "Modo", nullptr },
              { OptionKind::Toggle, "dly_sat", "Saturar repeticiones", "Cada eco se calienta un poco más" },
              { OptionKind::Toggle, "dly_duck", "Ducking", "El eco baja mientras cantas" },
              { OptionKind::Toggle, "dly_freeze", "Congelar", "Mantiene el eco sonando sin fin" },
              { OptionKind::Toggle, "dly_rev", "Repetir en reversa", "Los ecos suenan al revés" }
          } },
        { "rev", "Reverb", "Espacio y cola",
          "Espacio y cola",
          0xff78bfe6,
          { "rev_size", "rev_mix", "rev_decay", "rev_pre", "rev_damp", "rev_type" },
          "Espacio", 4,
          {
              { "Espacio", "Tamaño de la sala", "rev_size", "rev_decay" },
              { "Tiempo", "Antes de la cola", "rev_pre", "rev_diff" },
              { "Tono", "Color de la cola", "rev_low", "rev_damp" },
              { "Salida", "Ancho y mezcla", "rev_width", "rev_mix" }
          },
          {
              { OptionKind::Selector, "rev_type", "Espacio", nullptr },
              { OptionKind::Selector, "rev_mod", "Modulación", nullptr },
              { OptionKind::Toggle, "rev_freeze", "Congelar", "La cola suena sin fin" },
              { OptionKind::Toggle, "rev_duck", "Ducking", "La reverb baja mientras cantas" }
          } },
        { "nov", "Nova", "Brillo granular",
          "Brillo granular que sube de tono",
          0xff6ccfc2,
          { "nov_mix", "nov_fb", "nov_grain", "nov_rand", "nov_tone", "nov_int" },
          "Intervalo", 5,
          {
              { "Granos", "Tamaño y azar", "nov_grain", "nov_rand" },
              { "Cola", "Cuánto dura el brillo", "nov_fb", "nov_diff" },
              { "Tono", "Color del brillo", "nov_low", "nov_tone" },
              { "Salida", "Ancho y mezcla", "nov_width", "nov_mix" }
          },
          {
              { OptionKind::Selector, "nov_int", "Intervalo", nullptr },
              { OptionKind::Toggle, "nov_tail", "Solo en la cola", "La voz seca no se transpone" },
              { OptionKind::Toggle, "nov_freeze", "Congelar", "El brillo queda suspendido" }
          } },
        { "flt", "Filter", "Filtro con movimiento",
          "Filtro con movimiento",
          0xff9fd18b,
          { "flt_cut", "flt_res", "flt_drive", "flt_depth", "flt_env", "flt_type" },
          "Tipo", 6,
          {
              { "Filtro", "Corte y resonancia", "flt_cut", "flt_res" },
              { "Movimiento", "LFO del corte", "flt_rate", "flt_depth" },
              { "Envolvente", "Sigue tu voz", "flt_env", "flt_envspd" },
              { "Salida", "Drive y mezcla", "flt_drive", "flt_mix" }
          },
          {
              { OptionKind::Selector, "flt_type", "Tipo", nullptr },
              { OptionKind::Selector, "flt_slope", "Pendiente", nullptr },
              { OptionKind::Selector, "flt_shape", "Forma del LFO", nullptr },
              { OptionKind::Toggle, "flt_sync", "Sincronizar al tempo", "La velocidad sigue tu BPM" }
          } },
        { "mot", "Motion", "Ritmo y volumen",
          "Ritmo, volumen y paneo",
          0xffd3d77c,
          { "mot_depth", "mot_rate", "mot_smooth", "mot_width", "mot_swing", "mot_shape" },
          "Forma", 7,
          {
              { "Ritmo", "Velocidad y swing", "mot_rate", "mot_swing" },
              { "Forma", "Cuánto corta", "mot_depth", "mot_smooth" },
              { "Estéreo", "Desfase entre lados", "mot_width", nullptr },
              { "Mezcla", "Con el original", "mot_mix", nullptr }
          },
          {
              { OptionKind::Selector, "mot_mode", "Modo", nullptr },
              { OptionKind::Selector, "mot_shape", "Forma", nullptr },
              { OptionKind::Toggle, "mot_sync", "Sincronizar al tempo", "El ritmo sigue tu BPM" }
          } },
        { "foc", "Focus", "Realce de transientes",
          "Realce de transientes",
          0xffe2c48f,
          { "foc_att", "foc_sus", "foc_speed", "foc_out", "foc_mix", "foc_band" },
          "Detectar en", 8,
          {
              { "Golpe", "El inicio de cada sonido", "foc_att", "foc_speed" },
              { "Cuerpo", "Lo que queda sonando", "foc_sus", nullptr },
              { "Salida", "Volumen y mezcla", "foc_out", "foc_mix" }
          },
          {
              { OptionKind::Selector, "foc_band", "Detectar en", nullptr },
              { OptionKind::Toggle, "foc_clip", "Clip suave", "Evita picos al subir el ataque" },
              { OptionKind::Toggle, "foc_delta", "Escuchar solo el cambio", "Oyes lo que Focus agrega o quita" }
          } },
        { "noi", "Noise", "Textura y vinilo",
          "Textura, vinilo y cinta",
          0xffcbbfae,
          { "noi_vinyl", "noi_wow", "noi_hiss", "noi_bits", "noi_tone", "noi_type" },
          "Tipo", 9,
          {
              { "Ruido", "Vinilo y hiss", "noi_vinyl", "noi_hiss" },
              { "Cinta", "Wow y flutter", "noi_wow", "noi_flutter" },
              { "Lo-fi", "Bits y muestreo", "noi_bits", "noi_rate" },
              { "Salida", "Tono y mezcla", "noi_tone", "noi_mix" }
          },
          {
              { OptionKind::Selector, "noi_type", "Tipo", nullptr },
              { OptionKind::Toggle, "noi_follow", "Seguir la voz", "El ruido solo suena cuando cantas" },
              { OptionKind::Toggle, "noi_stereo", "Ruido en estéreo", "Más ancho y natural" }
          } }
    };

    return catalogue;
}

juce::Colour moduleColour (int moduleIndex)
{
    const auto& catalogue = getModuleCatalogue();
    return juce::Colour (catalogue[(size_t) juce::jlimit (0, (int) catalogue.size() - 1, moduleIndex)].colour);
}

} // namespace ui
} // namespace veltra
