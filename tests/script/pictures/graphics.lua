-- A short BASIC listing drawing the mosaic characters in the seven inks on a black band, under
-- a title, on a cyan screen in a blue border; stops once the prompt is back.
vg.wait_text("Ok")
vg.type([[
10 INIT 6,4
20 TX 4,0:CURSORX 2:CURSORY 2:PRINT "GRAPHICS"
30 FOR I=1 TO 7
40 GR I,0
50 FOR J=0 TO 15:CURSORX 4+J:CURSORY 3+I:PRINT CHR$(64+J*4+I MOD 4);:NEXT J
60 NEXT I
RUN
]])
-- The prompt under the band: the program has ended.
vg.wait(function() return vg.row(11):match("Ok") end, 500, "the prompt after the program")
vg.frames(10)
