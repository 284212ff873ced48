#pragma once

class TDM;

// The ready date of the selected orders: after the user's Yes the date is
// asked with today's proposed; Cancel changes nothing; a text that is no
// date is refused with an error box. The date goes into ZReadyD of every
// selected order as the short date text.
void ChangeReadyDate(TDM &DM);
