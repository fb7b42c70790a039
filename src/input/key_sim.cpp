// Placeholder until this file is written; the owner replaces it.
#include "input/key_sim.h"

KeySim key_sim;
void key_sim_from_text(const uint8_t*, int32_t) {}
void key_sim_from_file() {}
void key_sim_step() {}
void key_sim_stop() {}
