// Readiness upload: fills string list 1 with the text sent to the order
// portal; by default nothing is sent but an empty text.
begin
end.
