#pragma once

class TECXMLParser;

// The document in which the production batch window records, for each data
// set and history it keeps per optimisation step, the temporary file that
// holds it (an item with a child FileName). Lives as long as the program.
TECXMLParser &OptimisationCacheDoc();

// Deletes every file that an item FileName anywhere in the document names,
// and empties the document: the program's end of work.
void DeleteOptimisationCacheFiles();
