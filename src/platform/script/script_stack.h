#pragma once

#include <cstddef>
#include <functional>

// Runs work on a stack of its own, reserved but committed only as it is
// touched, so that deep script recursion never exhausts the caller's stack.
// Same thread, so host objects stay on the thread they live on. An exception
// of the work comes out of the call. lowest receives the stack's lowest
// usable address (null when the work ran on the caller's stack).
void RunOnOwnStack(std::size_t size, const std::function<void(const char *lowest)> &work);
