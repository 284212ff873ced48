// Additional operation 2: the company's own script replaces this one.
begin
end.
