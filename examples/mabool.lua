-- Loads MABOOL from its tape (the script's first argument), presses fire on the title,
-- reaches the first stage and moves the player with the joystick.
--   tarvik-cli --script examples/mabool.lua /path/to/mabool.k7
local tape = arg[1]
expect(tape ~= nil, "the tape's path as the first argument")

-- Waits until the picture has not changed for `quiet` frames; returns its digest.
local function settled(quiet)
    local last, same = vg.digest(), 0
    vg.wait(function()
        local now = vg.digest()
        same = now == last and same + 1 or 0
        last = now
        return same >= quiet
    end, 3000, "a still picture")
    return last
end

vg.tape(tape)
vg.wait_text("Ok")
vg.type("CLOAD\r")            -- the program starts itself once loaded
-- The title's last line, the author's, drawn in the game's own characters (shown as dots).
vg.wait_text("^        " .. ("%."):rep(25) .. "       $", 3000)
local title = settled(20)     -- the title waits for fire
print("title", title)

vg.joystick(1, "fire", 5)
-- The status line of a stage: SCORE, STAGE and LIVES in the game's own characters.
local status = "^     " .. ("%."):rep(31) .. "    $"
vg.wait_text(status, 5000)
local stage = settled(20)
print("stage 1", stage)
expect(stage ~= title, "the first stage is on the screen")
expect(vg.row(0):match("^%s*$"), "the stage leaves the top row blank")

vg.joystick(1, "left", 25)
local moved = settled(20)
print("moved", moved)
expect(moved ~= stage, "the player moved left")
vg.picture("mabool-stage1.png")
