-- Boots the machine, types a BASIC listing, runs it, checks what it printed and takes a
-- picture of the screen. Needs no file: an argument is ignored.
--   tarvik-cli --script examples/basic.lua
vg.wait_text("Ok")   -- BASIC's prompt after the boot

vg.type([[
10 FOR I=1 TO 5
20 PRINT "LINE";I;"SQUARE";I*I
30 NEXT I
40 PRINT "DONE"
RUN
]])
local row = vg.wait_text("^ ?DONE")
-- The five lines above DONE, as the screen shows them.
for i = 1, 5 do
    local text = vg.row(row - 6 + i)
    expect(text:match("LINE " .. i .. "SQUARE " .. i * i), "line " .. i .. ": " .. text)
end
print(("DONE on row %d after %d frames"):format(row, vg.frame()))
vg.picture("basic-squares.png")
