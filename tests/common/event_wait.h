#pragma once

#include <chrono>
#include <functional>

// How long a test waits for what it expects before it gives up: many times
// what it takes on a machine busy with other work, so that only a hang or a
// lost event reaches it.
inline constexpr std::chrono::milliseconds PatientWait = std::chrono::minutes{2};
// The same bound for Qt's own waits, which take milliseconds.
inline constexpr int PatientWaitMs = int(PatientWait.count());

// Serves the thread's event loop until Done holds or Limit has passed, and
// gives whether Done held. Done is looked at every few milliseconds from a
// timer; in between the thread sleeps in the loop, leaving the processors to
// the threads it waits for. Done may wait in a loop of its own.
bool ServeEventsUntil(const std::function<bool()> &Done, std::chrono::milliseconds Limit = PatientWait);

// Serves the event loop for Time: a server's part after its client left, or
// the time in which something must not come.
void RunEventsFor(std::chrono::milliseconds Time);
