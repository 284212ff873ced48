#pragma once

class DataSet;
class TECXMLParser;

// The document in which the production batch window records, for each data
// set and history it keeps per optimisation step, the temporary file that
// holds it (an item with a child FileName). Lives as long as the program.
TECXMLParser &OptimisationCacheDoc();

// Deletes every file that an item FileName anywhere in the document names,
// and empties the document, forgetting what was loaded from it: the
// program's end of work.
void DeleteOptimisationCacheFiles();

// Saves the data set into a new temporary file (removed at the next start of
// the computer), recorded under its name + "_" + Tag, and empties it. The
// data set counts as loaded for no job afterwards.
void SaveDataSetToCacheFile(DataSet &Set, int Tag);
// Loads the data set back from the file recorded under its name + "_" + Tag,
// unless it was loaded for that Tag last; a missing entry or file raises
// EFileError. The job is remembered beside the cache: the data set's own Tag
// holds its database code.
void LoadDataSetFromCacheFile(DataSet &Set, int Tag);
