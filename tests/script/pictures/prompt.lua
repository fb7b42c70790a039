-- BASIC's prompt just after the boot, a still moment of the cursor's blink.
vg.wait_text("Ok")
vg.frames(10)
