#pragma once

class TDM;

// Takes back an order that a refused load had already stored: the rows of
// its positions' calculations, its positions, its history and the order
// itself, and the client the load created for it (CreatedClientID 0: none).
// The background writers finish first, so nothing of the order arrives
// after it is gone; pending edits of the data sets are dropped and the data
// sets show the database again. All deletes commit together, or none: a
// failure rolls the removal back and raises.
void RemoveStoredOrder(TDM &DM, int OrderID, int CreatedClientID);
