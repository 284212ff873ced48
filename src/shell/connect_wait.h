#pragma once

#include <functional>

class QProgressBar;

// Runs the database work of a connect off the user-interface thread, so the
// window keeps painting and Gauge moves while a server is slow to answer: on
// from its value toward Ceiling, ever slower, never back.
// Work that has no answer after AnswerLimit milliseconds says so and offers
// to end the program, as nothing can stop a call waiting inside the
// database client; declined, the wait goes on and the question comes again
// after the same time. The work's failure is raised here.
void RunConnectWork(QProgressBar &Gauge, int Ceiling, const std::function<void()> &Work, int AnswerLimit = 30000);
