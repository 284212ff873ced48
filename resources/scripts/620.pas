// Payment check: the sum of each selected order against what was paid.
var O, CO: Variant;
    OO, Desktop, Book, Sheet, Data: Variant;
    i: Integer;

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

// Puts the headings, keys of the dictionary, into the row in the user's language.
procedure SetHeads(var Data: Variant; Row: Integer; Heads: Variant);
var j: Integer;
begin
  for j := 0 to VarArrayHighBound(Heads, 1) do
    Data[Row, j] := TranslateText(Heads[j]);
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
  Data := EmptyTable(CO + 1, 10);
  SetHeads(Data, 0, ['{№ заказа}', '{Дата}', '{Клиент}', '{Адрес}', '{Телефон}', '{Сумма}', '{Оплата 1}', '{Оплата 2}',
                    '{Оплата 3}', '{Остаток}']);
  for i := 1 to CO do
    SetRow(Data, i, [O[i][2], O[i][3], O[i][4], O[i][5], O[i][6], O[i][7], O[i][8], O[i][9], O[i][10],
                     O[i][7] - O[i][8] - O[i][9] - O[i][10]]);
  ShowSheet(Data, CO + 1, 10, 1);
end.
