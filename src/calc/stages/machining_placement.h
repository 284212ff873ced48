#pragma once

// Positions the machining rows (MachiningRowList) on the profile elements
// that run along their sashes (SashSideList), into OperationsXML, and cleans
// every element's operations up: cancelled pairs, duplicates, the machining
// rules of OMRules and positions outside the element. A rule conflict with
// ZMAKE 2 raises EMathError with the rule's name while rule checks are on
// (in automation mode it is only recorded). A non-numeric no, pos or pt,
// more than 1000 zones of a rule, or an element the registry does not hold
// when the range is checked raise naming the row, rule or element.
void PlaceMachiningOperations();
