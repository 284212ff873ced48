// Script reports 1 to 6: one line per selected order, then one line per named
// report position with its twenty figures.
var REP, QO, RN, RI, KWork, RepCount: Variant;
    OO, Desktop, Book, Sheet, Data: Variant;
    i, k, c, Row, Rows: Integer;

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

function Named(k: Integer): Boolean;
begin
  Result := Trim(VarToStr(RN[k])) <> '';
end;

begin
  Rows := 1;
  for i := 1 to QO do
    for k := 1 to RepCount do
      if Named(k) then Rows := Rows + 1;
  Rows := Rows + QO;
  Data := EmptyTable(Rows, 22);
  SetRow(Data, 0, ['№ заказа', 'Дата', 'Клиент', 'Адрес', 'Менеджер', 'Оплачено', 'Примечание']);
  Row := 1;
  for i := 1 to QO do
  begin
    SetRow(Data, Row, [REP[i][1], REP[i][10], REP[i][2], REP[i][4], REP[i][16], REP[i][7], REP[i][17]]);
    Row := Row + 1;
    for k := 1 to RepCount do
      if Named(k) then
      begin
        Data[Row, 1] := RN[k];
        for c := 1 to 20 do
          Data[Row, c + 1] := REP[i][3][k, c];
        Row := Row + 1;
      end;
  end;
  ShowSheet(Data, Rows, 22, 1);
end.
