// Scripted runs: the Lua functions of the table `vg`, `expect`, and the run of a script.
#include "script_run.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "script_machine.h"
#include "text/messages.h"

namespace {

constexpr int64_t kMaxFrames = 50LL * 86400;          // a day of emulated time
constexpr int64_t kDefaultWaitFrames = 3000;          // a minute: the time limit of a wait
constexpr int kHookEvery = 1000;                      // Lua instructions between two counts
constexpr int kKeyFrames = 3;                         // frames a key is held by default
constexpr int kScreenRows = 25;                       // text rows: the service row and 24
constexpr int64_t kMaxTraceInstructions = 1000000000; // most instructions vg.trace counts

// A line of the debugger list the script set (vg.watch), at the same place in the list.
struct ScriptWatch {
    lua_Integer id; // what vg.watch returned
    int function;   // registry reference of its function; LUA_NOREF: a hit stops
};

// The state of one script's run.
struct ScriptHost {
    Vg5000* machine = nullptr;            // the machine the script drives
    int64_t instructions = 0;             // Lua instructions counted
    int64_t instruction_limit = 0;        // beyond it the script is stopped
    bool in_callback = false;             // a breakpoint's function or a condition runs
    std::map<uint16_t, int> breakpoints;  // address -> registry reference of the function
    std::vector<ScriptWatch> watch_lines; // the debugger list's lines, in its order
    lua_Integer last_watch_id = 0;        // the id vg.watch gave last
    SmWatches watches;          // those of the run in progress (kept here, not on the stack)
    int64_t frames = 0;         // frames run since the script began
    int64_t printer_mark = 0;   // the printer file's length when the script began
    int64_t cycle_mark = 0;     // the processor's cycles when the script began
    bool expect_failed = false; // an expectation did not hold
    bool exit_asked = false;    // vg.exit was called
    int exit_status = 0;
    std::string record_path; // where vg.stop_record writes the replay being recorded
};

ScriptHost* host_of(lua_State* L)
{
    return static_cast<ScriptHost*>(*static_cast<void**>(lua_getextraspace(L)));
}

// The machine the script of L drives.
Vg5000& machine_of(lua_State* L)
{
    return *host_of(L)->machine;
}

// Lua raises its errors with longjmp, which runs no destructor: a function that raises one
// holds no object that owns memory at that moment. Messages are therefore pushed by one
// statement (its temporaries gone at its end) and raised by the next:
//   push_where(L, message_with(...));
//   return lua_error(L);

// Pushes "file:line: text", the place being the script's line that called the running function.
void push_where(lua_State* L, const std::string& text)
{
    luaL_where(L, 1);
    lua_pushstring(L, text.c_str());
    lua_concat(L, 2);
}

// Raises the message `make` returns (a function, so that the message is made and gone before
// the error is raised).
template <class Make>
[[noreturn]] void fail(lua_State* L, Make make)
{
    push_where(L, make());
    lua_error(L);
    std::abort(); // lua_error does not return
}

// Raises the reason `say` gives (a function returning a string), unless it is empty.
template <class Say>
int refuse_if_said(lua_State* L, Say say)
{
    bool said = false;
    {
        const std::string why = say();
        said = !why.empty();
        if (said)
            push_where(L, why);
    }
    if (said)
        return lua_error(L);
    return 0;
}

// A whole number from 0 to `most` as argument `n` of function `what`.
int64_t check_count(lua_State* L, int n, const char* what, int64_t most)
{
    const lua_Integer v = luaL_checkinteger(L, n);
    if (v < 0 || v > most) {
        push_where(L, message_fields(Msg::script_bad_count,
                                     {what, std::to_string(v), std::to_string(most)}));
        lua_error(L);
    }
    return v;
}

int64_t opt_count(lua_State* L, int n, const char* what, int64_t most, int64_t fallback)
{
    return lua_isnoneornil(L, n) ? fallback : check_count(L, n, what, most);
}

uint16_t check_address(lua_State* L, int n, const char* what)
{
    return static_cast<uint16_t>(check_count(L, n, what, 0xFFFF));
}

void refuse_nested(lua_State* L)
{
    if (host_of(L)->in_callback) {
        push_where(L, message_text(Msg::script_nested_run));
        lua_error(L);
    }
}

// The host's watches made ready for a run: the breakpoints, no other watch.
SmWatches& prepare_watches(ScriptHost& h)
{
    h.watches.breakpoints.clear();
    for (const auto& [address, ref] : h.breakpoints)
        h.watches.breakpoints.push_back(address);
    h.watches.pc = -1;
    h.watches.memory = -1;
    return h.watches;
}

// Calls the function of registry reference `function` with the integers given; true when it
// asked the run to stop (a true result).
bool call_stopping(lua_State* L, ScriptHost& h, int function,
                   std::initializer_list<lua_Integer> arguments)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, function);
    for (const lua_Integer a : arguments)
        lua_pushinteger(L, a);
    h.in_callback = true;
    const int status = lua_pcall(L, static_cast<int>(arguments.size()), 1, 0);
    h.in_callback = false;
    if (status != LUA_OK)
        lua_error(L); // the function's own error, with its place
    const bool stop = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return stop;
}

// Calls the breakpoint's function at `address`; true when it asked the run to stop.
bool call_breakpoint(lua_State* L, ScriptHost& h, uint16_t address)
{
    const auto it = h.breakpoints.find(address);
    return it != h.breakpoints.end() && call_stopping(L, h, it->second, {address});
}

// Calls the function of the list's line that acted, if it has one; true when the run is to stop
// (a line without a function always stops it).
bool call_watch(lua_State* L, ScriptHost& h, const SmStop& s)
{
    if (s.line < 0 || s.line >= static_cast<int>(h.watch_lines.size()))
        return true;
    const ScriptWatch& w = h.watch_lines[static_cast<size_t>(s.line)];
    return w.function == LUA_NOREF || call_stopping(L, h, w.function, {w.id, s.address});
}

// Runs `cycles` with the host's watches (prepare_watches, then a watch of the caller's);
// returns the stop that ended the run early, `stopped` set when a breakpoint's function asked
// for it.
SmStop run_watched(lua_State* L, int64_t cycles, bool& stopped)
{
    ScriptHost& h = *host_of(L);
    stopped = false;
    int64_t done = 0;
    for (;;) {
        const SmStop s = sm_run(machine_of(L), cycles - done, h.watches);
        done += s.cycles;
        SmStop r = s;
        r.cycles = done;
        if (s.kind != SmStop::watch && s.kind != SmStop::breakpoint)
            return r;
        // A hit: its function says whether the run stops there.
        if (s.kind == SmStop::watch ? call_watch(L, h, s) : call_breakpoint(L, h, s.address)) {
            stopped = true;
            return r;
        }
        if (done >= cycles)
            return {SmStop::time_up, 0, -1, done};
    }
}

// Runs whole frames, counted in the host's frame count; false when a breakpoint stopped it.
bool run_frames(lua_State* L, int64_t frames)
{
    ScriptHost& h = *host_of(L);
    const int64_t frame = sm_frame_cycles(machine_of(L));
    for (int64_t i = 0; i < frames; ++i) {
        bool stopped = false;
        prepare_watches(h);
        run_watched(L, frame, stopped);
        ++h.frames;
        if (stopped)
            return false;
    }
    return true;
}

// ---- the machine ----

int vg_reset(lua_State* L)
{
    refuse_nested(L);
    int basic = -1;
    int ram = -1;
    int khz = 0;
    if (!lua_isnoneornil(L, 1)) {
        luaL_checktype(L, 1, LUA_TTABLE);
        if (lua_getfield(L, 1, "basic") != LUA_TNIL) {
            const char* b = luaL_tolstring(L, -1, nullptr);
            if (std::strcmp(b, "1.0") == 0)
                basic = 0;
            else if (std::strcmp(b, "1.1") == 0)
                basic = 1;
            else
                fail(L, [&] {
                    return message_fields(Msg::script_bad_value, {"basic", "\"1.0\", \"1.1\""});
                });
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        if (lua_getfield(L, 1, "ram") != LUA_TNIL) {
            const lua_Integer kb = lua_tointeger(L, -1);
            if (kb != 16 && kb != 32 && kb != 48)
                fail(L, [&] {
                    return message_fields(Msg::script_bad_value, {"ram", "16, 32, 48"});
                });
            ram = static_cast<int>(kb / 16 - 1);
        }
        lua_pop(L, 1);
        if (lua_getfield(L, 1, "khz") != LUA_TNIL) {
            const lua_Integer k = lua_tointeger(L, -1);
            if (k < 400 || k > 40000)
                fail(L, [&] {
                    return message_fields(Msg::script_bad_value, {"khz", "400-40000"});
                });
            khz = static_cast<int>(k);
        }
        lua_pop(L, 1);
    }
    if (!sm_reset(machine_of(L), basic, ram, khz))
        fail(L, [&] {
            return message_with(MsgWith::script_basic_unusable, basic == 0 ? "1.0" : "1.1");
        });
    return 0;
}

int vg_machine(lua_State* L)
{
    lua_createtable(L, 0, 3);
    lua_pushstring(L, sm_basic(machine_of(L)) == 0 ? "1.0" : "1.1");
    lua_setfield(L, -2, "basic");
    lua_pushinteger(L, sm_ram_kb(machine_of(L)));
    lua_setfield(L, -2, "ram");
    lua_pushinteger(L, sm_khz(machine_of(L)));
    lua_setfield(L, -2, "khz");
    return 1;
}

int vg_frames(lua_State* L)
{
    refuse_nested(L);
    const int64_t n = check_count(L, 1, "vg.frames", kMaxFrames);
    lua_pushboolean(L, run_frames(L, n));
    return 1;
}

int vg_cycles(lua_State* L)
{
    refuse_nested(L);
    const int64_t n = check_count(L, 1, "vg.cycles", kMaxFrames * 800000);
    bool stopped = false;
    prepare_watches(*host_of(L));
    run_watched(L, n, stopped);
    lua_pushboolean(L, !stopped);
    return 1;
}

int time_limit(lua_State* L, int64_t frames, const char* what)
{
    push_where(L, message_fields(Msg::script_time_limit, {std::to_string(frames), what}));
    return lua_error(L);
}

// vg.wait(function, [frames]): calls the function after every frame until it returns a true
// value; returns the frames waited and what the function returned.
int vg_wait(lua_State* L)
{
    refuse_nested(L);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const int64_t limit = opt_count(L, 2, "vg.wait", kMaxFrames, kDefaultWaitFrames);
    ScriptHost& h = *host_of(L);
    for (int64_t waited = 1; waited <= limit; ++waited) {
        run_frames(L, 1);
        const int top = lua_gettop(L);
        lua_pushvalue(L, 1);
        h.in_callback = true;
        const int status = lua_pcall(L, 0, LUA_MULTRET, 0);
        h.in_callback = false;
        if (status != LUA_OK)
            lua_error(L);
        if (lua_toboolean(L, top + 1)) {
            const int results = lua_gettop(L) - top;
            lua_pushinteger(L, waited);
            lua_insert(L, top + 1);
            return results + 1;
        }
        lua_settop(L, top);
    }
    return time_limit(L, limit, lua_isstring(L, 3) ? lua_tostring(L, 3) : "vg.wait");
}

// vg.wait_pc(address, [frames]): runs until the processor is about to run the instruction at
// the address; returns the frames (whole and begun) it took.
int vg_wait_pc(lua_State* L)
{
    refuse_nested(L);
    const uint16_t address = check_address(L, 1, "vg.wait_pc");
    const int64_t limit = opt_count(L, 2, "vg.wait_pc", kMaxFrames, kDefaultWaitFrames);
    ScriptHost& h = *host_of(L);
    const int64_t frame = sm_frame_cycles(machine_of(L));
    for (int64_t waited = 1; waited <= limit; ++waited) {
        bool stopped = false;
        prepare_watches(h).pc = address;
        const SmStop s = run_watched(L, frame, stopped);
        ++h.frames;
        if (s.kind == SmStop::pc) {
            lua_pushinteger(L, waited);
            return 1;
        }
    }
    char where[16];
    std::snprintf(where, sizeof where, "PC = 0x%04X", address);
    return time_limit(L, limit, where);
}

// vg.wait_change(address, [frames]): runs until the byte at the address changes; returns its
// new value and the frames it took.
int vg_wait_change(lua_State* L)
{
    refuse_nested(L);
    const uint16_t address = check_address(L, 1, "vg.wait_change");
    const int64_t limit = opt_count(L, 2, "vg.wait_change", kMaxFrames, kDefaultWaitFrames);
    ScriptHost& h = *host_of(L);
    const uint8_t was = sm_peek(machine_of(L), address);
    const int64_t frame = sm_frame_cycles(machine_of(L));
    for (int64_t waited = 1; waited <= limit; ++waited) {
        bool stopped = false;
        SmWatches& w = prepare_watches(h);
        w.memory = address;
        w.memory_was = was;
        const SmStop s = run_watched(L, frame, stopped);
        ++h.frames;
        if (s.kind == SmStop::memory) {
            lua_pushinteger(L, sm_peek(machine_of(L), address));
            lua_pushinteger(L, waited);
            return 2;
        }
    }
    char where[32];
    std::snprintf(where, sizeof where, "a change at 0x%04X", address);
    return time_limit(L, limit, where);
}

// The first screen row (0-24) where the Lua pattern is found, or -1. A malformed pattern
// raises string.find's error once the rows are gone.
int find_row(lua_State* L, const char* pattern)
{
    int found = -1;
    bool failed = false;
    {
        const std::vector<std::string> rows = sm_screen_rows(machine_of(L));
        for (size_t i = 0; i < rows.size() && found < 0 && !failed; ++i) {
            lua_getglobal(L, "string");
            lua_getfield(L, -1, "find");
            lua_remove(L, -2);
            lua_pushstring(L, rows[i].c_str());
            lua_pushstring(L, pattern);
            failed = lua_pcall(L, 2, 1, 0) != LUA_OK;
            if (!failed && !lua_isnil(L, -1))
                found = static_cast<int>(i);
            if (!failed)
                lua_pop(L, 1);
        }
    }
    if (failed) {
        luaL_where(L, 1); // string.find's message has no place of its own
        lua_insert(L, -2);
        lua_concat(L, 2);
        lua_error(L);
    }
    return found;
}

// vg.wait_text(pattern, [frames]): runs until a screen row matches the Lua pattern; returns
// the row's number (0-24), its text and the frames it took.
int vg_wait_text(lua_State* L)
{
    refuse_nested(L);
    const char* pattern = luaL_checkstring(L, 1);
    const int64_t limit = opt_count(L, 2, "vg.wait_text", kMaxFrames, kDefaultWaitFrames);
    for (int64_t waited = 1; waited <= limit; ++waited) {
        run_frames(L, 1);
        const int row = find_row(L, pattern);
        if (row >= 0) {
            lua_pushinteger(L, row);
            lua_pushstring(L, sm_screen_rows(machine_of(L))[static_cast<size_t>(row)].c_str());
            lua_pushinteger(L, waited);
            return 3;
        }
    }
    lua_pushfstring(L, "\"%s\"", pattern);
    return time_limit(L, limit, lua_tostring(L, -1));
}

int vg_frame(lua_State* L)
{
    lua_pushinteger(L, host_of(L)->frames);
    return 1;
}

int vg_cycle(lua_State* L)
{
    lua_pushinteger(L, sm_cycle_clock(machine_of(L)) - host_of(L)->cycle_mark);
    return 1;
}

// Argument `n` as a name that `lookup` knows: its index; an unknown name raises `unknown`.
int check_name(lua_State* L, int n, int (*lookup)(const std::string&), MsgWith unknown)
{
    const char* name = luaL_checkstring(L, n);
    const int index = lookup(name);
    if (index < 0)
        fail(L, [&] { return message_with(unknown, name); });
    return index;
}

// ---- input ----

int check_key(lua_State* L, int n)
{
    return check_name(L, n, sm_key_index, MsgWith::script_unknown_key);
}

int vg_press(lua_State* L)
{
    sm_key(machine_of(L), check_key(L, 1), true);
    return 0;
}

int vg_release(lua_State* L)
{
    sm_key(machine_of(L), check_key(L, 1), false);
    return 0;
}

// vg.key(name, [frames]): held down for the frames (3), then released.
int vg_key(lua_State* L)
{
    refuse_nested(L);
    const int index = check_key(L, 1);
    const int64_t frames = opt_count(L, 2, "vg.key", kMaxFrames, kKeyFrames);
    sm_key(machine_of(L), index, true);
    run_frames(L, frames);
    sm_key(machine_of(L), index, false);
    return 0;
}

int vg_type(lua_State* L)
{
    refuse_nested(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    int64_t frames = 0;
    int32_t total = 0;
    const int32_t typed = sm_type(machine_of(L), std::string(text, length), frames, total);
    host_of(L)->frames += frames;
    if (typed < total)
        fail(L, [&] {
            return message_fields(Msg::script_typing_stopped,
                                  {std::to_string(typed), std::to_string(total)});
        });
    lua_pushinteger(L, frames);
    return 1;
}

unsigned check_inputs(lua_State* L, int n)
{
    unsigned inputs = 0;
    auto add = [&](const char* name) {
        const int i = sm_joystick_input(name);
        if (i < 0)
            fail(L, [&] { return message_with(MsgWith::script_unknown_joystick, name); });
        inputs |= 1u << i;
    };
    if (lua_isnoneornil(L, n))
        return 0;
    if (lua_type(L, n) == LUA_TSTRING) {
        add(lua_tostring(L, n));
        return inputs;
    }
    luaL_checktype(L, n, LUA_TTABLE);
    const lua_Integer count = luaL_len(L, n);
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_geti(L, n, i);
        const char* name = lua_tostring(L, -1);
        if (name == nullptr)
            fail(L, [&] {
                return message_fields(Msg::script_bad_value,
                                      {"vg.joystick", "\"up\", \"fire\", ..."});
            });
        add(name);
        lua_pop(L, 1);
    }
    return inputs;
}

// vg.joystick(n, inputs, [frames]): inputs a name or a list of names; with frames, held that
// long and then released.
int vg_joystick(lua_State* L)
{
    const lua_Integer n = luaL_checkinteger(L, 1);
    if (n != 1 && n != 2)
        fail(L, [&] { return message_fields(Msg::script_bad_value, {"vg.joystick", "1, 2"}); });
    const unsigned inputs = check_inputs(L, 2);
    const int64_t frames = opt_count(L, 3, "vg.joystick", kMaxFrames, -1);
    if (frames >= 0)
        refuse_nested(L);
    sm_joystick(machine_of(L), static_cast<int>(n), inputs);
    if (frames >= 0) {
        run_frames(L, frames);
        sm_joystick(machine_of(L), static_cast<int>(n), 0);
    }
    return 0;
}

// ---- reading and writing ----

int check_register(lua_State* L, int n)
{
    return check_name(L, n, sm_register_index, MsgWith::script_unknown_register);
}

int vg_reg(lua_State* L)
{
    lua_pushinteger(L, sm_register(machine_of(L), check_register(L, 1)));
    return 1;
}

int vg_set_reg(lua_State* L)
{
    const int index = check_register(L, 1);
    sm_set_register(machine_of(L), index, static_cast<int>(luaL_checkinteger(L, 2)));
    return 0;
}

int vg_peek(lua_State* L)
{
    lua_pushinteger(L, sm_peek(machine_of(L), check_address(L, 1, "vg.peek")));
    return 1;
}

int vg_peek16(lua_State* L)
{
    const uint16_t a = check_address(L, 1, "vg.peek16");
    lua_pushinteger(L, sm_peek(machine_of(L), a) |
                           sm_peek(machine_of(L), static_cast<uint16_t>(a + 1)) << 8);
    return 1;
}

// vg.poke(address, byte, ...): the bytes from the address up.
int vg_poke(lua_State* L)
{
    uint16_t a = check_address(L, 1, "vg.poke");
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i)
        sm_poke(machine_of(L), a++, static_cast<uint8_t>(check_count(L, i, "vg.poke", 0xFF)));
    return 0;
}

int vg_port(lua_State* L)
{
    lua_pushinteger(
        L, sm_port(machine_of(L), static_cast<uint8_t>(check_count(L, 1, "vg.port", 0xFF))));
    return 1;
}

int vg_screen(lua_State* L)
{
    const std::vector<std::string> rows = sm_screen_rows(machine_of(L));
    lua_createtable(L, static_cast<int>(rows.size()), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        lua_pushstring(L, rows[i].c_str());
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

int vg_row(lua_State* L)
{
    const int64_t n = check_count(L, 1, "vg.row", kScreenRows - 1);
    lua_pushstring(L, sm_screen_rows(machine_of(L))[static_cast<size_t>(n)].c_str());
    return 1;
}

int vg_find_text(lua_State* L)
{
    const int row = find_row(L, luaL_checkstring(L, 1));
    if (row < 0)
        return 0;
    lua_pushinteger(L, row);
    return 1;
}

int vg_pixel(lua_State* L)
{
    const int64_t x = check_count(L, 1, "vg.pixel", sm_picture_width(machine_of(L)) - 1);
    const int64_t y = check_count(L, 2, "vg.pixel", sm_picture_height() - 1);
    const uint32_t p = sm_pixel(machine_of(L), static_cast<int>(x), static_cast<int>(y));
    lua_pushinteger(L, p >> 16);
    lua_pushinteger(L, p >> 8 & 0xFF);
    lua_pushinteger(L, p & 0xFF);
    return 3;
}

int vg_picture_size(lua_State* L)
{
    lua_pushinteger(L, sm_picture_width(machine_of(L)));
    lua_pushinteger(L, sm_picture_height());
    return 2;
}

int vg_digest(lua_State* L)
{
    lua_pushstring(L, sm_picture_digest(machine_of(L)).c_str());
    return 1;
}

// Argument 1 as a path given to `op`; its refusal raises `refused` naming the path.
int on_path(lua_State* L, bool (*op)(Vg5000&, const std::string&), MsgWith refused)
{
    const char* path = luaL_checkstring(L, 1);
    if (!op(machine_of(L), path))
        fail(L, [&] { return message_with(refused, path); });
    return 0;
}

int vg_picture(lua_State* L)
{
    return on_path(L, sm_write_picture, MsgWith::script_cannot_write);
}

int vg_printer(lua_State* L)
{
    const std::string out = sm_printer_output(machine_of(L), host_of(L)->printer_mark);
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int vg_tape(lua_State* L)
{
    return on_path(L, sm_tape_mount, MsgWith::script_cannot_mount);
}

int vg_tape_position(lua_State* L)
{
    lua_pushinteger(L, sm_tape_position(machine_of(L)));
    lua_pushinteger(L, sm_tape_length(machine_of(L)));
    return 2;
}

int vg_load_snapshot(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    return refuse_if_said(L, [&] { return sm_snapshot_load(machine_of(L), path); });
}

int vg_save_snapshot(lua_State* L)
{
    return on_path(L, sm_snapshot_save, MsgWith::script_cannot_write);
}

// vg.record(path, [from_power_on]): recording starts; vg.stop_record() writes it to `path`.
int vg_record(lua_State* L)
{
    ScriptHost& h = *host_of(L);
    h.record_path = luaL_checkstring(L, 1);
    const bool power_on = lua_toboolean(L, 2);
    if (!sm_record_start(machine_of(L), power_on))
        fail(L, [&] { return message_with(MsgWith::script_cannot_write, h.record_path); });
    return 0;
}

int vg_stop_record(lua_State* L)
{
    ScriptHost& h = *host_of(L);
    if (!sm_record_stop(machine_of(L), h.record_path))
        fail(L, [&] { return message_with(MsgWith::script_cannot_write, h.record_path); });
    return 0;
}

// vg.play(path): true when it played to its end as recorded; false and why when it diverged.
// A refused replay is an error.
int vg_play(lua_State* L)
{
    refuse_nested(L);
    const char* path = luaL_checkstring(L, 1);
    bool refused = false;
    bool matched = false;
    {
        const std::string why = sm_play(machine_of(L), path, refused);
        matched = why.empty();
        if (!matched)
            push_where(L, why);
    }
    if (refused)
        return lua_error(L);
    if (matched) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

// vg.keep_past([every], [seconds]): the rewind ring from now on; vg.rewind(frames) goes back.
int vg_keep_past(lua_State* L)
{
    const int64_t every = lua_isnoneornil(L, 1) ? -1 : check_count(L, 1, "vg.keep_past", 500);
    const int64_t seconds = lua_isnoneornil(L, 2) ? -1 : check_count(L, 2, "vg.keep_past", 600);
    sm_keep_past(machine_of(L), int(every), int(seconds));
    return 0;
}

int vg_rewind(lua_State* L)
{
    const int64_t frames = check_count(L, 1, "vg.rewind", 600 * 50);
    lua_pushinteger(L, sm_rewind(machine_of(L), frames));
    return 1;
}

// vg.load_bas(text, [run]): the listing entered as the line editor stores typed lines, then
// started unless run is false.
int vg_load_bas(lua_State* L)
{
    refuse_nested(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const bool run = lua_isnoneornil(L, 2) || lua_toboolean(L, 2);
    return refuse_if_said(L, [&] { return sm_basic_load(machine_of(L), text, length, run); });
}

// vg.listing(): the program in memory as LIST shows it.
int vg_listing(lua_State* L)
{
    bool known = false;
    {
        const std::string text = sm_basic_listing(machine_of(L), known);
        if (known)
            lua_pushlstring(L, text.data(), text.size());
        else
            push_where(L, text);
    }
    if (!known)
        return lua_error(L);
    return 1;
}

// vg.breakpoint(address, function): the function is called with the address each time the
// processor is about to run the instruction there; a true result stops the run in progress.
// Without a function the breakpoint is removed.
int vg_breakpoint(lua_State* L)
{
    ScriptHost& h = *host_of(L);
    const uint16_t address = check_address(L, 1, "vg.breakpoint");
    const auto it = h.breakpoints.find(address);
    if (it != h.breakpoints.end()) {
        luaL_unref(L, LUA_REGISTRYINDEX, it->second);
        h.breakpoints.erase(it);
    }
    if (lua_isnoneornil(L, 2))
        return 0;
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    h.breakpoints[address] = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

// vg.watch(line, [function]): a breakpoint or watchpoint of the debugger's list in its text
// form; returns its id. On each hit where it acts (its count and condition), the function is
// called with the id and the address of the instruction; a true result stops the run in
// progress. Without a function a hit stops it. A line that logs gives its lines to
// vg.watch_log.
int vg_watch(lua_State* L)
{
    ScriptHost& h = *host_of(L);
    const char* line = luaL_checkstring(L, 1);
    const bool with_function = !lua_isnoneornil(L, 2);
    if (with_function)
        luaL_checktype(L, 2, LUA_TFUNCTION);
    bool added;
    {
        std::string error;
        added = sm_watch_add(machine_of(L), line, error);
        if (!added)
            push_where(L, error);
    }
    if (!added)
        return lua_error(L);
    int function = LUA_NOREF;
    if (with_function) {
        lua_pushvalue(L, 2);
        function = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    h.watch_lines.push_back({++h.last_watch_id, function});
    lua_pushinteger(L, h.last_watch_id);
    return 1;
}

// vg.unwatch(id): the line vg.watch gave that id goes; an id no longer set does nothing.
int vg_unwatch(lua_State* L)
{
    ScriptHost& h = *host_of(L);
    const lua_Integer id = luaL_checkinteger(L, 1);
    for (size_t i = 0; i < h.watch_lines.size(); ++i) {
        if (h.watch_lines[i].id != id)
            continue;
        luaL_unref(L, LUA_REGISTRYINDEX, h.watch_lines[i].function);
        h.watch_lines.erase(h.watch_lines.begin() + static_cast<std::ptrdiff_t>(i));
        sm_watch_remove(machine_of(L), static_cast<int>(i));
        break;
    }
    return 0;
}

// vg.watch_log(): the lines the logging watches wrote since the last call, oldest first.
int vg_watch_log(lua_State* L)
{
    std::vector<std::string> lines = sm_watch_log(machine_of(L));
    lua_createtable(L, static_cast<int>(lines.size()), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        lua_pushlstring(L, lines[i].data(), lines[i].size());
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

// vg.peek_range(address, count): a table of count bytes from the address up (wrapping after
// 0xFFFF).
int vg_peek_range(lua_State* L)
{
    const uint16_t a = check_address(L, 1, "vg.peek_range");
    const int64_t n = check_count(L, 2, "vg.peek_range", 0x10000);
    lua_createtable(L, static_cast<int>(n), 0);
    for (int64_t i = 0; i < n; ++i) {
        lua_pushinteger(L, sm_peek(machine_of(L), static_cast<uint16_t>(a + i)));
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// vg.regs(): every register by name.
int vg_regs(lua_State* L)
{
    const std::vector<std::string> names = sm_register_names();
    lua_createtable(L, 0, static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        lua_pushinteger(L, sm_register(machine_of(L), static_cast<int>(i)));
        lua_setfield(L, -2, names[i].c_str());
    }
    return 1;
}

// vg.trace(path, [count]): a trace of the instructions run to the file, for count instructions
// or until vg.trace() (or the script's end). vg.trace() ends it: true when the file was
// written.
int vg_trace(lua_State* L)
{
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, sm_trace_stop(machine_of(L)));
        return 1;
    }
    const char* path = luaL_checkstring(L, 1);
    const int64_t count = opt_count(L, 2, "vg.trace", kMaxTraceInstructions, 0);
    if (sm_trace_start(machine_of(L), path, count))
        return 0;
    fail(L, [&] { return message_with(MsgWith::trace_cannot_write, path); });
}

int vg_instruction_limit(lua_State* L)
{
    host_of(L)->instruction_limit = luaL_checkinteger(L, 1);
    host_of(L)->instructions = 0;
    return 0;
}

int vg_exit(lua_State* L)
{
    ScriptHost& h = *host_of(L);
    h.exit_status = static_cast<int>(check_count(L, 1, "vg.exit", 255));
    h.exit_asked = true;
    lua_pushnil(L);
    return lua_error(L);
}

int lua_expect(lua_State* L)
{
    if (lua_toboolean(L, 1))
        return 0;
    const char* what = luaL_optstring(L, 2, "?");
    host_of(L)->expect_failed = true;
    fail(L, [&] { return message_with(MsgWith::script_expect_failed, what); });
}

// clang-format off
constexpr luaL_Reg kFunctions[] = {
    {"reset", vg_reset}, {"machine", vg_machine}, {"frames", vg_frames}, {"cycles", vg_cycles},
    {"wait", vg_wait}, {"wait_pc", vg_wait_pc}, {"wait_change", vg_wait_change},
    {"wait_text", vg_wait_text}, {"frame", vg_frame}, {"cycle", vg_cycle},
    {"press", vg_press}, {"release", vg_release}, {"key", vg_key}, {"type", vg_type},
    {"joystick", vg_joystick},
    {"reg", vg_reg}, {"set_reg", vg_set_reg}, {"peek", vg_peek}, {"peek16", vg_peek16},
    {"poke", vg_poke}, {"port", vg_port},
    {"screen", vg_screen}, {"row", vg_row}, {"find_text", vg_find_text}, {"pixel", vg_pixel},
    {"picture_size", vg_picture_size}, {"digest", vg_digest}, {"picture", vg_picture},
    {"printer", vg_printer}, {"tape", vg_tape}, {"tape_position", vg_tape_position},
    {"load_snapshot", vg_load_snapshot}, {"save_snapshot", vg_save_snapshot},
    {"load_bas", vg_load_bas}, {"listing", vg_listing},
    {"breakpoint", vg_breakpoint}, {"instruction_limit", vg_instruction_limit},
    {"watch", vg_watch}, {"unwatch", vg_unwatch}, {"watch_log", vg_watch_log},
    {"peek_range", vg_peek_range}, {"regs", vg_regs}, {"trace", vg_trace},
    {"exit", vg_exit},
    {"record", vg_record}, {"stop_record", vg_stop_record}, {"play", vg_play},
    {"keep_past", vg_keep_past}, {"rewind", vg_rewind},
    {nullptr, nullptr},
};
// clang-format on

// Counts the Lua instructions; past the limit the script is stopped where it runs.
void count_instructions(lua_State* L, lua_Debug*)
{
    ScriptHost& h = *host_of(L);
    h.instructions += kHookEvery;
    if (h.instructions <= h.instruction_limit)
        return;
    luaL_where(L, 0);
    lua_pushstring(
        L, message_with(MsgWith::script_instruction_limit, std::to_string(h.instruction_limit))
               .c_str());
    lua_concat(L, 2);
    lua_error(L);
}

} // namespace

ScriptResult script_run(Vg5000& m, const std::string& path, const std::vector<std::string>& args,
                        int64_t instruction_limit)
{
    ScriptHost h;
    h.machine = &m;
    // The script's lines make the debugger list of its run; the machine's own list waits.
    const SmSavedWatches saved_list = sm_watch_take(m);
    h.instruction_limit = instruction_limit;
    h.printer_mark = sm_printer_mark(m);
    h.cycle_mark = sm_cycle_clock(m);
    lua_State* L = luaL_newstate();
    *static_cast<void**>(lua_getextraspace(L)) = &h;
    luaL_openlibs(L);

    lua_createtable(L, 0, static_cast<int>(std::size(kFunctions)));
    luaL_setfuncs(L, kFunctions, 0);
    lua_setglobal(L, "vg");
    lua_register(L, "expect", lua_expect);
    lua_createtable(L, static_cast<int>(args.size()), 1);
    lua_pushstring(L, path.c_str());
    lua_rawseti(L, -2, 0);
    for (size_t i = 0; i < args.size(); ++i) {
        lua_pushstring(L, args[i].c_str());
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setglobal(L, "arg");

    ScriptResult result;
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr) {
        result = {kScriptError, message_with(MsgWith::script_cannot_read, path)};
        lua_close(L);
        return result;
    }
    std::fclose(probe);
    if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK) {
        result = {kScriptError, lua_tostring(L, -1)};
        lua_close(L);
        return result;
    }
    lua_sethook(L, count_instructions, LUA_MASKCOUNT, kHookEvery);
    for (size_t i = 0; i < args.size(); ++i)
        lua_pushstring(L, args[i].c_str());
    const int status = lua_pcall(L, static_cast<int>(args.size()), 0, 0);
    if (h.exit_asked) {
        result.status = h.exit_status;
        result.exit_asked = true;
    } else if (status != LUA_OK) {
        result.status = h.expect_failed ? kScriptExpectFailed : kScriptError;
        const char* text = lua_tostring(L, -1);
        result.message = text != nullptr ? text : luaL_tolstring(L, -1, nullptr);
    }
    for (const auto& [address, ref] : h.breakpoints)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    // The trace ends with the script, and the machine's own list comes back.
    sm_trace_stop(m);
    sm_watch_restore(m, saved_list);
    lua_close(L);
    return result;
}
