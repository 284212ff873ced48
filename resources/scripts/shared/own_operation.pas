// Additional operations 1 to 3: the company's own script replaces this one.
begin
end.
