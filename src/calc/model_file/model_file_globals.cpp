/*
 * Hands out one shared instance, built at first use, with default marks for unnamed regions.
 */
#include "calc/model_file/model_file_globals.h"

RegionMarks ModelFileGlobals::Marks(int Region) const
{
    const auto found = Regions.find(Region);
    return found == Regions.end() ? RegionMarks() : found->second;
}

ModelFileGlobals &ModelFile()
{
    static ModelFileGlobals globals;
    return globals;
}
