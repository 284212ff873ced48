#pragma once

#include "cutting_instances.h"

// Readers of the two published text formats. A damaged or truncated file
// raises InstanceError naming the file and the line.

// A two-dimensional class file (Class_01.2bp ...) that must hold instances
// instances: per instance the class, the item count, the instance numbers,
// the bin's height and width and one "height width" line per item.
std::vector<BinInstance> ReadBinClassFile(const QString &path, int instances);

// A one-dimensional "binpack" file: the problem count, then per problem its
// name, "capacity item-count best-known" and one size a line.
std::vector<BarInstance> ReadBinpackFile(const QString &path);
