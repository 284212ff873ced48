// Readiness upload: a company's script fills string list 1 with the text
// sent to the order portal; by default that text is empty.
begin
end.
