// Additional operation 3: the company's own script replaces this one.
begin
end.
