// What the window says about gamepads SDL cannot use: a mapping in the environment that
// does not parse and a mapping file that cannot be read, each once with the reason, and a
// joystick without a mapping by its name and the GUID a mapping needs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/host/sdl/sdl_gamepad.h"
#include "tests/support/test_machine.h"

namespace {

TEST(GamepadMappings, WhatSdlCannotUseIsSaidOnceWithTheReason) {
    const std::string good = "03000000de280000ff11000001000000,Good pad,a:b0,b:b1";
    ::setenv("SDL_GAMECONTROLLERCONFIG", ("not a mapping\n" + good + "\n,\n").c_str(), 1);
    ::setenv("SDL_GAMECONTROLLERCONFIG_FILE", "/nonexistent/pads.txt", 1);
    testing::internal::CaptureStderr();
    {
        host::ControlKeys keys;
        host::SdlGamepads pads(keys);
        // A joystick SDL knows no mapping for, plugged in.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 2;
        desc.nbuttons = 2;
        desc.name = "odd stick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        char guid[33] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PollEvent(&event) != 0) {
            pads.handle(event);
        }
        SDL_JoystickDetachVirtual(index);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(
            testing_support::occurrences(err,
                                         "taedquen: SDL_GAMECONTROLLERCONFIG_FILE: cannot read "
                                         "\"/nonexistent/pads.txt\": No such file or directory"),
            1u)
            << err;
        EXPECT_EQ(testing_support::occurrences(
                      err,
                      "taedquen: SDL_GAMECONTROLLERCONFIG: the mapping \"not a mapping\" "
                      "does not parse ("),
                  1u)
            << err;
        EXPECT_EQ(testing_support::occurrences(err, "the mapping \",\" does not parse"), 1u) << err;
        EXPECT_EQ(testing_support::occurrences(err, "does not parse"), 2u)
            << "the good mapping too: " << err;
        EXPECT_NE(err.find("taedquen: joystick \"odd stick\" (GUID " + std::string(guid) +
                           ") is not in SDL's game controller database: not used; a mapping "
                           "in SDL_GAMECONTROLLERCONFIG adds it, " +
                           guid + ",name,a:b0,b:b1,..."),
                  std::string::npos)
            << err;
    }
    ::unsetenv("SDL_GAMECONTROLLERCONFIG");
    ::unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
}

}  // namespace
