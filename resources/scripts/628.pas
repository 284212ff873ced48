// Additional operation 1: the company's own script replaces this one.
begin
end.
