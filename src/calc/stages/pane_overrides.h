#pragma once

// The product's additional items name panes and sashes by number in PAR1:
// their captions, the film suffix and the sash configuration go into the
// model's PConfig and SConfig. Raises a plain exception naming the item when
// PAR1 lies outside 0..1000 or names a pane the product does not have.
void ApplyKomplPaneOverrides();

// The pane names and types of the glass stage into the model's PConfig;
// a virtual construction keeps no panes.
void StorePaneNamesInConfig();

// Pictures of the objects drawn in an opening: each object of
// DrawInOpeningXML whose goods record has a picture is copied into
// PConfig/P<NOP>/Draw with the picture as hexadecimal text.
void AddDrawingsInOpenings();
