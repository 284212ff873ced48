#pragma once

#include <QString>

#include <functional>

// The result of an automation call: success (code 0) or a failure with the
// translated text of the exception that caused it.
struct AutomationStatus {
    static constexpr int Ok = 0;
    static constexpr int Failure = int(0x80004005u);

    int Code = Ok;
    QString Message;

    bool Succeeded() const { return Code == Ok; }
    static AutomationStatus Failed(const QString &Message) { return {Failure, Message}; }
};

// Runs Body and turns whatever it raises into a failure status; nothing of
// the session is rolled back.
AutomationStatus AutomationCall(const std::function<void()> &Body);
