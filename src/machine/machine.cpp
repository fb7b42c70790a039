// Placeholder until this file is written; the owner replaces it.
#include "machine/machine.h"
#include "machine/scheduler.h"
#include "machine/reset.h"

// Static storage zeroes it: rom is null and ram_top 0 until assigned.
Machine machine;
Z80Cpu cpu;
RunState run_state;
uint8_t mem_read(uint16_t) { return 0; }
void mem_write(uint16_t, uint8_t) {}
uint8_t port_in(uint16_t) { return 0; }
void port_out(uint16_t, uint8_t) {}
void rom_trap(Z80Cpu&) {}
void machine_select_ram() {}
int32_t run_cycles(int32_t) { return 0; }
// The comparison stores strictly 0 or 1: passing 2 or -1 gives 0.
void set_pause(int32_t on) { run_state.paused = on == 1; }
void program_reset() {}
void hard_reset() {}
void rom_patch() {}
