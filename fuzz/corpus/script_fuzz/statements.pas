var i: Integer; s: String; v: Variant;
begin
  v := VarArrayCreate([1, 3, 0, 30], varVariant);
  for i := 10 downto 1 do begin
    if i in [1..3, 7] then continue;
    case s of
      'one', 'two': break;
    else
      s := s + IntToStr(i);
    end;
  end;
  try
    repeat Inc(i) until i > 20;
    while i > 0 do Dec(i, 3);
  except
    s := ExceptionMessage;
    raise;
  end;
  try
    with v do Clear;
  finally
    raise Exception.Create(Format('%d', [i shl 2]));
  end;
end.
