#pragma once

// The construction designer as the calculation's model reader and writer
// reach it: the designer windows implement it, tests fake it. Each user adds
// the operations it calls.
class ModelDesigner {
public:
    virtual ~ModelDesigner() = default;
};
