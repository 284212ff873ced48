#pragma once

class QWidget;

// The pages that show the catalogue's global calculation objects.
enum class GlobalLabelPage { Systems, MainProfiles, Fittings };

// Adds the page's object labels: each reads "создать объект" while its
// object is missing and the object's name once it exists; a click opens or
// creates the object. The labels are refreshed whenever the page shows.
void AddGlobalObjectLabels(QWidget *Page, GlobalLabelPage Which);
// Refreshes the labels of the page (its show handler).
void RefreshGlobalObjectLabels(QWidget *Page);
