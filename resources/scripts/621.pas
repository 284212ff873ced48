// Orders from a spreadsheet: the company's own reader of its order sheets
// replaces this script; by default nothing is read.
begin
end.
