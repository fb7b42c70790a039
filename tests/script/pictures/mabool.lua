-- MABOOL loaded from its tape (arg[1]); stops at its title (arg[2] == "title") or at its first
-- stage once the picture has stood still.
local tape, stop = arg[1], arg[2]

-- Waits until the picture has not changed for 20 frames.
local function settled()
    local last, same = vg.digest(), 0
    vg.wait(function()
        local now = vg.digest()
        same = now == last and same + 1 or 0
        last = now
        return same >= 20
    end, 3000, "a still picture")
end

vg.tape(tape)
vg.wait_text("Ok")
vg.type("CLOAD\r")
vg.wait_text("^        " .. ("%."):rep(25) .. "       $", 3000)
settled()
if stop == "title" then
    return
end
vg.joystick(1, "fire", 5)
vg.wait_text("^     " .. ("%."):rep(31) .. "    $", 5000)
settled()
