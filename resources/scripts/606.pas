// Calculation: a line per row of the export (its orders, date, quantity and
// area), then its material lines.
var FDIR, SDATE, LDATE, QC, CALC: Variant;
    OO, Desktop, Book, Sheet, Data, Line: Variant;
    i, k, Row, Rows: Integer;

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
  Rows := 2;
  for i := 1 to QC do
    Rows := Rows + 1 + CALC[i][5] + 1;
  Data := EmptyTable(Rows, 10);
  SetRow(Data, 0, [TranslateText('{Калькуляция} ') + SDATE, '', '', '', '', '', '', '', '', '']);
  SetHeads(Data, 1, ['{Код}', '{Артикул}', '{Наименование}', '{Ед. изм.}', '{Количество}', '{Отход}',
                    '{Закупочная цена}', '{Цена}', '{Сумма}', '{Группа}']);
  Row := 2;
  for i := 1 to QC do
  begin
    SetRow(Data, Row, [CALC[i][7], DateToStr(CALC[i][3]), TranslateText('{Количество}'), CALC[i][4], TranslateText('{Площадь}'), CALC[i][8]]);
    Row := Row + 1;
    for k := 0 to CALC[i][5] do
    begin
      Line := CALC[i][6][k];
      SetRow(Data, Row, [Line[1], Line[10], Line[5], Line[8], Line[2], Line[3], Line[6], Line[7],
                         Line[2] * Line[7], Line[9]]);
      Row := Row + 1;
    end;
  end;
  ShowSheet(Data, Rows, 10, 2);
end.
