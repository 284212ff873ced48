// Orders to a spreadsheet: the visible fields of the selected orders, the
// number of products and the profile systems of each.
var QO, OFF, OFFFull, CFields: Variant;
    OO, Desktop, Book, Sheet, Data: Variant;
    i, f, c, Cols: Integer;
    Systems: String;

// Puts Data (rows 0..Rows-1, columns 0..Cols-1) into a new spreadsheet
// left open for the user, its first Heads rows as the heading.
procedure ShowSheet(Data: Variant; Rows, Cols, Heads: Integer);
var i: Integer;
begin
  OO_RunCalc(OO, Desktop, Book, '', False, '', '');
  Sheet := Book.getSheets.getByIndex(0);
  Sheet.getCellRangeByPosition(0, 0, Cols - 1, Rows - 1).setDataArray(Data);
  OO_SetTitleCel(OO, Sheet.getCellRangeByPosition(0, 0, Cols - 1, Heads - 1));
  OO_SetBorder(OO, Sheet.getCellRangeByPosition(0, 0, Cols - 1, Rows - 1));
  for i := 0 to Cols - 1 do
    Sheet.getColumns.getByIndex(i).optimalWidth := True;
end;

// A table of Rows x Cols empty texts, so that every cell has a value.
function EmptyTable(Rows, Cols: Integer): Variant;
var i, j: Integer;
begin
  Result := VarArrayCreate([0, Rows - 1, 0, Cols - 1], varVariant);
  for i := 0 to Rows - 1 do
    for j := 0 to Cols - 1 do
      Result[i, j] := '';
end;

// Puts Values into the row from its first cell; an empty value stays an empty text.
procedure SetRow(var Data: Variant; Row: Integer; Values: Variant);
var j: Integer;
begin
  for j := 0 to VarArrayHighBound(Values, 1) do
    if not (VarIsEmpty(Values[j]) or VarIsNull(Values[j])) then
      Data[Row, j] := Values[j];
end;

begin
  Cols := 2;
  for f := 1 to CFields do
    if OFFFull[-1][f] then Cols := Cols + 1;
  Data := EmptyTable(QO + 1, Cols);
  c := 0;
  for f := 1 to CFields do
    if OFFFull[-1][f] then
    begin
      Data[0, c] := OFFFull[0][f];
      c := c + 1;
    end;
  Data[0, c] := TranslateText('{Изделий}');
  Data[0, c + 1] := TranslateText('{Профильные системы}');
  for i := 1 to QO do
  begin
    c := 0;
    for f := 1 to CFields do
      if OFFFull[-1][f] then
      begin
        Data[i, c] := OFFFull[i][f];
        c := c + 1;
      end;
    Data[i, c] := OFF[i][7];
    Systems := '';
    for f := 1 to OFF[i][8] do
    begin
      if Systems <> '' then Systems := Systems + ', ';
      Systems := Systems + OFF[i][9][f];
    end;
    Data[i, c + 1] := Systems;
  end;
  ShowSheet(Data, QO + 1, Cols, 1);
end.
