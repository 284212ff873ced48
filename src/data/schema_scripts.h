#pragma once

#include <QString>

// A schema script that travels inside the program (":/sql/<name>").
QString SchemaScript(const QString &name);
