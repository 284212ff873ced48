var Total: Double; Names: array[-1..3] of String;
const Limit = 10;

function minr(a, b: Real; c: Integer = 2): Real;
  procedure Inner(var x: Real);
  begin
    x := x * c;
  end;
begin
  if a < b then Result := a else Result := b;
  Inner(Result);
end;

begin
  Total := minr(1.5, 2) + Limit div 3 - $0F mod 4;
  Names[-1] := 'a''b'#13#10 + Copy('Привет', 2, 3);
end.
