// The processor's code, for the one file of a system that compiles it for its record type:
// every page (unprefixed, CB, ED, DD/FD), the execution loop and interrupt entry, as templates
// over the record type C (see z80/z80.h for what C provides).
//
// Functions: none of its own; it makes z80_execute<C>, z80_step<C> and z80_interrupt<C>
// instantiable.
//
//   #include "z80/processor.h"
//   template int32_t z80_execute(MyCpu&, int32_t);   // compiled here for MyCpu
//   template int32_t z80_interrupt(MyCpu&, uint16_t);
#pragma once

#include "z80/cb.h"
#include "z80/ed.h"
#include "z80/execute.h"
#include "z80/index.h"
#include "z80/interrupt.h"
