#pragma once

#include <QStringList>

class FbTransaction;

// A database's user objects as the system tables show them, one a line:
// "DOMAIN name type", "TABLE name: column type[ NOT NULL], ...",
// "KEY name ON table", "INDEX name ON table (columns)", "GENERATOR name",
// "TRIGGER name", "PROCEDURE name". A column shows its domain, or its own
// type when it has none, and NOT NULL where the column adds it to its domain.
QStringList ReadLayout(FbTransaction &transaction);

// The lines of a layout fixture, comments left out.
QStringList FixtureLayout(const QString &fixture);
