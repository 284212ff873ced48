#pragma once

#include <lua.hpp>

#include <cstdio>

// A Lua 5.4 state with its standard libraries and one chunk loaded, run as
// often as a benchmark wants: the yardstick of the script benchmarks.
class LuaChunk {
public:
    explicit LuaChunk(const char *chunk) : FState(luaL_newstate())
    {
        luaL_openlibs(FState);
        FLoaded = luaL_loadstring(FState, chunk) == LUA_OK;
        FChunk = luaL_ref(FState, LUA_REGISTRYINDEX);
    }
    ~LuaChunk() { lua_close(FState); }
    LuaChunk(const LuaChunk &) = delete;
    LuaChunk &operator=(const LuaChunk &) = delete;

    lua_State *State() const { return FState; }

    // Runs the chunk, leaving its results on the stack for the caller to pop;
    // false, with Lua's message printed, when it fails.
    bool Run(int results)
    {
        lua_rawgeti(FState, LUA_REGISTRYINDEX, FChunk);
        if (FLoaded && lua_pcall(FState, 0, results, 0) == LUA_OK)
            return true;
        std::fprintf(stderr, "lua failed: %s\n", FLoaded ? lua_tostring(FState, -1) : "the chunk did not load");
        lua_settop(FState, 0);
        return false;
    }

private:
    lua_State *FState;
    bool FLoaded = false;
    int FChunk = LUA_NOREF;
};
