// Scripts run in-process on BASIC 1.1: every kind of script error with its place, message and
// status, and the input, watches and breakpoints the scripts rely on. Each test has its own
// scratch folder, which is the current folder and the data folder while it runs.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "debugger/breakpoints.h"
#include "debugger/debugger.h"
#include "machine/machine.h"
#include "media/start_dir.h"
#include "script/script_run.h"
#include "support/basic_boot.h"
#include "support/scratch_dir.h"
#include "support/test_machine.h"
#include "system/vg5000.h"
#include "text/messages.h"

namespace {

struct ScriptCase {
    const char* name;
    const char* script;
    int status;
    const char* message; // the start of the message ("" for none)
};

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVIK_LOAD_BASIC_ROM();
        start_dir = dir_.path + "/";
        text_language = 1;
        config.rom_version = 1;
        config.ram_expansion = 0;
        config.cpu_khz = 4000;
        machine_select_ram(machine, cpu, config);
        scheduler_apply_frequency(machine, config);
        hard_reset(vg5000);
    }
    ScriptResult run(const std::string& text)
    {
        write_text("script.lua", text);
        return script_run(vg5000, "script.lua", {"first"});
    }
    void write_text(const std::string& name, const std::string& text)
    {
        write_file(dir_.path + "/" + name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The names in the scratch folder.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path))
            names.push_back(e.path().filename().string());
        return names;
    }
    ScratchDir dir_;
};

// Each script error is reported at the script's line, with what was expected, and changes no
// file; a failed expectation ends the run with status 1, vg.exit with its own status.
TEST_F(ScriptRun, ErrorsSayWhereAndWhatWasExpected)
{
    // clang-format off
    const ScriptCase cases[] = {
        {"syntax", "vg.frames(1\n", 2, "script.lua:2: ')' expected (to close '(' at line 1)"},
        {"wrong argument", "vg.frames('x')", 2,
         "script.lua:1: bad argument #1 to 'frames' (number expected, got string)"},
        {"unknown key", "vg.frames(1)\nvg.key('RETRUN')", 2,
         "script.lua:2: unknown key \"RETRUN\" (expected a VG5000 key"},
        {"negative frame count", "vg.frames(-1)", 2,
         "script.lua:1: vg.frames: -1 is not a whole number from 0 to 4320000"},
        {"negative hold", "vg.key('A', -5)", 2, "script.lua:1: vg.key: -5 is not a whole number"},
        {"time limit", "\n\nvg.wait_text('NEVER SHOWN', 10)", 2,
         "script.lua:3: time limit reached: 10 emulated frames without \"NEVER SHOWN\""},
        {"time limit of a condition", "vg.wait(function() return false end, 5)", 2,
         "script.lua:1: time limit reached: 5 emulated frames without vg.wait"},
        {"file that cannot be written", "vg.picture('missing/shot.png')", 2,
         "script.lua:1: missing/shot.png cannot be written"},
        {"snapshot that cannot be written", "vg.save_snapshot('missing/s.mrx')", 2,
         "script.lua:1: missing/s.mrx cannot be written"},
        {"runaway loop", "vg.instruction_limit(100000)\nlocal n = 0\nwhile true do n = n + 1 end",
         2, "script.lua:3: the script went past 100000 Lua instructions (an endless loop?)"},
        {"unknown register", "print(vg.reg('Q'))", 2, "script.lua:1: unknown register \"Q\""},
        {"unknown joystick input", "vg.joystick(1, 'jump')", 2,
         "script.lua:1: unknown joystick input \"jump\""},
        {"a condition that runs the machine", "vg.wait(function() vg.frames(1) end)", 2,
         "script.lua:1: a breakpoint or a condition cannot run the machine"},
        {"a tape that cannot be mounted", "vg.tape('missing.k7')", 2,
         "script.lua:1: the tape missing.k7 cannot be mounted"},
        {"a malformed pattern", "vg.wait_text('[', 3)", 2, "script.lua:1: malformed pattern"},
        {"Lua's own error", "local t = nil\nprint(t.x)", 2, "script.lua:2: attempt to index"},
        {"a BASIC that does not exist", "vg.reset{basic = '2.0'}", 2,
         "script.lua:1: basic: expected \"1.0\", \"1.1\""},
        {"a RAM size that does not exist", "vg.reset{ram = 24}", 2,
         "script.lua:1: ram: expected 16, 32, 48"},
        {"a refused listing", "vg.frames(100)\nvg.load_bas('10 PRINT\\nPRINT 2\\n')", 2,
         "script.lua:2: Line 2: the line has no number."},
        {"failed expectation", "vg.frames(2)\nexpect(1 == 2, 'one is two')", 1,
         "script.lua:2: expectation failed: one is two"},
        {"exit status", "vg.exit(3)\nexpect(false, 'not reached')", 3, ""},
        {"done", "expect(arg[1] == 'first' and ... == 'first', 'the arguments')", 0, ""},
    };
    // clang-format on
    for (const ScriptCase& c : cases) {
        hard_reset(vg5000);
        const ScriptResult r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.message;
        EXPECT_EQ(r.message.substr(0, std::strlen(c.message)), c.message) << c.name;
        if (*c.message == '\0') {
            EXPECT_EQ(r.message, "") << c.name;
        }
        EXPECT_EQ(files(), std::vector<std::string>{"script.lua"}) << c.name;
    }
    const ScriptResult missing = script_run(vg5000, "absent.lua", {});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.message, "absent.lua: the script cannot be read");
}

// A listing goes in through the line editor and starts; vg.listing gives it back as LIST does.
TEST_F(ScriptRun, ListingsGoInAndComeBack)
{
    const ScriptResult r = run(R"(
        vg.wait_text('Ok')
        vg.load_bas('20 PRINT "SUM";6*7\n10 REM\n')
        local row = vg.wait_text('SUM 42', 100)
        expect(vg.listing() == '10 REM\n20 PRINT "SUM";6*7\n', vg.listing())
        vg.load_bas('30 END\n', false)
        expect(vg.listing() == '30 END\n', 'replaced, not started')
    )");
    EXPECT_EQ(r.status, 0) << r.message;
}

// A script drives the machine it is given: its memory, its registers and its ports, while the
// process's machine stays as it was.
TEST_F(ScriptRun, AScriptDrivesTheMachineItIsGiven)
{
    const auto other = std::make_unique<Vg5000>();
    other->machine.ports[0x07] = 0xFE;
    write_text("other.lua", R"(
        vg.poke(0x5000, 66)
        vg.set_reg('HL', 0x1234)
        expect(vg.peek(0x5000) == 66 and vg.reg('HL') == 0x1234, 'written')
        expect(vg.port(0x07) == 0xFE, 'the port latch of the machine given')
    )");
    const ScriptResult r = script_run(*other, "other.lua", {});
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(other->machine.ram[0x5000 - kRamBase], 66);
    EXPECT_EQ(other->cpu.HL, 0x1234);
    EXPECT_EQ(machine.ram[0x5000 - kRamBase], 0);
    EXPECT_NE(cpu.HL, 0x1234);
}

// Keys by their names (either language) reach the matrix, joystick inputs their port byte;
// a held key is released after its frames.
TEST_F(ScriptRun, KeysAndJoysticksReachTheirPorts)
{
    const ScriptResult r = run(R"(
        vg.press('A')
        expect(vg.port(0x81) == 0x7F, 'A is row 1 bit 7')
        vg.release('a')
        expect(vg.port(0x81) == 0xFF, 'released')
        vg.press('RETURN') local ret = vg.port(0x81) vg.release('RET')
        expect(ret == 0xDF, 'RETURN and RET are one key')
        vg.press('ESPACE') local space = vg.port(0x81) vg.release('space')
        expect(space == 0xFB, 'SPACE and ESPACE are one key')
        vg.joystick(1, {'left', 'fire'})
        expect(vg.port(0x07) == 0xE7, 'west and button 1 of joystick 1')
        vg.joystick(2, 'up', 2)
        expect(vg.port(0x08) == 0xFF and vg.port(0x07) == 0xE7, 'held for two frames')
        vg.joystick(1)
        expect(vg.port(0x07) == 0xFF, 'all released')
    )");
    EXPECT_EQ(r.status, 0) << r.message;
}

// A machine-code loop: wait_pc stops the processor before the instruction at the address,
// wait_change at the instruction that wrote the byte, breakpoints call their function there and
// stop the run when it returns true; the frames run are counted, and the run is the same twice.
TEST_F(ScriptRun, WatchesStopWhereTheyHit)
{
    const char* script = R"(
        vg.wait_text('Ok')
        -- 0x7000: INC A / LD (0x7100),A / JR 0x7000
        vg.poke(0x7000, 0x3C, 0x32, 0x00, 0x71, 0x18, 0xFA)
        vg.set_reg('PC', 0x7000)
        vg.set_reg('A', 0x41)
        local frames = vg.wait_pc(0x7001)
        expect(vg.reg('PC') == 0x7001 and vg.reg('A') == 0x42, 'before LD, after INC')
        expect(frames == 1, 'within the first frame')
        local value = vg.wait_change(0x7100)
        expect(value == 0x42 and vg.reg('PC') == 0x7004, 'stopped after the store')
        local hits = 0
        vg.breakpoint(0x7000, function(pc)
            hits = hits + 1
            expect(pc == 0x7000 and vg.reg('PC') == 0x7000, 'called at its address')
            return hits == 3
        end)
        expect(vg.frames(10) == false, 'the third hit stops the frames')
        expect(hits == 3 and vg.peek(0x7100) == 0x44, 'three rounds of the loop')
        vg.breakpoint(0x7000)
        expect(vg.frames(2) == true and hits == 3, 'the breakpoint is gone')
        print(vg.cycle(), vg.frame(), vg.digest())
    )";
    testing::internal::CaptureStdout();
    const ScriptResult first = run(script);
    const std::string first_out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first.status, 0) << first.message;
    hard_reset(vg5000);
    testing::internal::CaptureStdout();
    const ScriptResult second = run(script);
    EXPECT_EQ(second.status, 0) << second.message;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), first_out);
}

// The debugger's list from a script: a write watchpoint with a condition calls its function
// after the instruction that wrote, a line without a function stops on its count, a logging
// line gives its lines; a refused line is an error; memory ranges, the registers and a trace
// of the instructions run; the machine's own list is back after the script.
TEST_F(ScriptRun, WatchpointsTraceAndMemoryOfTheDebugger)
{
    ASSERT_TRUE(breakpoints_read("exec 0x1234\n", nullptr, debugger.breakpoints).ok);
    const char* script = R"(
        vg.wait_text('Ok')
        -- 0x7000: INC A / LD (0x7100),A / JR 0x7000
        vg.poke(0x7000, 0x3C, 0x32, 0x00, 0x71, 0x18, 0xFA)
        vg.set_reg('PC', 0x7000)
        vg.set_reg('A', 0x41)
        local calls = {}
        local w = vg.watch('write 0x7100 if A == 0x44', function(id, pc)
            calls[#calls + 1] = pc
            return true
        end)
        expect(vg.frames(10) == false, 'the watchpoint stops the frames')
        expect(#calls == 1 and calls[1] == 0x7001, 'called once, with the LD')
        expect(vg.reg('PC') == 0x7004 and vg.peek(0x7100) == 0x44, 'after the store')
        vg.unwatch(w)
        vg.watch('exec 0x7004 count 2')
        expect(vg.frames(10) == false and vg.reg('PC') == 0x7004, 'stopped before the JR')
        expect(vg.peek(0x7100) == 0x46, 'on the second pass after the one it starts at')
        vg.unwatch(2)
        vg.watch('exec 0x7000 log')
        vg.frames(1)
        local log = vg.watch_log()
        expect(#log > 3 and log[1]:find('7000'), 'a line each pass: ' .. tostring(log[1]))
        expect(#vg.watch_log() == 0, 'taken once')
        vg.unwatch(3)
        local bytes = vg.peek_range(0x7000, 3)
        expect(#bytes == 3 and bytes[1] == 0x3C and bytes[3] == 0x00, 'the range')
        local r = vg.regs()
        expect(r.PC == vg.reg('PC') and r.HL == vg.reg('HL'), 'the registers')
        vg.set_reg('PC', 0x7000)
        vg.trace('run.trace', 3)
        vg.frames(1)
        expect(vg.trace() == true, 'written')
        local ok, message = pcall(vg.watch, 'fly 3')
        expect(not ok and message:find('"fly" is not a kind'), tostring(message))
    )";
    const ScriptResult r = run(script);
    EXPECT_EQ(r.status, 0) << r.message;
    const std::string trace = read_text(dir_.path + "/run.trace");
    EXPECT_EQ(trace.rfind("7000  3C", 0), 0u) << trace;
    EXPECT_NE(trace.find("\n7001  32 00 71"), std::string::npos) << trace;
    EXPECT_NE(trace.find("\n7004  18 FA"), std::string::npos) << trace;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 3) << trace;
    EXPECT_EQ(breakpoints_text(debugger.breakpoints), "exec 0x1234\n");
    debugger.breakpoints = BreakpointList{};
}

} // namespace
