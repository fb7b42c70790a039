// tarvik-cli's BASIC listings: --load-bas enters a listing through the ROM's own line editor
// once BASIC is at its prompt (then RUN, unless --no-run), --save-bas writes the program in
// memory as LIST shows it, --bas-to-k7 records a listing with the ROM's CSAVE, --k7-to-bas
// writes each BASIC recording of a K7 or a sound tape as a listing (numbered when several).
//
// Functions: load_listing, save_listing, convert_bas_to_k7, convert_k7_to_bas.
//
//   hard_reset();
//   if (o.load_bas != nullptr) load_listing(o);      // a refusal ends the program (status 1)
//   if (o.save_bas != nullptr) status |= save_listing(o);
#pragma once

#include "cli_arguments.h"
#include "system/vg5000.h"

// --load-bas: the listing in memory, started unless --no-run; a refusal ends the program.
void load_listing(Vg5000& m, const Options& o);
// --save-bas: writes the program in memory; 0, or 1 having said why.
int save_listing(Vg5000& m, const Options& o);
// --bas-to-k7: writes o.bas_to_k7[1]; returns 0 (a failure ends the program with status 1).
int convert_bas_to_k7(Vg5000& m, const Options& o);
// --k7-to-bas: writes the listings; 0, or 1 when one could not be written.
int convert_k7_to_bas(Vg5000& m, const Options& o);
