#pragma once

// Fills CatalogueConversionHooks() with the catalogue editor's commands,
// run on the editor made unseen and without questions.
void FillCatalogueConversionHooks();
