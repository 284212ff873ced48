// Price matrix export: the company's own script replaces this one; by
// default nothing is written.
begin
end.
