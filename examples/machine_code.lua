-- Puts a machine-code program into RAM, calls it from BASIC and runs the machine until the
-- program writes its result, then reads it back with the registers. Needs no file.
--   tarvik-cli --script examples/machine_code.lua
local start, result = 0x7000, 0x7100

vg.wait_text("Ok")
-- Adds 1 + 2 + ... + 10 into A, stores it at `result`, and returns to BASIC.
vg.poke(start,
    0xAF,             -- XOR A
    0x06, 10,         -- LD B,10
    0x80,             -- loop: ADD A,B
    0x10, 0xFD,       -- DJNZ loop
    0x32, 0x00, 0x71, -- LD (0x7100),A
    0xC9)             -- RET
vg.poke(result, 0)

local stores = start + 6 -- the LD (0x7100),A
local seen
vg.breakpoint(stores, function(pc)
    seen = vg.reg("A")   -- A before the store
end)
vg.type("CALL &\"7000\"\r")
local value, frames = vg.wait_change(result, 100)
vg.breakpoint(stores)    -- removed

print(("0x%04X holds %d after %d frames; A was %d at the store"):format(result, value, frames, seen))
expect(value == 55, "1 + 2 + ... + 10 is 55")
expect(seen == 55, "the breakpoint saw A before the store")
expect(vg.peek(result) == 55, "the byte stays")
vg.wait_text("Ok", 50)
