#pragma once

#include <chrono>
#include <functional>

// How long a test waits for what it expects before it gives up: many times
// what it takes on a machine busy with other work, so that only a hang or a
// lost event reaches it.
inline constexpr std::chrono::minutes PatientWait{2};

// Serves the thread's event loop until Done holds or Limit has passed, and
// gives whether Done held. Done is looked at every few milliseconds from a
// timer; in between the thread sleeps in the loop, leaving the processors to
// the threads it waits for. A Done that never holds serves the events for
// Limit.
bool ServeEventsUntil(const std::function<bool()> &Done, std::chrono::milliseconds Limit = PatientWait);
