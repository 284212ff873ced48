#pragma once

// ProductProfiles and KomPredProfiles: one entry per profile of the frames,
// opening sashes and bars of the product's model (ConfigName, Name, ConfigO1
// the level, ConfigO2 1 for a contour edge and 2 for a bar), sorted and
// grouped so that each configuration and name appears once per level and
// kind. The offer list takes only configurations with several variants
// unless GlobalConfigDoc/AllKomPredProfiles asks for all.
void FillProductProfileLists();

// UsedArticlesDoc: one child per article ID of the profile configurations of
// the contour edges and lines of levels 0 to 4, named by the ID.
void FillUsedArticles();
