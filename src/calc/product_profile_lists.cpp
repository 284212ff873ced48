/*
 * Supplies two functions with empty bodies, so calling them changes nothing.
 */
#include "calc/product_profile_lists.h"
void FillProductProfileLists() {}
void FillUsedArticles() {}
